#include "KvPictureWhole.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace kvimaging {

namespace {

bool TailHas(const QString& strPath, const QByteArray& marker, qint64 llTail)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size < marker.size())
        return false;
    file.seek(qMax<qint64>(0, size - llTail));
    return file.readAll().contains(marker);
}

} // namespace

bool PictureFileIsWhole(const QString& strPath)
{
    const QFileInfo fi(strPath);
    if (!fi.isFile() || fi.size() <= 0)
        return false;
    const QString strSuffix = fi.suffix().toLower();
    if (strSuffix == QLatin1String("kvs"))
        return true;
    if (strSuffix == QLatin1String("jpg") || strSuffix == QLatin1String("jpeg")) {
        QFile file(strPath);
        if (!file.open(QIODevice::ReadOnly) || file.read(2) != QByteArray("\xff\xd8", 2))
            return false;
        file.close();
        // The end-of-image marker; some cameras pad after it.
        return TailHas(strPath, QByteArray("\xff\xd9", 2), 4096);
    }
    if (strSuffix == QLatin1String("png"))
        return TailHas(strPath, QByteArrayLiteral("IEND"), 64);
    QImageReader reader(strPath);
    return reader.canRead() && reader.size().isValid();
}

} // namespace kvimaging
