// PictureBox: painting the held picture.
#include "net/ui/picturebox.h"

#include <QPainter>
#include <QResizeEvent>

#include "common/guard.h"

namespace net_ui {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PictureBox::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

QSize PictureBox::canvasSize() const
{
    const QSize s = size();
    return s.width() >= minimumWidth() && s.height() >= minimumHeight() ? s : QSize(640, 400);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!m_picture.isNull())
        p.drawImage(0, 0, m_picture);
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    common::runGuarded([this] { emit resized(); });
}

}  // namespace net_ui
