// The historical photo gallery: the album table built each time the gallery is shown
// and the paths and fixed texts of its pictures.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace views {

struct GalleryPhoto
{
    static constexpr int kTitleLength = 120;
    static constexpr int kFileLength = 15;
    QString title;
    QString fileName;
};

struct GalleryAlbum
{
    static constexpr int kPhotos = 32;
    uint16_t number = 0;
    std::array<GalleryPhoto, kPhotos> photos;
};

class Gallery
{
public:
    static constexpr int kAlbums = 100;

    // The album table afresh: album 1 holds "test1.jpg" … "test32.jpg", each titled
    // "Просто строка текста"; the other albums are empty.
    static std::vector<GalleryAlbum> buildAlbums();
    // "base/" + "\histphotos\" + file name, as a relative path.
    static QString photoPath(const QString& fileName);
    static QString folder();
    // The note shown beside a picture.
    static QStringList noteLines();

    // Fixed texts of the panel.
    static QString yearText() { return QStringLiteral("Год: 2023"); }
    static QString countText() { return QStringLiteral("Фотографий в базе данных: 000"); }
    static QString loadingText() { return QStringLiteral("Загрузка: 2022_01.jpg"); }
    static constexpr int kProgress = 33;
};

}  // namespace views
