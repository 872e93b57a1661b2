// The settings window among the program's windows: categories, the night scheme with "Принять" and
// "ОК", the day/night button, the connection mode, the chat's time and colour, autostart, the palette.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "app/colorbox.h"
#include "app/program.h"
#include "common/guard.h"
#include "html_viewer/htmlviewer.h"
#include "knowledge/ui/knowledgetab.h"
#include "net/chatview.h"
#include "net/network.h"
#include "net/ui/chattab.h"
#include "platform/runmarker.h"
#include "tests/app/program_fixture.h"

using namespace app;

namespace {

// All program windows are made in SetUp, so the settings window acts on the same main window the
// tests inspect.
class SettingsTest : public apptest::ProgramFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp redirects XDG_CONFIG_HOME before the windows are made, so the autostart
        // entry lands in the test's own config folder.
        ProgramFixture::SetUp();
        makeWindows();
    }
    TMainForm& main() { return windows->main(); }
    TParametrs& settings() { return windows->parametrs(); }
    html_viewer::HtmlViewer* viewer() { return main().knowledgeTab()->viewer(); }
    // EXPECT_NE records a missing widget without stopping the test. An invalid QColor comes back
    // instead, so the following comparison fails rather than crashes.
    QColor base(const char* name)
    {
        auto* w = main().findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w ? w->palette().color(QPalette::Base) : QColor();
    }
    // Unlike base, a missing widget is not reported here; only the invalid colour shows it.
    QColor text(const char* name)
    {
        auto* w = main().findChild<QWidget*>(QString::fromLatin1(name));
        return w ? w->palette().color(QPalette::Text) : QColor();
    }
    // The user picks the next colour of the list in a box.
    static void pickNext(ColorBox* box)
    {
        // The box needs focus for the Down key to move it to the next colour of its list.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
    }
};

}  // namespace

TEST_F(SettingsTest, CategoriesShowTheirPanels)
{
    settings().show();
    EXPECT_EQ(settings().windowTitle(), QStringLiteral("Настройки программы"));
    QAbstractItemModel* list = settings().StringGrid1->model();
    // There are nine categories. Column 0 holds the 1-based number as text (row index 3 shows "4")
    // and column 1 holds the name.
    ASSERT_EQ(list->rowCount(), 9);
    EXPECT_EQ(list->index(3, 0).data().toString(), QStringLiteral("4"));
    EXPECT_EQ(list->index(3, 1).data().toString(), QStringLiteral("Чат"));
    EXPECT_EQ(list->index(8, 1).data().toString(), QStringLiteral("Интерфейс"));
    EXPECT_TRUE(settings().panels[0]->isVisible());
    EXPECT_TRUE(settings().CheckBox1->isVisible());

    const QRect row4 = settings().StringGrid1->visualRect(list->index(3, 1));
    // Clicking the centre of the fourth name cell must leave only panels[3] visible.
    QTest::mouseClick(settings().StringGrid1->viewport(), Qt::LeftButton, {}, row4.center());
    for (size_t i = 0; i < settings().panels.size(); ++i)
        EXPECT_EQ(settings().panels[i]->isVisible(), i == 3) << i;
    EXPECT_EQ(settings().panels[3]->objectName(), QStringLiteral("Panel8"));
    EXPECT_TRUE(settings().GroupBoxNet->isVisible());
    EXPECT_TRUE(settings().Image1->isVisible());
    QStringList pages;
    for (int i = 0; i < settings().PC_options->count(); ++i)
        pages << settings().PC_options->tabText(i);
    EXPECT_EQ(pages,
              (QStringList{QStringLiteral("Общие"), QStringLiteral("Сеть"), QStringLiteral("Интерфейс"),
                           QStringLiteral("База данных"), QStringLiteral("Настройки чата")}));
    settings().reject();
}

TEST_F(SettingsTest, TheNightSchemeIsAppliedByOkNotByAccept)
{
    const QColor viewerBefore = viewer()->DefBackground;
    const QColor treeBefore = base("TreeView1");
    settings().show();
    settings().PC_options->setCurrentIndex(2);
    // The same colour boxes serve both schemes: before the night tab is chosen, box 0 shows the
    // day value (192,192,192); afterwards it shows the night value (0,0,0).
    EXPECT_EQ(settings().colorBoxes[0]->color(), (common::Rgb{192, 192, 192}));  // the day scheme
    settings().TabControl1->setCurrentIndex(1);
    EXPECT_EQ(settings().LabelTime->text(), QStringLiteral("Начало ночи:"));
    EXPECT_EQ(settings().colorBoxes[0]->color(), (common::Rgb{0, 0, 0}));
    pickNext(settings().colorBoxes[0]);  // black -> maroon
    const common::Rgb night = settings().colorBoxes[0]->color();
    EXPECT_EQ(night, (common::Rgb{128, 0, 0}));
    // The preview panel follows the box at once, before anything is accepted.
    EXPECT_EQ(settings().Panel3->palette().color(QPalette::Window), QColor(128, 0, 0));
    // Back and forth: both schemes keep their edits.
    settings().TabControl1->setCurrentIndex(0);
    pickNext(settings().colorBoxes[1]);  // day text: black -> maroon
    settings().TabControl1->setCurrentIndex(1);
    EXPECT_EQ(settings().colorBoxes[0]->color(), night);
    settings().TabControl1->setCurrentIndex(0);
    EXPECT_EQ(settings().colorBoxes[1]->color(), (common::Rgb{128, 0, 0}));
    settings().TabControl1->setCurrentIndex(1);

    // The mode is stored as the button index plus one: modeButtons[3] gives ConnectionMode 4 after
    // "Принять", and modeButtons[2] gives 3 after "ОК".
    settings().modeButtons[3]->setChecked(true);
    settings().Edit6->setText(QStringLiteral("10.0.0.7"));
    QTest::mouseClick(settings().BitBtn5, Qt::LeftButton);  // "Принять"
    EXPECT_FALSE(settings().isVisible());
    // "Принять" hides the window and applies the network fields, but the viewer and tree keep
    // their previous colours.
    EXPECT_EQ(viewer()->DefBackground, viewerBefore);
    EXPECT_EQ(base("TreeView1"), treeBefore);
    EXPECT_EQ(main().network().settings().ConnectionMode, 4);
    EXPECT_EQ(main().network().settings().ChosenServentAddress, QStringLiteral("10.0.0.7"));

    // Reopening keeps the night tab current and the unapplied colour and mode edits.
    settings().show();  // the night tab is still the one edited
    EXPECT_EQ(settings().TabControl1->currentIndex(), 1);
    EXPECT_EQ(settings().colorBoxes[0]->color(), night);
    EXPECT_TRUE(settings().modeButtons[3]->isChecked());
    settings().modeButtons[2]->setChecked(true);
    QTest::mouseClick(settings().BitBtn4, Qt::LeftButton);  // "ОК"
    // "ОК" applies the edited night scheme: background (128,0,0), text (192,192,192), plus the
    // scheme's three link colours.
    EXPECT_EQ(viewer()->DefBackground, QColor(128, 0, 0));
    EXPECT_EQ(viewer()->DefFontColor, QColor(192, 192, 192));
    EXPECT_EQ(viewer()->DefHotSpotColor, QColor(0, 0, 255));
    EXPECT_EQ(viewer()->DefVisitedLinkColor, QColor(0, 128, 128));
    EXPECT_EQ(viewer()->DefOverLinkColor, QColor(0, 255, 0));
    EXPECT_EQ(base("TreeView1"), QColor(128, 0, 0));
    EXPECT_EQ(base("StringGrid1"), QColor(128, 0, 0));
    EXPECT_EQ(text("StringGrid1"), QColor(192, 192, 192));
    EXPECT_NE(base("ChatLog"), QColor(128, 0, 0));  // the chat is the day/night button's
    EXPECT_EQ(main().network().settings().ConnectionMode, 3);

    settings().show();
    // "Отмена" only has to hide the window and leave no error behind.
    QTest::mouseClick(settings().BitBtn6, Qt::LeftButton);  // "Отмена"
    EXPECT_FALSE(settings().isVisible());
    EXPECT_TRUE(errors.isEmpty()) << reported().toStdString();
}

TEST_F(SettingsTest, TheDayNightButtonAppliesTheSchemesAsTheyStand)
{
    QAbstractButton* button = main().knowledgeTab()->dayNightToggle();
    ASSERT_EQ(button->objectName(), QStringLiteral("SpeedButton71"));
    EXPECT_FALSE(button->isChecked());
    settings().show();
    settings().TabControl1->setCurrentIndex(1);
    pickNext(settings().colorBoxes[1]);  // night text: silver -> red (the box's next colour)
    const common::Rgb nightText = settings().colorBoxes[1]->color();
    // Rejecting keeps the edited night text colour in memory, where the day/night button picks it
    // up.
    settings().reject();  // edits stay in memory without "ОК"

    QTest::mouseClick(button, Qt::LeftButton);
    const QColor t(nightText.r, nightText.g, nightText.b);
    // With the night scheme on, each of these six widgets gets a black base and the edited text
    // colour, and SchemeIndex becomes 1.
    for (const char* name : {"TreeView1", "StringGrid1", "Memo13", "ChatLog", "StringGrid11", "PostStr"}) {
        EXPECT_EQ(base(name), QColor(Qt::black)) << name;
        EXPECT_EQ(text(name), t) << name;
    }
    EXPECT_EQ(viewer()->DefBackground, QColor(Qt::black));
    EXPECT_EQ(settings().state().SchemeIndex, 1);

    // A second click returns to the day scheme: a silver (192,192,192) base and black viewer text.
    QTest::mouseClick(button, Qt::LeftButton);
    for (const char* name : {"TreeView1", "StringGrid1", "Memo13", "ChatLog", "StringGrid11", "PostStr"})
        EXPECT_EQ(base(name), QColor(192, 192, 192)) << name;
    EXPECT_EQ(viewer()->DefFontColor, QColor(Qt::black));
}

TEST_F(SettingsTest, ChatTimeAndTheColourPanelCycling)
{
    settings().show();
    settings().PC_options->setCurrentIndex(4);
    net::ChatView& view = main().chatTab()->view();
    // timeButtons[1] sets ChatTimeIsCtq, timeButtons[2] leaves it as it is, and timeButtons[0]
    // clears it.
    settings().timeButtons[1]->click();
    EXPECT_TRUE(view.ChatTimeIsCtq);
    settings().timeButtons[2]->click();  // "Номер сообщения" leaves it
    EXPECT_TRUE(view.ChatTimeIsCtq);
    settings().timeButtons[0]->click();
    EXPECT_FALSE(view.ChatTimeIsCtq);

    main().identity().OwnColourIndex = 5;
    // Ten clicks take index 5 to 1, and thirteen more take 1 to 0. Both results hold for any cycle
    // length that divides 14.
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(settings().PanelChatColour, Qt::LeftButton);
    EXPECT_EQ(main().identity().OwnColourIndex, 1);
    // QColor::name gives "#rrggbb", so the style sheet for index 1 must contain the hex form of
    // (0,140,255).
    EXPECT_TRUE(settings().PanelChatColour->styleSheet().contains(QColor(0, 140, 255).name()));
    for (int i = 0; i < 13; ++i)
        QTest::mouseClick(settings().PanelChatColour, Qt::LeftButton);
    EXPECT_EQ(main().identity().OwnColourIndex, 0);
}

TEST_F(SettingsTest, AutostartEntryWrittenAndRemoved)
{
    settings().show();
    // The path sits under the redirected XDG_CONFIG_HOME, so the test never touches the user's
    // real autostart folder.
    const QString entry = config.path() + QStringLiteral("/autostart/norvane.desktop");
    EXPECT_FALSE(settings().CheckBox1->isChecked());
    settings().CheckBox1->click();
    ASSERT_TRUE(QFile::exists(entry));
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray desktop = f.readAll();
    EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(desktop.contains("\nType=Application\n"));
    // Some line must end with norvane-launcher followed by a closing quote and a newline.
    EXPECT_TRUE(desktop.contains("norvane-launcher\"\n")) << desktop.toStdString();
    settings().CheckBox1->click();
    // Unchecking deletes the entry file.
    EXPECT_FALSE(QFile::exists(entry));
    settings().reject();
    settings().show();  // nothing there: the box shows it, and unchecking again does nothing
    EXPECT_FALSE(settings().CheckBox1->isChecked());
    EXPECT_TRUE(errors.isEmpty());

    // A folder that cannot be made: the failure is reported and the box keeps its new state.
    ASSERT_TRUE(QDir(config.path() + QStringLiteral("/autostart")).removeRecursively());
    QFile blocker(config.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    settings().CheckBox1->click();
    // On failure the box stays checked, and exactly one error naming "autostart" is reported.
    EXPECT_TRUE(settings().CheckBox1->isChecked());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("autostart")));
}

TEST_F(SettingsTest, PalettePictureAndTheColourSelectWindow)
{
    // Indexed as shades[column][row]: row 2 is the base colour, row 0 is that colour lightened by
    // 70, and row 4 is it darkened by 50. Column 1 mixes column 0's base with (255,140,0) at 50 on
    // a 0–100 scale, and column 13 mixes (150,50,210) back into (230,30,30).
    const PaletteShades shades = paletteShades();
    EXPECT_EQ(shades[0][2], (common::Rgb{230, 30, 30}));
    EXPECT_EQ(shades[0][0], common::LightenColor({230, 30, 30}, 70));
    EXPECT_EQ(shades[0][4], common::DarkenColor({230, 30, 30}, 50));
    EXPECT_EQ(shades[1][2], common::GetMixedColor({230, 30, 30}, {255, 140, 0}, 0, 100, 50));
    EXPECT_EQ(shades[13][2], common::GetMixedColor({150, 50, 210}, {230, 30, 30}, 0, 100, 50));
    bool found = false;
    // The settings picture's sample colour must be one of the shades, found by scanning every
    // column and row.
    for (const auto& column : shades)
        for (const common::Rgb& c : column)
            found = found || c == settings().Image1->sampleColour();
    EXPECT_TRUE(found);

    // The colour-select dialog is a child of the main window, hidden and untitled until it is
    // shown.
    auto* select = main().findChild<QDialog*>(QStringLiteral("TColorSelect"));
    ASSERT_NE(select, nullptr);
    EXPECT_FALSE(select->isVisible());
    EXPECT_TRUE(select->windowTitle().isEmpty());
}
