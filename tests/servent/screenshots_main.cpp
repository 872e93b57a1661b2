// Takes the servent screenshots: one Norvane window in a prepared working folder, connected to norvane-servent,
// types its lines into the chat, signals that it is ready for a screen shot, then draws the ring on F2 and grabs it.
//   servent_screenshots WORKDIR PORT NICK USERID X SIGNALDIR RINGPNG "line|line|..."
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstdio>

#include "app/mainform.h"
#include "net/network.h"
#include "net/ui/chattab.h"
#include "net/ui/contactstab.h"
#include "tests/support/screenshots.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QDir signalDir(QDir(QString::fromLocal8Bit(argc > 6 ? argv[6] : ".")).absolutePath());
    const std::optional<QString> ringFile = testsupport::startScreenshots(
        argc, argv, 8, 7, "servent_screenshots WORKDIR PORT NICK USERID X SIGNALDIR RINGPNG LINES");
    if (!ringFile)
        return 2;
    const QString ring = *ringFile;
    const QString nick = QString::fromUtf8(argv[3]);
    const QStringList lines = QString::fromUtf8(argv[8]).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    app::TMainForm::Options options;
    options.serventHost = QStringLiteral("127.0.0.1");
    options.serventPort = static_cast<quint16>(QString::fromLocal8Bit(argv[2]).toUInt());
    options.trayAllowed = false;
    app::TMainForm main(options);
    // What the login window will set: this terminal's own identity.
    auto& identity = const_cast<app::Identity&>(main.identity());
    identity.UserId = QString::fromLatin1(argv[4]);
    identity.Nickname = nick;
    identity.SenderName = nick;
    identity.OwnColourIndex = 3;
    main.setGeometry(QString::fromLocal8Bit(argv[5]).toInt(), 0, 890, 960);
    main.show();
    main.PageControl2->setCurrentIndex(3);
    net::Network& network = main.network();
    network.connection().ReconnectCountdown = 1;
    if (!QTest::qWaitFor([&] { return network.connection().isActive() && network.peers().knownCount() >= 2; }, 60000)) {
        std::fprintf(stderr, "%s: the other terminal did not come online\n", argv[3]);
        return 1;
    }
    QPlainTextEdit* input = main.chatTab()->PostStr;
    for (const QString& line : lines) {
        QTest::qWait(900);
        input->setFocus();
        input->insertPlainText(line);
        QTest::keyClick(input, Qt::Key_Return);
    }
    QTest::qWait(3000);
    QFile(signalDir.filePath(nick + QStringLiteral(".ready"))).open(QIODevice::WriteOnly);
    if (!QTest::qWaitFor([&] { return signalDir.exists(QStringLiteral("shot")); }, 120000))
        return 1;
    main.PageControl2->setCurrentIndex(1);
    QTest::mouseClick(main.contactsTab()->SpeedButton94, Qt::LeftButton);
    QTest::qWait(500);
    if (!ring.endsWith(QLatin1String("-"))) {
        if (!testsupport::saveShot(main, ring, 0))
            return 1;
    }
    QFile(signalDir.filePath(nick + QStringLiteral(".done"))).open(QIODevice::WriteOnly);
    QTest::qWait(1000);
    return 0;
}
