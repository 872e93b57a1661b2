// The sub-tab "Историческая фотогалерея": the photo list, the picture and its note.
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTableView;

namespace views_ui {

class GalleryModel;
class PictureBox;

class GalleryPage : public QWidget
{
    Q_OBJECT
public:
    explicit GalleryPage(QWidget* parent = nullptr);

    // Builds the album table afresh and fills the list.
    void ShowGallery();
    // Shows the picture of list row `row` (1-based) and its note.
    void ShowGalleryPhoto(int row);

    GalleryModel* model() const { return m_model; }
    PictureBox* picture() const { return Image15; }
    QPlainTextEdit* note() const { return Memo12; }
    QLabel* statusLabel() const { return m_status; }

private:
    GalleryModel* m_model = nullptr;
    QTableView* StringGrid14 = nullptr;
    PictureBox* Image15 = nullptr;
    QPlainTextEdit* Memo12 = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace views_ui
