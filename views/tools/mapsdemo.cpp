// The "F3 Карты" tab alone over a working folder, for looking at the map pack and taking
// pictures of it:
//   norvane-mapsdemo --workdir DIR [--level 0..3] [--city] [--at LON,LAT] [--degrees]
//                    [--page N] [--chat] [--option x2|turn|flip|grey|darker]... [--mark TEXT]
//                    [--find TEXT] [--shot FILE]
#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLineParser>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "common/guard.h"
#include "platform/sound.h"
#include "views/map/mapcontroller.h"
#include "views/townlinks.h"
#include "views/towns.h"
#include "views/ui/mapstab.h"

int main(int argc, char** argv)
{
    // QApplication is built first because cli.process(app) needs it, and so do the widgets made
    // below.
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOptions(
        {{QStringLiteral("workdir"), QStringLiteral("Working folder."), QStringLiteral("dir")},
         {QStringLiteral("level"), QStringLiteral("Z button 0..3."), QStringLiteral("z"), QStringLiteral("1")},
         {QStringLiteral("city"), QStringLiteral("The city map.")},
         {QStringLiteral("at"), QStringLiteral("Centre on LON,LAT."), QStringLiteral("lonlat")},
         {QStringLiteral("degrees"), QStringLiteral("The graticule.")},
         {QStringLiteral("page"), QStringLiteral("Right panel page 0..2."), QStringLiteral("n"), QStringLiteral("0")},
         {QStringLiteral("chat"), QStringLiteral("The chat's map panel instead.")},
         {QStringLiteral("option"), QStringLiteral("Press a picture option: x2, turn, flip, grey, darker."),
          QStringLiteral("name")},
         {QStringLiteral("mark"), QStringLiteral("Type TEXT into \"Найти город\" and take the first town."),
          QStringLiteral("text")},
         {QStringLiteral("find"), QStringLiteral("Type TEXT into \"Найти город\", leaving its list open."),
          QStringLiteral("text")},
         {QStringLiteral("shot"), QStringLiteral("Save a picture and quit."), QStringLiteral("file")}});
    // QCommandLineParser::process prints help or an unknown-option error and ends the program, so
    // nothing after this line runs for a bad command line.
    cli.process(app);
    // The folder is changed before towns, grids or map pictures load, so their relative paths
    // resolve under it. Without --workdir the current folder is kept.
    if (cli.isSet(QStringLiteral("workdir")) && !QDir::setCurrent(cli.value(QStringLiteral("workdir")))) {
        std::fprintf(stderr, "no such folder\n");
        return 1;
    }
    // Errors reported through the common handler go to stderr, so a failed step inside runGuarded
    // is printed rather than shown in a dialog.
    common::setErrorHandler([](const QString& text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); });
    views::WorldTowns towns;
    views::TownLinks links;
    platform::SilentSoundOutput sound;
    views_ui::MapsTab tab(towns, links, sound);
    QObject::connect(&tab, &views_ui::MapsTab::notice,
                     [](const QString& t) { std::fprintf(stderr, "notice: %s\n", qPrintable(t)); });
    tab.resize(1400, 860);
    auto& c = tab.controller();
    c.setTileWait(5000);
    tab.setupView(QSize(1400, 900));
    common::runGuarded([&] { tab.LoadTowns(); });
    tab.setupGrids();
    // shown is the widget that gets displayed and later saved. With --chat it is the chat's map
    // panel, so the picture holds only that panel.
    QWidget* shown = &tab;
    if (cli.isSet(QStringLiteral("chat"))) {
        shown = tab.chatMapPanel();
        shown->resize(900, 760);
        shown->show();
    } else {
        tab.show();
    }
    // Pending show and resize events are handled before the map pictures load.
    app.processEvents();
    tab.loadMapPictures();
    // --page selects a tab in the "MapPages" widget. Text that is not a number gives toInt() 0,
    // which is the first page.
    tab.findChild<QTabWidget*>(QStringLiteral("MapPages"))->setCurrentIndex(cli.value(QStringLiteral("page")).toInt());
    common::runGuarded([&] {
        if (cli.isSet(QStringLiteral("city")))
            c.chooseKind(2);
        if (cli.isSet(QStringLiteral("degrees")))
            c.setOption(views_map::MapController::Option::Degrees, true);
        using Option = views_map::MapController::Option;
        const std::pair<const char*, Option> options[] = {{"x2", Option::Doubled},
                                                          {"turn", Option::Turned},
                                                          {"flip", Option::Flipped},
                                                          {"grey", Option::Grey},
                                                          {"darker", Option::Darker}};
        // Each --option value is matched against the table. A name that is not in the table is
        // ignored without a message, and a repeated name turns the same option on again.
        for (const QString& name : cli.values(QStringLiteral("option")))
            for (const auto& [n, o] : options)
                if (name == QLatin1String(n))
                    c.setOption(o, true);
        // The Z buttons 0..3 are passed to chooseLevel shifted up by one. The default "1" becomes
        // chooseLevel(2), and text that is not a number becomes chooseLevel(1).
        c.chooseLevel(cli.value(QStringLiteral("level")).toInt() + 1);
        if (cli.isSet(QStringLiteral("at"))) {
            // "--at 10.5,59.9" splits into centreOn(10.5, 59.9). A missing latitude part gives 0.
            const QStringList ll = cli.value(QStringLiteral("at")).split(QLatin1Char(','));
            c.centreOn(ll.value(0).toDouble(), ll.value(1).toDouble());
        }
        if (cli.isSet(QStringLiteral("city")))
            c.createNodes();
        if (cli.isSet(QStringLiteral("chat")))
            c.SwitchMapView(c.view().MapKind, 2, c.view().MapLevel);
    });
    // The town finder typed into as a user types, one key at a time over what it held (the
    // first key replaces it, so a marked town stays marked).
    auto* finder = tab.findChild<QLineEdit*>(QStringLiteral("TownFinder"));
    const auto type = [&](const QString& text) {
        finder->setFocus();
        finder->selectAll();
        for (const QChar ch : text) {
            // Key_unknown carrying the character as text makes the line edit insert that
            // character, as real typing does, so the completer reacts to each key.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(finder, &press);
        }
        // Handling events here lets the completer filter and open its list before the caller
        // continues.
        app.processEvents();
    };
    if (cli.isSet(QStringLiteral("mark"))) {
        type(cli.value(QStringLiteral("mark")));
        // The completer's list is hidden first, so Return is sent to the finder while no list is
        // open.
        finder->completer()->popup()->hide();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(finder, &enter);
    }
    if (cli.isSet(QStringLiteral("find")))
        type(cli.value(QStringLiteral("find")));
    // Without --shot the window stays open for interactive use.
    if (!cli.isSet(QStringLiteral("shot")))
        return app.exec();
    // Outstanding map loads get up to 10000 to finish, and the events that follow let the finished
    // tiles paint before the grab.
    c.store().waitForLoads(10000);
    app.processEvents();
    if (!cli.isSet(QStringLiteral("find")))
        return shown->grab().save(cli.value(QStringLiteral("shot"))) ? 0 : 1;
    // The finder's list is a window of its own: the picture is taken off the screen (under Xvfb).
    QElapsedTimer settle;
    settle.start();
    // The event loop runs in 50 ms slices for one second, so the completer's list window appears
    // and paints.
    while (settle.elapsed() < 1000)
        app.processEvents(QEventLoop::AllEvents, 50);
    const QPoint at = shown->mapToGlobal(QPoint(0, 0));
    // grabWindow(0, …) copies the screen area under the widget, so the list window lying over it
    // is captured too.
    const QPixmap screen = shown->screen()->grabWindow(0, at.x(), at.y(), shown->width(), shown->height());
    return screen.save(cli.value(QStringLiteral("shot"))) ? 0 : 1;
}
