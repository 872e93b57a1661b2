// ChatSearchBar: the search field of the chat tab (in the strip under the input, out of sight
// until Ctrl+F), its scope button "все" (all channels instead of the current one), the hit
// counter, and the list of hits that opens over the chat beside it. It shows what the chat search found and
// forwards what the user asks.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QAbstractItemModel;
class QListView;
class QToolButton;

namespace net_ui {

class ChatSearchBar : public QWidget
{
    Q_OBJECT
public:
    // The hit list is a child of `listHost` (the chat tab), laid over it under or above the bar,
    // and shows `hits`.
    ChatSearchBar(QWidget* listHost, QAbstractItemModel* hits, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QToolButton* allChannels() const { return m_all; }
    QLabel* counter() const { return m_counter; }
    QListView* hitList() const { return m_list; }

    // Shown, with the field's text selected and the focus in it.
    void open();
    // Out of sight with the list, the text cleared.
    void dismiss();
    // The bar and its controls take this height (the strip's buttons'), so the strip keeps its own.
    void fitHeight(int height);

    // The hits the model holds now, the one under the cursor (-1: none) and the counter's text.
    void showHits(int current, const QString& counter);
    void showCurrent(int current, const QString& counter);

signals:
    // The text or the scope changed.
    void searchRequested(const QString& text, bool allChannels);
    // Enter (+1) or Shift+Enter (-1).
    void stepRequested(int step);
    // A click on a hit of the list.
    void hitChosen(int index);
    // Esc: the search is over.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeList();
    int rows() const;

    QWidget* m_host;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_all = nullptr;
    QLabel* m_counter = nullptr;
    QListView* m_list = nullptr;
};

}  // namespace net_ui
