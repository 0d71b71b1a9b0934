/*
 * Derives a size bit and rendition paths from the text of template and image paths. SmallPrintPath
 * is string work alone; MissingFramePictures asks it for both renditions of a template and lets
 * FramePictureReadable test each on disk.
 */
#include "TemplatePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

int TemplatePaperCode(QString templatePath, int kind)
{
    if (templatePath.isEmpty() || !QFileInfo(templatePath).isFile())
        return 0;
    const QStringList parts = QDir::fromNativeSeparators(templatePath).split(QLatin1Char('/'), Qt::KeepEmptyParts);
    const int n = int(parts.size());
    QString name;
    // "/a/b/c/P6x8/d/e/t.xml" splits into 8 parts, the first one empty; part 8 - 4 = 4 is "P6x8",
    // found at k = 2, so the result is 4.
    if (kind == 1 && n >= 8)
        name = parts.at(n - 4);
    else if (kind == 2 && n >= 7)
        name = parts.at(n - 3);
    static const char* const names[] = {"P4x6", "P5x7", "P6x8", "P6x9", "P8x10", "P8x12", "P6xN"};
    for (int k = 0; k < 7; ++k) {
        if (name == QLatin1String(names[k]))
            return 1 << k;
    }
    return 0;
}

QString SmallPrintPath(const QString& imagePath, const QString& kind)
{
    const QString sub = kind.startsWith(QLatin1Char('p')) ? QStringLiteral("/print/") : QStringLiteral("/small/");
    const int slash = int(imagePath.lastIndexOf(QLatin1Char('/')));
    QString base = slash < 0 ? imagePath : imagePath.mid(slash + 1);
    // The dot is sought in the file name alone, so a dotted folder stays whole; "/w/a.b.jpg" with
    // "p" gives "/w/print/a.b.png".
    const int dot = int(base.lastIndexOf(QLatin1Char('.')));
    if (dot >= 0)
        base.truncate(dot);
    const QString folder = slash < 0 ? imagePath : imagePath.left(slash);
    return folder + sub + base + QStringLiteral(".png");
}

QStringList MissingFramePictures(const QString& strTemplate)
{
    QStringList lstMissing;
    for (const char* pszKind : {"p", "s"}) {
        const QString strPicture = SmallPrintPath(strTemplate, QString::fromLatin1(pszKind));
        if (!FramePictureReadable(strPicture))
            lstMissing << strPicture;
    }
    return lstMissing;
}

bool FramePictureReadable(const QString& strPicture)
{
    if (!QFileInfo(strPicture).isFile())
        return false;
    QImageReader reader(strPicture);
    return reader.canRead() && !reader.size().isEmpty();
}
