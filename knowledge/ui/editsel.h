// TEditSel "ВНИМАНИЕ": asks, while an infoblock is being edited, whether to go on editing or to leave it unsaved.
#pragma once

#include <QDialog>

class QPushButton;

namespace knowledge_ui {

class TEditSel : public QDialog
{
    Q_OBJECT
public:
    explicit TEditSel(QWidget* parent = nullptr);

    QPushButton* continueButton() const { return m_continue; }
    QPushButton* leaveButton() const { return m_leave; }

signals:
    // "Продолжить редактирование"; closing the window means the same, so nothing is lost.
    void continueChosen();
    // "Перейти БЕЗ СОХРАНЕНИЯ".
    void leaveChosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* m_continue = nullptr;
    QPushButton* m_leave = nullptr;
};

}  // namespace knowledge_ui
