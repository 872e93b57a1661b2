// ChatTab: the sheet "F4 Чат": chat log and input, connection controls, peer grids, channel memo, service buttons.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace net {
class Network;
struct ReceivedLine;
}  // namespace net

namespace net_ui {

class ChatLog;
class ConnectionBar;
class PeerPages;

class ChatTab : public QWidget
{
    Q_OBJECT
public:
    explicit ChatTab(net::Network& network, QWidget* parent = nullptr);

    ChatLog* chatLog() const { return m_chatLog; }
    ConnectionBar* connectionBar() const { return m_connectionBar; }
    PeerPages* peerPages() const { return m_peerPages; }

    QPlainTextEdit* PostStr = nullptr;
    QLabel* Label57 = nullptr;
    QToolButton* SpeedButton39 = nullptr;  // "Шифрование"
    QComboBox* ComboBox7 = nullptr;  // TTL
    QLabel* Panel86 = nullptr;  // "000 / 000"
    QPlainTextEdit* Memo13 = nullptr;
    QPushButton* Button9 = nullptr;  // "Вызов"
    QPushButton* Button10 = nullptr;  // "Вызооов"
    QPushButton* Button11 = nullptr;  // "Сохранить лог"
    QPushButton* Button12 = nullptr;  // "коннект"
    QPushButton* Button6 = nullptr;  // "Строка"
    QPushButton* BitBtn2 = nullptr;  // "Загрузить НОВЫЙ EXE файл"

signals:
    // The main window's caption is to show this text.
    void captionRequested(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void wire();
    void postInput();
    void updateLength();
    void showReceived(const net::ReceivedLine& line);
    void saveLog();

    net::Network& m_network;
    ChatLog* m_chatLog = nullptr;
    ConnectionBar* m_connectionBar = nullptr;
    PeerPages* m_peerPages = nullptr;
};

}  // namespace net_ui
