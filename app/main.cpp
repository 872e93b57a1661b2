// Program entry of Norvane: creates the ten windows in order and runs the message loop.
#include <QDir>
#include <QFont>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstring>

#include "app/errorreporter.h"
#include "app/mainform.h"
#include "app/shellstate.h"
#include "app/windows.h"
#include "knowledge/ui/direditform.h"
#include "knowledge/ui/editsel.h"
#include "knowledge/ui/knowledgetab.h"
#include "knowledge/ui/selecho.h"
#include "net/network.h"
#include "platform/sound_alsa.h"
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
    // Every occurrence is read, so with two --servent options, host and port hold the last one's
    // value on return.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QString value;
        if (arg == QLatin1String("--servent")) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "norvane: --servent needs HOST[:PORT]\n");
                return false;
            }
            // The pre-increment consumes the value, so the loop does not read it again as an
            // option.
            value = QString::fromLocal8Bit(argv[++i]);
        } else if (arg.startsWith(QLatin1String("--servent="))) {
            // 10 is the length of "--servent=", so "--servent=HOST:PORT" leaves "HOST:PORT".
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
    // --help and --version are recognised only as the first argument, and they exit before any Qt
    // object exists.
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        printHelp();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("norvane %s\n", qPrintable(platform::fileVersion()));
        return 0;
    }

    QString serventHost;
    // These stay empty and 0 when --servent is absent, and are handed unchanged to the main
    // window's start-up step 14.
    quint16 serventPort = 0;
    // A bad --servent value ends the program with status 2 before the application or any window is
    // created.
    if (!serventOption(argc, argv, serventHost, serventPort))
        return 2;

    app::NorvaneApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("norvane"));
    application.setApplicationVersion(platform::fileVersion());
    application.setDesktopFileName(QStringLiteral("norvane"));
    application.setFont(QFont(QStringLiteral("Arial"), 9));
    // Standard dialogs and buttons speak Russian like the rest of the program.
    QTranslator qtRussian;
    // The translator has to outlive exec(), which it does as a local of main; if the Qt
    // translation file is not found, the standard texts stay untranslated.
    if (qtRussian.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&qtRussian);

    app::ErrorReporter::install();
    // Declared before the main window, and locals are destroyed in reverse order, so the sound
    // output outlives the window that holds a pointer to it through options.
    platform::AlsaSoundOutput sound;
    app::TMainForm::Options options;
    options.sound = &sound;
    // The first argument is passed as given, whatever it is; start-up step 5 derives the run mode
    // text from it.
    options.firstArgument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    options.serventHost = serventHost;
    options.serventPort = serventPort;
    app::TMainForm main(options);

    // The secondary windows, in their order of creation; each is shown when needed.
    knowledge_ui::TSelEcho selEcho(main.knowledgeBase(), &main);
    // These windows are declared after main and parented to it, so they are destroyed first and
    // leave main's children; in the other order, main would delete them as children and then their
    // destructors would run again.
    knowledge_ui::TDirEditForm dirEdit(main.knowledgeBase(), &main);
    // TAboutF is owned by the main window (created with it).
    app::PendingWindow parametrs(QStringLiteral("TParametrs"), QStringLiteral("Настройки программы"),
                                 QStringLiteral("Настройки программы."), &main);
    app::PendingWindow regForm(QStringLiteral("TRegForm"), QStringLiteral("Регистрация нового Аккаунта"),
                               QStringLiteral("Регистрация нового аккаунта."), &main);
    app::PendingWindow colorSelect(QStringLiteral("TColorSelect"), QString(), QStringLiteral("Выбор цвета."), &main);
    knowledge_ui::TEditSel editSel(&main);
    app::PendingWindow autorization(QStringLiteral("TAutorization"), QStringLiteral("Приветствие"),
                                    QStringLiteral("Добро пожаловать в сеть NORVANE.\nВход выполнен как гость."),
                                    &main);
    app::PendingWindow geolocate(QStringLiteral("TGeolocate"),
                                 QStringLiteral("Определение местонахождения (геолокации)"),
                                 QStringLiteral("Определение местонахождения."), &main);

    // The menus read these pointers when an entry is chosen, so handing them over after the main
    // window is built is enough.
    main.setMenuWindows(&dirEdit, &parametrs, &autorization);
    main.knowledgeTab()->setEditWindows(&selEcho, &editSel);
    // The main window is shown first, so the login window, shown after it and kept on top, sits
    // above it.
    main.show();
    // The login window is non-modal and stays over the main window.
    autorization.setModal(false);
    autorization.setWindowFlag(Qt::WindowStaysOnTopHint);
    autorization.show();
    autorization.raise();
    return application.exec();
}
