// norvane-kbgen: builds the starter knowledge base of the working-folder skeleton.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "common/errors.h"
#include "knowledge/starterbase.h"

namespace {

// The one picture of the starter infoblocks: a stack of coins, drawn rather than shipped.
bool writeCoinsPicture(const QString& path)
{
    // Draws on a 160 by 96 pixel canvas filled with a light background before painting.
    QImage img(160, 96, QImage::Format_RGB32);
    img.fill(QColor(0xf4, 0xf1, 0xe8));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Draws three stacks at x 18, 64 and 110 with 3, 5 and 7 coins. Each coin is 8 pixels above
    // the one below it, from y 78 up to y 30 for the top coin of the tallest stack. Red and green
    // drop slightly per coin, so higher coins are darker.
    for (int stack = 0; stack < 3; ++stack) {
        const int x = 18 + stack * 46;
        const int height = 3 + stack * 2;
        for (int i = 0; i < height; ++i) {
            const int y = 78 - i * 8;
            p.setPen(QPen(QColor(0x8a, 0x66, 0x10), 1.5));
            p.setBrush(QColor(0xe8 - i * 4, 0xb9 - i * 3, 0x3c));
            p.drawEllipse(QRectF(x, y - 6, 36, 12));
        }
    }
    // Painting is ended before saving so the image holds all the drawing.
    p.end();
    return img.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly two arguments are required; anything else prints usage and exits with code 2.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: norvane-kbgen <source folder> <skeleton folder>\n");
        return 2;
    }
    try {
        const int n = knowledge::buildStarterBase(args[1], args[2]);
        // The picture is written after buildStarterBase because that call creates base/p2p below
        // the skeleton folder.
        if (!writeCoinsPicture(QDir(args[2]).filePath(QStringLiteral("base/p2p/nrvcoins.png"))))
            throw common::Error(QStringLiteral("Не удалось записать nrvcoins.png"));
        std::printf("norvane-kbgen: %d infoblocks\n", n);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "norvane-kbgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
