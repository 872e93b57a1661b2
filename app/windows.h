// The secondary windows created at start: the about window and the windows whose
// content arrives with their own modules (each keeps its caption and objectName).
#pragma once

#include <QDialog>

class QLabel;

namespace app {

// "О программе": the modules of the system and the program's version.
class TAboutF : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutF(QWidget* parent = nullptr);
    QLabel* versionLabel() const { return m_version; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_version = nullptr;
};

// A window shown when needed whose content comes with its module.
class PendingWindow : public QDialog
{
    Q_OBJECT
public:
    PendingWindow(const QString& className, const QString& caption, const QString& text, QWidget* parent = nullptr);
};

}  // namespace app
