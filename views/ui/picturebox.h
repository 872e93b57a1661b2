// A widget that shows one picture at its top left; inside a scroll box, dragging it
// with the left button scrolls the box, and a press without a drag is a click.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

class QScrollBar;

namespace views_ui {

class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(const QString& name, QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    QImage& image() { return m_image; }
    // Shows the picture; the widget takes its size unless it follows its layout.
    void setImage(const QImage& image);
    void imageChanged();
    // Keeps the picture's aspect and fits it into the widget (the gallery's view).
    void setScaled(bool scaled) { m_scaled = scaled; }
    // The scroll bar that a drag moves.
    void setScrollBar(QScrollBar* bar) { m_bar = bar; }

signals:
    void clicked(QPoint pos);
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_image;
    QScrollBar* m_bar = nullptr;
    bool m_scaled = false;
    bool m_pressed = false;
    bool m_dragged = false;
    QPoint m_pressAt;
    QPoint m_lastGlobal;
    double m_carry = 0;
};

}  // namespace views_ui
