// The one GoogleTest main: a QApplication for widget tests, offscreen by default.
#include <QApplication>

#include "tests/support/run_tests.h"

int main(int argc, char** argv) { return testsupport::runAllTests<QApplication>(argc, argv); }
