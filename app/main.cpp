// Program entry of Norvane: creates the ten windows in order and runs the message loop.
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <cstring>

#include "app/errorreporter.h"
#include "app/program.h"
#include "common/guard.h"
#include "net/network.h"
#include "platform/sound_alsa.h"
#include "platform/termination.h"
#include "platform/version.h"

namespace {

void printHelp()
{
    std::printf("Usage: norvane [work] [--servent HOST[:PORT]]\n"
                "NORVANE servent terminal: knowledge base, maps, chat, transactions, charts, console.\n\n"
                "Runs in the current folder, which must hold the working-folder tree\n"
                "(norvane-launcher prepares one in ~/.local/share/norvane).\n\n"
                "  work        start in working mode (the default is test mode)\n"
                "  --servent HOST[:PORT]\n"
                "              connect to this servent for this run instead of 127.0.0.1:57777\n"
                "  --help      show this help and exit\n"
                "  --version   show the version and exit\n");
}

// "--servent HOST[:PORT]" or "--servent=HOST[:PORT]" anywhere on the command line;
// false (with a message) when it is given without a readable value.
bool serventOption(int argc, char** argv, QString& host, quint16& port)
{
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QString value;
        if (arg == QLatin1String("--servent")) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "norvane: --servent needs HOST[:PORT]\n");
                return false;
            }
            value = QString::fromLocal8Bit(argv[++i]);
        } else if (arg.startsWith(QLatin1String("--servent="))) {
            value = arg.mid(10);
        } else {
            continue;
        }
        if (!net::parseServentOption(value, host, port)) {
            std::fprintf(stderr, "norvane: --servent: cannot read '%s' as HOST[:PORT]\n", qPrintable(value));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        printHelp();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("norvane %s\n", qPrintable(platform::fileVersion()));
        return 0;
    }

    QString serventHost;
    quint16 serventPort = 0;
    if (!serventOption(argc, argv, serventHost, serventPort))
        return 2;

    app::NorvaneApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("norvane"));
    application.setApplicationVersion(platform::fileVersion());
    application.setDesktopFileName(QStringLiteral("norvane"));
    application.setFont(QFont(QStringLiteral("Arial"), 9));
    // Standard dialogs and buttons speak Russian like the rest of the program.
    QTranslator qtRussian;
    if (qtRussian.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&qtRussian);

    app::ErrorReporter::install();
    // Taken before the windows exist: a signal during start-up waits for the loop.
    platform::TerminationSignals termination;
    platform::AlsaSoundOutput sound;
    app::TMainForm::Options options;
    options.sound = &sound;
    options.firstArgument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    options.serventHost = serventHost;
    options.serventPort = serventPort;
    app::ProgramWindows windows(options);
    // A termination signal closes the main window as the user would, which runs
    // the shutdown order, then ends every loop, modal ones included.
    QObject::connect(&termination, &platform::TerminationSignals::received, &windows.main(),
                     common::guarded([&windows] {
                         windows.main().close();
                         QCoreApplication::quit();
                     }));
    termination.startDelivery();
    windows.showAtStart();
    return application.exec();
}
