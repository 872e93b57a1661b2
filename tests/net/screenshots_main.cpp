// Takes the chat sheet's screenshots: the main window in a prepared working folder, connected to
// the scripted servent, with each peer page shown in turn.
//   net_screenshots WORKDIR PORT OUTDIR
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstdio>

#include "app/mainform.h"
#include "net/network.h"
#include "net/ui/chattab.h"
#include "net/ui/peerpages.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: net_screenshots WORKDIR PORT OUTDIR\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1])))
        return 2;
    application.setFont(QFont(QStringLiteral("Arial"), 9));
    app::TMainForm::Options options;
    options.serventHost = QStringLiteral("127.0.0.1");
    options.serventPort = static_cast<quint16>(QString::fromLocal8Bit(argv[2]).toUInt());
    options.trayAllowed = false;
    app::TMainForm main(options);
    main.resize(1280, 800);
    main.show();
    main.PageControl2->setCurrentIndex(3);
    // The first attempt comes after the countdown; wait for it and the announcements.
    net::Network& network = main.network();
    if (!QTest::qWaitFor([&] { return network.peers().knownCount() >= 6 && network.chat().ring().index() > 3; },
                         60000)) {
        std::fprintf(stderr, "the servent did not announce its peers\n");
        return 1;
    }
    QTest::qWait(300);
    net_ui::PeerPages* pages = main.chatTab()->peerPages();
    const char* names[] = {"chat-online.png", "chat-history.png", "chat-known.png"};
    for (int i = 0; i < 3; ++i) {
        pages->setCurrentIndex(i);
        QTest::qWait(200);
        if (!main.grab().save(out + QLatin1Char('/') + QString::fromLatin1(names[i])))
            return 1;
    }
    pages->setCurrentIndex(0);
    pages->SpeedButton86->click();
    QTest::qWait(200);
    main.grab().save(out + QStringLiteral("/chat-online-virtuals.png"));
    main.close();
    return 0;
}
