// ConnectionBar: the Connect toggle SpeedButton90 and the indicator Panel40.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace net {
class Connection;
struct Indicator;
}  // namespace net

namespace net_ui {

class ConnectionBar : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectionBar(net::Connection& connection, QWidget* parent = nullptr);

    QToolButton* SpeedButton90 = nullptr;
    QLabel* Panel40 = nullptr;

private:
    void showIndicator(const net::Indicator& indicator);
    void showToggle(bool down);

    net::Connection& m_connection;
};

}  // namespace net_ui
