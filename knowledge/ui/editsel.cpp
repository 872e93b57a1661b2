// The question window TEditSel.
#include "knowledge/ui/editsel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/guard.h"

namespace knowledge_ui {

// Each button hides the window before emitting its signal, so the window is already gone when the
// tab reacts.
TEditSel::TEditSel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TEditSel"));
    setWindowTitle(QStringLiteral("ВНИМАНИЕ"));
    // The main window waits for the answer; the question itself does not block the caller.
    setWindowModality(Qt::ApplicationModal);
    // CustomizeWindowHint drops the default decorations; only a title and a close button remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* text = new QLabel(QStringLiteral(" Режим редактирования "), this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setAlignment(Qt::AlignCenter);
    QFont f = text->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    text->setFont(f);
    m_continue = new QPushButton(QStringLiteral("Продолжить редактирование"), this);
    m_continue->setObjectName(QStringLiteral("BitBtnContinue"));
    // As the default button, Continue answers Enter.
    m_continue->setDefault(true);
    m_leave = new QPushButton(QStringLiteral("Перейти БЕЗ СОХРАНЕНИЯ"), this);
    m_leave->setObjectName(QStringLiteral("BitBtnLeave"));
    connect(m_continue, &QPushButton::clicked, this, common::guarded([this] {
                hide();
                emit continueChosen();
            }));
    connect(m_leave, &QPushButton::clicked, this, common::guarded([this] {
                hide();
                emit leaveChosen();
            }));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 16, 16, 12);
    lay->setSpacing(14);
    lay->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_continue);
    buttons->addWidget(m_leave);
    lay->addLayout(buttons);
    // The size is fixed from the layout's hint, at least 380 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

void TEditSel::keyPressEvent(QKeyEvent* event)
{
    // Escape answers as Enter does, keeping the edit, instead of the dialog's usual reject.
    if (event->key() == Qt::Key_Escape) {
        common::runGuarded([this] { m_continue->click(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TEditSel::closeEvent(QCloseEvent* event)
{
    // Closed by its frame: the safe answer.
    if (isVisible()) {
        event->ignore();
        common::runGuarded([this] { m_continue->click(); });
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace knowledge_ui
