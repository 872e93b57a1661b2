// Takes the chat's screenshots: the program's windows in a prepared working folder, connected to the
// scripted servent: the login window with its network turning, the chat tab in channel and dialogue
// modes with lines of several senders, its town rooms, its search, each peer page, the registration
// window and the settings.
//   net_screenshots WORKDIR PORT OUTDIR
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cstdio>

#include "app/program.h"
#include "net/network.h"
#include "net/ui/chattab.h"
#include "net/ui/peerpages.h"
#include "tests/support/screenshots.h"

namespace {

bool save(QWidget* w, const QString& out, const char* name)
{
    return testsupport::saveShot(*w, out + QLatin1Char('/') + QString::fromLatin1(name), 300);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::optional<QString> outDir =
        testsupport::startScreenshots(argc, argv, 3, 3, "net_screenshots WORKDIR PORT OUTDIR");
    if (!outDir)
        return 2;
    const QString out = *outDir;
    app::TMainForm::Options options;
    options.serventHost = QStringLiteral("127.0.0.1");
    options.serventPort = static_cast<quint16>(QString::fromLocal8Bit(argv[2]).toUInt());
    options.trayAllowed = false;
    app::ProgramWindows windows(options);
    app::TMainForm& main = windows.main();
    main.resize(1360, 860);
    windows.showAtStart();

    // The login window over the waiting main window, its network a few steps on.
    app::TAutorization& login = windows.autorization();
    login.Timer1->stop();  // the picture, not the autologin
    QTest::qWait(600);
    if (!save(&login, out, "login.png"))
        return 1;
    login.Button1->click();  // as guest

    main.PageControl2->setCurrentIndex(3);
    // The first attempt comes after the countdown; wait for it, the announcements and the lines.
    net::Network& network = main.network();
    network.connection().ReconnectCountdown = 1;
    if (!QTest::qWaitFor([&] { return network.peers().knownCount() >= 6 && network.chat().ring().index() > 9; },
                         60000)) {
        std::fprintf(stderr, "the servent did not send its peers and lines\n");
        return 1;
    }
    net_ui::ChatTab* chat = main.chatTab();
    if (!save(&main, out, "chat-channels.png"))
        return 1;
    net_ui::PeerPages* pages = chat->peerPages();
    const char* names[] = {"chat-online.png", "chat-history.png", "chat-known.png"};
    for (int i = 0; i < 3; ++i) {
        pages->setCurrentIndex(i);
        if (!save(&main, out, names[i]))
            return 1;
    }
    pages->setCurrentIndex(0);

    chat->findChild<QToolButton*>(QStringLiteral("SpeedButton55"))->click();
    if (!save(&main, out, "chat-dialogues.png"))
        return 1;
    // "Города": the town rooms in place of the channel list.
    chat->findChild<QToolButton*>(QStringLiteral("SpeedButtonTowns"))->click();
    if (!save(&main, out, "chat-towns.png"))
        return 1;
    chat->findChild<QToolButton*>(QStringLiteral("SpeedButton54"))->click();

    // The search over all channels (Ctrl+F) on its third hit: the list over the log, the hit marked in it.
    chat->openSearch();
    chat->findChild<QToolButton*>(QStringLiteral("ChatSearchAll"))->setChecked(true);
    auto* search = chat->findChild<QLineEdit*>(QStringLiteral("ChatSearchEdit"));
    search->setText(QStringLiteral("нов"));
    QTest::keyClick(search, Qt::Key_Return);
    QTest::keyClick(search, Qt::Key_Return);
    if (!save(&main, out, "chat-search.png"))
        return 1;
    chat->closeSearch();

    // The registration window with its fields filled and a key drawn.
    app::TRegForm& reg = windows.regForm();
    reg.setTownLists({{QStringLiteral("Москва"), 55.7558, 37.6173},
                      {QStringLiteral("Санкт-Петербург"), 59.9386, 30.3141},
                      {QStringLiteral("Минск"), 53.9, 27.5667},
                      {QStringLiteral("Тверь"), 56.8587, 35.9176}},
                     {{QStringLiteral("Paris"), 48.8566, 2.3522}, {QStringLiteral("Berlin"), 52.52, 13.405}});
    reg.show();
    reg.LabeledEdit3->setText(QStringLiteral("vera_k"));
    reg.LabeledEdit4->setText(QStringLiteral("Vera"));
    reg.LabeledEdit5->setText(QStringLiteral("password1"));
    reg.Button2->click();
    reg.LabeledEdit7->setText(QStringLiteral("Тверь"));
    reg.LabeledEdit8->setText(QStringLiteral("56.8587"));
    reg.LabeledEdit9->setText(QStringLiteral("35.9176"));
    if (!save(&reg, out, "registration.png"))
        return 1;
    reg.close();

    // The settings: the chat category with the palette, the interface page on the night scheme.
    app::TParametrs& settings = windows.parametrs();
    settings.setModal(false);
    settings.show();
    settings.StringGrid1->setCurrentIndex(settings.StringGrid1->model()->index(3, 1));
    settings.PC_options->setCurrentIndex(2);
    settings.TabControl1->setCurrentIndex(1);
    if (!save(&settings, out, "settings.png"))
        return 1;
    settings.reject();

    main.close();
    return 0;
}
