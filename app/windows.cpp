// The about window and the placeholder secondary windows.
#include "app/windows.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/guard.h"
#include "platform/version.h"

namespace app {

// The window is modal and stays above the other windows; its OK button closes it with accept.
TAboutF::TAboutF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutF"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    // The picture comes from the Qt resource file and is scaled to fit 96 × 96 with its
    // proportions kept; a missing resource gives a null pixmap and an empty label.
    picture->setPixmap(
        QPixmap(QStringLiteral(":/norvane/norvane.png")).scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    text->setText(QStringLiteral("<b>NORVANE сервент-терминал</b><br><br>"
                                 "Модули системы:<br>"
                                 "1. База знаний — вики-движок инфоблоков;<br>"
                                 "2. Карты мира и городов;<br>"
                                 "3. Системный и личный чат;<br>"
                                 "4. Платёжная система для микротранзакций;<br>"
                                 "5. Графики и шкала времени;<br>"
                                 "6. Консоль.<br><br>"
                                 "Система находится в стадии бета-тестирования."));
    // Only the prefix is set here; showEvent appends the version on each show.
    m_version = new QLabel(QStringLiteral("Версия:"), this);
    m_version->setObjectName(QStringLiteral("LabelVersion"));
    auto* ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    lay->addLayout(top);
    lay->addWidget(m_version);
    lay->addWidget(ok, 0, Qt::AlignRight);
    setMinimumWidth(420);
}

void TAboutF::showEvent(QShowEvent* event)
{
    // Read on every activation; an unknown version leaves just "Версия:".
    common::runGuarded([this] { m_version->setText(QStringLiteral("Версия:") + platform::fileVersion()); });
    // The base handler runs after the label is filled, so the window already shows the version
    // when it appears.
    QDialog::showEvent(event);
}

// className only becomes the objectName; caption is the window title and text a word-wrapped
// label.
PendingWindow::PendingWindow(const QString& className, const QString& caption, const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(className);
    setWindowTitle(caption);
    auto* lay = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    lay->addWidget(label);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button emits rejected, so the window closes through reject and exec returns
    // QDialog::Rejected.
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
}

}  // namespace app
