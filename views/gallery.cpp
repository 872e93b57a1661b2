// The historical photo gallery's album table and texts.
#include "views/gallery.h"

#include "common/paths.h"
#include "common/texts.h"

namespace views {

std::vector<GalleryAlbum> Gallery::buildAlbums()
{
    // Index 0 is left as a default album, so albums[n] is album number n, from 1 to kAlbums (101
    // entries in all).
    std::vector<GalleryAlbum> albums(kAlbums + 1);  // 1-based, as the album numbers
    GalleryAlbum& first = albums[1];
    first.number = 1;
    for (int i = 1; i <= GalleryAlbum::kPhotos; ++i) {
        // Photo i is stored at index i - 1, so file names run from test1.jpg to test32.jpg.
        GalleryPhoto& p = first.photos[static_cast<size_t>(i - 1)];
        // Each title and file name goes through common::bounded together with its field's length
        // limit.
        p.title = common::bounded(QStringLiteral("Просто строка текста"), GalleryPhoto::kTitleLength);
        p.fileName = common::bounded(QStringLiteral("test%1.jpg").arg(i), GalleryPhoto::kFileLength);
    }
    return albums;
}

QString Gallery::folder() { return common::dataPath(common::folders::Base + QStringLiteral("\\histphotos\\")); }

QString Gallery::photoPath(const QString& fileName)
{
    return common::dataPath(common::folders::Base + QStringLiteral("\\histphotos\\") + fileName);
}

QStringList Gallery::noteLines()
{
    QStringList lines;
    // The note is 32 identical lines.
    for (int i = 0; i < 32; ++i)
        lines << QStringLiteral("бла бла бла бла");
    return lines;
}

}  // namespace views
