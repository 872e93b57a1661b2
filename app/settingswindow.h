// TParametrs "Настройки программы": the category list and its panels, the pages of options, the
// day and night colour schemes of the browser with their previews, the connection mode, the chat's
// time and colour, the palette picture and autostart; "ОК", "Принять" and "Отмена".
#pragma once

#include <QDialog>
#include <array>

#include "app/core/parametrs.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QTableView;

namespace app {

class ColorBox;
class TMainForm;

// Image1: the chat palette's colours and a sample line on black.
class PalettePicture : public QWidget
{
    Q_OBJECT
public:
    explicit PalettePicture(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The shade the sample line is drawn in (picked when the window is made).
    common::Rgb sampleColour() const { return m_sample; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaletteShades m_shades;
    common::Rgb m_sample;
};

class TParametrs : public QDialog
{
    Q_OBJECT
public:
    explicit TParametrs(TMainForm& main);

    Parametrs& state() { return m_state; }

    // The main window's day/night button: the scheme as it stands, to the browser, the catalogue,
    // the infoblock list, the chat memo, the chat log, the node grid and the chat input.
    void ApplyScheme(int schemeIndex);

    QTableView* StringGrid1 = nullptr;  // categories
    std::array<QFrame*, 9> panels{};  // Panel5 .. Panel13
    QCheckBox* CheckBox1 = nullptr;  // "Добавление приложения в автозагрузку"
    QGroupBox* GroupBoxNet = nullptr;  // " Сетевые настройки "
    std::array<QRadioButton*, 4> modeButtons{};  // RadioButton1..4: modes 1..4
    QLineEdit* Edit6 = nullptr;  // the chosen servent's address
    PalettePicture* Image1 = nullptr;
    QTabWidget* PC_options = nullptr;
    QTabBar* TabControl1 = nullptr;  // "Дневная схема", "Ночная схема"
    std::array<ColorBox*, 5> colorBoxes{};  // ColorBox6..10
    QFrame* Panel3 = nullptr;  // preview
    std::array<QLabel*, 4> previewLabels{};
    QLabel* LabelTime = nullptr;
    QSpinBox* SpinEdit2 = nullptr;  // font size of the previews
    QLineEdit* Edit4 = nullptr;  // local host
    QLineEdit* Edit5 = nullptr;  // port
    QTableView* ValueListEditor2 = nullptr;
    std::array<QRadioButton*, 3> timeButtons{};  // "Время сообщения", "... CTQ", "Номер сообщения"
    QPushButton* PanelChatColour = nullptr;  // "Цвет сообщения в канале чата"
    ColorBox* ColorBox1 = nullptr;
    QPushButton* BitBtn4 = nullptr;  // "ОК"
    QPushButton* BitBtn5 = nullptr;  // "Принять"
    QPushButton* BitBtn6 = nullptr;  // "Отмена"

    void FormShow();
    void selectCategory(int row);  // 0-based row of StringGrid1
    void BitBtn4Click();
    void BitBtn5Click();
    void colourBoxChanged();
    void TabControl1Change(int index);
    void chatColourClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildPanels();
    QWidget* buildInterfacePage();
    QWidget* buildNetworkPage();
    QWidget* buildChatPage();
    BrowserScheme boxes() const;
    void showScheme(const BrowserScheme& s);
    void showPreviews();
    void showChatColour();
    void applyConnection();
    // The browser's five colours, the catalogue's background (and text) and the list's colours.
    void applyBrowserColours(const BrowserScheme& s, bool treeText);

    TMainForm& m_main;
    Parametrs m_state;
    std::array<QSpinBox*, 4> m_dayNightTimes{};  // SpinEdit1, SpinEdit3, SpinEdit4, SpinEdit5
};

// The colour select window: an 8 × 8 grid of random colours, new ones at every drawing.
class TColorSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TColorSelect(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace app
