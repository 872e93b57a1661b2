// The geolocation window.
#include "views/ui/geolocate.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/guard.h"

namespace views_ui {

// Static, so the constructor can fill the notice from it. Each empty string becomes a blank line
// once the lines are joined with '\n'.
QStringList TGeolocate::noticeLines()
{
    return {QStringLiteral("Внимание!!!"),
            QStringLiteral(""),
            QStringLiteral("Вам необходимо точно указать ваше местонахождение на карте. "),
            QStringLiteral("Обмен этими данными c другими пользователями системы будет "),
            QStringLiteral("производится только с вашего разрешения."),
            QStringLiteral(""),
            QStringLiteral("Если ваши координаты находятся  за пределами экрана, "),
            QStringLiteral("то отмените локализацию и передвинтесь в нужный регион на "),
            QStringLiteral("карте, повторив локализацию."),
            QStringLiteral(""),
            QStringLiteral("Указывайте коректные данные.")};
}

// A modal dialog. Each button sets m_positionRequested before closing, so a caller reads
// PositionRequested() after exec. Escape or the window's close run reject() without touching the
// flag.
TGeolocate::TGeolocate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TGeolocate"));
    setWindowTitle(QStringLiteral("Определение местонахождения (геолокации)"));
    setModal(true);
    m_notice = new QPlainTextEdit(this);
    m_notice->setObjectName(QStringLiteral("Memo1"));
    m_notice->setReadOnly(true);
    m_notice->setPlainText(noticeLines().join(QLatin1Char('\n')));
    m_notice->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgb(166, 202, 240); color: black; }"));
    auto* cancel = new QPushButton(QStringLiteral("Отменить ввод"), this);
    cancel->setObjectName(QStringLiteral("Button1"));
    auto* accept = new QPushButton(QStringLiteral("Указать точное местонахождение"), this);
    accept->setObjectName(QStringLiteral("Button2"));
    connect(cancel, &QPushButton::clicked, this, common::guarded([this] {
                m_positionRequested = false;
                reject();
            }));
    // Closing through this button makes exec return Accepted with the flag true; the other button
    // gives Rejected with false.
    connect(accept, &QPushButton::clicked, this, common::guarded([this] {
                m_positionRequested = true;
                // Qualified because the local button pointer named accept hides the member
                // function at this point.
                QDialog::accept();
            }));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(accept);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_notice);
    lay->addLayout(buttons);
    resize(520, 300);
    // A fixed dialog.
    setFixedSize(sizeHint().expandedTo(QSize(520, 300)));
}

}  // namespace views_ui
