// A picture widget with drag scrolling and clicks.
#include "views/ui/picturebox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "common/guard.h"

namespace views_ui {
namespace {
constexpr int kClickSlack = 4;  // pixels a click may wander before it is a drag
}

PictureBox::PictureBox(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setImage(const QImage& image)
{
    m_image = image;
    imageChanged();
}

void PictureBox::imageChanged() { update(); }

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(16, 16, 16));
    if (m_image.isNull())
        return;
    if (!m_scaled) {
        p.drawImage(0, 0, m_image);
        return;
    }
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragged = false;
    m_pressAt = event->position().toPoint();
    m_lastGlobal = event->globalPosition().toPoint();
    m_carry = 0;
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint global = event->globalPosition().toPoint();
    if ((event->position().toPoint() - m_pressAt).manhattanLength() > kClickSlack)
        m_dragged = true;
    if (m_bar && m_bar->maximum() > m_bar->minimum() && width() > 0) {
        // The box moves by the pointer's movement over the picture's width times the
        // scroll range, so one drag across the picture spans the whole range; the
        // picture follows the pointer.
        m_carry -= double(global.x() - m_lastGlobal.x()) / width() * (m_bar->maximum() - m_bar->minimum());
        const int whole = int(std::trunc(m_carry));
        if (whole != 0) {
            m_bar->setValue(m_bar->value() + whole);
            m_carry -= whole;
        }
    }
    m_lastGlobal = global;
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (!m_dragged)
        emit clicked(event->position().toPoint());
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

}  // namespace views_ui
