// The tab "F7 Консоль": the console CON, the version log page and the infoblock log.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>
#include <array>

#include "common/clock.h"

class QLineEdit;
class QComboBox;
class QGroupBox;
class QTabWidget;
class QPushButton;

namespace html_viewer {
class HtmlViewer;
}

namespace app {

class ConsoleTab : public QWidget
{
    Q_OBJECT
public:
    explicit ConsoleTab(const common::Clock& clock, QWidget* parent = nullptr);

    void appendLine(const QString& line);
    void greet();  // start-up greeting and first prompt
    bool loadVersionsLog();  // "versions.log" if present
    void setVersionText(const QString& text);  // the version field Edit1
    void setBuildText(const QString& text);  // the build field "Сборка" Edit3 (the servent's "#version")
    // Adds a version row from the page's fields and saves "versions.log"; the
    // memo and the page change only once the file is written. Throws when a
    // readiness field is no number in 0..255 or the file cannot be written.
    void BitBtn8Click();
    // " Описание изменений в новой версии " on the version-log page.
    QWidget* releaseNotesBox() const;
    // The computer's own IPv4 address, once Button5 has looked it up.
    QString localAddress() const { return m_localAddress; }

public slots:
    void appendInfoblockLog(const QString& line);  // the page "Лог инфоблоков"

signals:
    void exitRequested();
    // Button5's lookup has ended; `address` is empty when the host has no IPv4 address.
    void localAddressFound(const QString& address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CONKeyUp();
    void lookUpLocalAddress();
    void showLog();

    const common::Clock& m_clock;
    QPlainTextEdit* CON = nullptr;
    QPlainTextEdit* VersionsLog = nullptr;
    QPlainTextEdit* LogIBs = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QComboBox* ComboBox11 = nullptr;
    QPlainTextEdit* Memo9 = nullptr;
    QGroupBox* GroupBox25 = nullptr;
    std::array<QLineEdit*, 7> m_readiness{};
    html_viewer::HtmlViewer* htmlLite2 = nullptr;
    QString m_localAddress;
};

}  // namespace app
