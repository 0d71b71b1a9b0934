// Draws the key-map tree's header picture at build time: a light vertical
// gradient with a darker bottom edge and thin separators at both ends, to be
// stretched as a border image with 5-pixel borders.
//
// Usage: MakeKeyMapAssets <png file>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: MakeKeyMapAssets <png file>\n");
        return 2;
    }
    const QString strFile = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(strFile).absolutePath());
    QImage image(64, 28, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        QLinearGradient gradient(0, 0, 0, image.height());
        gradient.setColorAt(0.0, QColor(0x5a, 0x74, 0x90));
        gradient.setColorAt(1.0, QColor(0x2c, 0x3e, 0x50));
        p.fillRect(image.rect(), gradient);
        p.setPen(QColor(0x1f, 0x2a, 0x36));
        p.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);
        p.setPen(QColor(0x7f, 0x96, 0xad));
        p.drawLine(0, 0, image.width() - 1, 0);
        p.drawLine(image.width() - 1, 4, image.width() - 1, image.height() - 5);
    }
    if (!image.save(strFile, "PNG")) {
        std::fprintf(stderr, "MakeKeyMapAssets: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
