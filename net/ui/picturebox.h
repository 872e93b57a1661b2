// PictureBox: a picture of the contacts tab (Image9), shown at its own size on black.
#pragma once

#include <QImage>
#include <QWidget>

namespace net_ui {

// Holds the last drawn picture; whoever draws asks for the box's size and hands the
// image over. A new size asks for a new drawing.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    // The size a drawing should have: the box's, or a default before it is laid out.
    QSize canvasSize() const;

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_picture;
};

}  // namespace net_ui
