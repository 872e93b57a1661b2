// The sub-tab "Персональный дневник": the entry list, the entry view, the entry box
// and the panel with the weight and waist.
#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace views {
class Diary;
}

namespace views_ui {

class DiaryListModel;

class DiaryPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEntryHeight = 64;  // the entry box at start
    static constexpr int kEntryGrowth = 14;  // and what each Enter adds

    explicit DiaryPage(views::Diary& diary, QWidget* parent = nullptr);

    // Lists the entries from day `dayIndex` backwards (1 is today).
    void ShowDiaryDay(int dayIndex);
    // Saves the entry box, the weight and the waist (the button "Ctrl+Enter").
    void SaveDiaryEntry();
    // The entry list's column widths.
    void setupGrid();
    // The entry box's lines as displayed (wrapped).
    QStringList displayedLines() const;

    QPlainTextEdit* entryBox() const { return Memo10; }
    QPlainTextEdit* entryView() const { return Memo8; }
    QLabel* statusLabel() const { return m_status; }
    DiaryListModel* listModel() const { return m_list; }

signals:
    // An entry was saved (today's weight or waist may have changed).
    void saved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void growEntryBox();
    void kilogramsEdited();
    void poundsEdited();

    views::Diary& m_diary;
    DiaryListModel* m_list = nullptr;
    QTableView* StringGrid15 = nullptr;
    QPlainTextEdit* Memo8 = nullptr;
    QPlainTextEdit* Memo10 = nullptr;
    QWidget* Panel49 = nullptr;
    QPushButton* Button14 = nullptr;
    QLineEdit* m_kilograms = nullptr;
    QLineEdit* m_pounds = nullptr;
    QLineEdit* m_waist = nullptr;
    QComboBox* m_mood = nullptr;
    QLabel* m_status = nullptr;
    int m_entryHeight = kEntryHeight;
};

}  // namespace views_ui
