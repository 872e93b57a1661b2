// Tessary, the coin generator: its window, or with --report a listing for scripts.
#include "common/paths.h"
#include "mining/foundhash.h"
#include "platform/sound_alsa.h"
#include "platform/version.h"
#include "tessary/core/controller.h"
#include "tessary/core/report.h"
#include "tessary/ui/tessarywindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>

namespace {

// The raw arguments are scanned before any application object exists, because a QApplication needs
// a display and would fail without one.
bool wantsWindow(int argc, char** argv)
{
    // --report, --help and --version must run where no display exists.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--report") == 0 || std::strcmp(argv[i], "--help") == 0
            || std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--version") == 0
            || std::strcmp(argv[i], "-v") == 0)
            return false;
    return true;
}

void describe(QCommandLineParser& parser, QCoreApplication& app)
{
    app.setApplicationName(QStringLiteral("tessary"));
    app.setApplicationVersion(platform::fileVersion());
    parser.setApplicationDescription(
        QStringLiteral("Генератор монет: читает таблицы найденных хешей папки newhashs рабочей папки терминала, "
                       "сортирует их по хешу и выводит по уровням."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("report"),
                      QStringLiteral("Без окна: загрузить, отсортировать и вывести в стандартный вывод по уровням "
                                     "число записей и записи (уровень, ключ, хеш). Код выхода: 0; 1, если нет "
                                     "папки; 2, если какой-то файл не прочитан.")});
}

}  // namespace

int main(int argc, char** argv)
{
    // Both modes read the same folder, which is computed before either application object is
    // built.
    const QString folder = common::dataPath(mining::kFoundHashFolder);
    if (!wantsWindow(argc, argv)) {
        // QCoreApplication needs no display, so the report, help and version can run in a terminal
        // without a graphical session.
        QCoreApplication app(argc, argv);
        QCommandLineParser parser;
        describe(parser, app);
        // process() prints the help or version, or an error for an unknown option, and ends the
        // process. Only a run with --report reaches runReport.
        parser.process(app);  // answers --help and --version itself
        QTextStream out(stdout);
        QTextStream err(stderr);
        return tessary::runReport(folder, out, err);
    }

    QApplication app(argc, argv);
    QCommandLineParser parser;
    describe(parser, app);
    // The window path parses the same options, so unknown options are rejected here as well;
    // --report never gets this far.
    parser.process(app);
    // Locals are destroyed in reverse order, so the window goes before the controller and the
    // controller before the sound output it was given.
    platform::AlsaSoundOutput sound;
    tessary::TessaryController controller(folder, sound);
    tessary::TessaryWindow window(controller);
    window.show();
    return app.exec();
}
