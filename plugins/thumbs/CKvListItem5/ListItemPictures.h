#ifndef LIST_ITEM_PICTURES_H
#define LIST_ITEM_PICTURES_H

// Picture rules shared by the item list's source files.

#include <QImage>
#include <QSize>
#include <QString>

namespace listitem {

inline bool IsScenePath(const QString& strPath)
{
    return strPath.right(4).compare(QLatin1String(".kvs"), Qt::CaseInsensitive) == 0;
}

// The thumbnail box rule: a picture clearly wider than high is fitted to
// the box width, any other to the box height; the aspect ratio is kept by
// the arithmetic, the scaling itself ignores it.
inline bool FitImage(QImage& image, int w, int h)
{
    if (image.isNull() || w < 1 || h < 1)
        return false;
    const qint64 W = image.width(), H = image.height();
    QSize size;
    const qint64 q = W * w / H;
    if (q > 0 && q > w)
        size = QSize(w, int(qMax<qint64>(1, H * w / W)));
    else
        size = QSize(int(qMax<qint64>(1, h * W / H)), h);
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return true;
}

} // namespace listitem

#endif
