// The sub-tab "Историческая фотогалерея".
#include "views/ui/gallerypage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "common/guard.h"
#include "views/gallery.h"
#include "views/ui/models.h"
#include "views/ui/picturebox.h"
#include "views/ui/widgetkit.h"

namespace views_ui {

// The left column stacks the year label, the photo list, the count, the loading label, the
// progress bar and the status. On the right, the picture sits over its note, split 3:1 in height.
GalleryPage::GalleryPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GalleryPage"));
    m_model = new GalleryModel(this);
    StringGrid14 = gridView(QStringLiteral("StringGrid14"), m_model);

    auto* left = new QWidget;
    auto* leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    auto* year = new QLabel(views::Gallery::yearText());
    year->setObjectName(QStringLiteral("GalleryYear"));
    leftLay->addWidget(year);
    leftLay->addWidget(StringGrid14, 1);
    auto* count = new QLabel(views::Gallery::countText());
    count->setObjectName(QStringLiteral("GalleryCount"));
    auto* loading = new QLabel(views::Gallery::loadingText());
    loading->setObjectName(QStringLiteral("GalleryLoading"));
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("GalleryProgress"));
    // The bar is set once from views::Gallery::kProgress; nothing in this page moves it later.
    progress->setValue(views::Gallery::kProgress);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("GalleryStatus"));
    // Word wrap keeps a long path in a load error from widening the left column.
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: #b04020;"));
    for (QWidget* w : std::initializer_list<QWidget*>{count, loading, progress, m_status})
        leftLay->addWidget(w);

    Image15 = new PictureBox(QStringLiteral("Image15"));
    Image15->setScaled(true);
    Image15->setMinimumSize(200, 150);
    Memo12 = new QPlainTextEdit;
    Memo12->setObjectName(QStringLiteral("Memo12"));
    Memo12->setReadOnly(true);
    auto* noteBox = new QGroupBox(QStringLiteral(" Примечание "));
    auto* noteLay = new QVBoxLayout(noteBox);
    noteLay->addWidget(Memo12);

    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(Image15);
    right->addWidget(noteBox);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(split);

    // currentRowChanged gives a 0-based row, while ShowGalleryPhoto takes 1-based rows, hence the
    // + 1. An invalid index, as when the current row is cleared, shows nothing.
    connect(StringGrid14->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            common::guarded([this](const QModelIndex& current, const QModelIndex&) {
                if (current.isValid())
                    ShowGalleryPhoto(current.row() + 1);
            }));
}

void GalleryPage::ShowGallery()
{
    const std::vector<views::GalleryAlbum> albums = views::Gallery::buildAlbums();
    // Uses the element at index 1 of the built list, so buildAlbums must return at least two
    // albums.
    m_model->setAlbum(albums[1]);
    // Column widths are set after the model is filled: 50, 300 and 120 pixels.
    StringGrid14->setColumnWidth(0, 50);
    StringGrid14->setColumnWidth(1, 300);
    StringGrid14->setColumnWidth(2, 120);
}

void GalleryPage::ShowGalleryPhoto(int row)
{
    // Converts back to the model's 0-based row; row 3 reads model row 2. An empty file name leaves
    // the picture, note and status as they were.
    const QString file = m_model->fileName(row - 1);
    if (file.isEmpty())
        return;
    const QString path = views::Gallery::photoPath(file);
    // A QImageReader is used so that errorString can explain a failed read in the status.
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        // The picture and the note keep what they showed.
        m_status->setText(QStringLiteral("Не удалось загрузить %1: %2").arg(path, reader.errorString()));
        return;
    }
    // A successful load clears the message of an earlier failure.
    m_status->clear();
    Image15->setImage(image);
    // The note comes from views::Gallery::noteLines(), which takes no row. It is joined one line
    // per element.
    Memo12->setPlainText(views::Gallery::noteLines().join(QLatin1Char('\n')));
}

}  // namespace views_ui
