// The tab "F7 Консоль": the console CON, the version log page and the infoblock log.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>
#include <array>

#include "common/clock.h"

class QLineEdit;
class QComboBox;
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

    QPlainTextEdit* CON = nullptr;
    QPlainTextEdit* VersionsLog = nullptr;
    QPlainTextEdit* LogIBs = nullptr;
    QLineEdit* Edit1 = nullptr;  // version field of the version-log page
    QLineEdit* Edit3 = nullptr;  // build field "Сборка", filled by the servent's "#version"

    void appendLine(const QString& line);
    void greet();  // start-up greeting and first prompt
    bool loadVersionsLog();  // "versions.log" if present
    // Adds a version row from the page's fields and saves "versions.log".
    void BitBtn8Click();
    QString localAddress() const { return m_localAddress; }

signals:
    void exitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CONKeyUp();
    void showLog();

    const common::Clock& m_clock;
    QLineEdit* Edit4 = nullptr;
    QComboBox* ComboBox11 = nullptr;
    QPlainTextEdit* Memo9 = nullptr;
    std::array<QLineEdit*, 7> m_readiness{};
    html_viewer::HtmlViewer* htmlLite2 = nullptr;
    QString m_localAddress;
};

}  // namespace app
