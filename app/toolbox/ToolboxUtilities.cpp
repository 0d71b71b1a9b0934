/*
 * Holds independent helpers that keep no state between calls beyond one compiled pattern.
 * RectToString and StringToRect are a pair, the second reading what the first writes.
 */
#include "ToolboxUtilities.h"

#include "UsbProbe.h"

#include <QRegularExpression>

#include <cmath>

bool IsUsbDrive(const QString& strPath) { return tessel::IsPathOnUsbStorage(strPath); }

bool IsVersionAtLeast(IVersionTextSource* pDevice, const QString& strKey, int iMajor, int iMinor)
{
    if (!pDevice)
        return false;
    constexpr int capacity = 256;
    char16_t buffer[capacity] = {};
    pDevice->queryText(strKey, 7, buffer, capacity);
    buffer[capacity - 1] = 0; // a device that fills the whole buffer still ends here
    const QStringList parts = QString::fromUtf16(buffer).split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() < 3)
        return false;
    const int major = parts.at(0).toInt();
    const int minor = parts.at(1).toInt();
    // Parts compare as numbers, so "5.10.2" meets 5.9, which a text comparison would deny.
    return major > iMajor || (major == iMajor && minor >= iMinor);
}

QStringList ParseFileFilter(const QString& strFilter)
{
    // The first group is greedy and the second admits no parentheses, so the last pair wins: "Raw
    // (all) (*.jpg *.png)" gives "*.jpg" and "*.png". A character outside the class, such as a
    // comma, fails the match and the whole filter is split.
    static const QRegularExpression pattern(
        QStringLiteral("^(.*)\\(([a-zA-Z0-9_.*? +;#\\-\\[\\]@\\{\\}/!<>\\$%&=^~:\\|]*)\\)$"));
    QString patterns = strFilter;
    const QRegularExpressionMatch match = pattern.match(strFilter);
    if (match.hasMatch())
        patterns = match.captured(2);
    return patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString RectToString(QRectF rect)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(QString::number(rect.x(), 'g', 6), QString::number(rect.y(), 'g', 6),
             QString::number(rect.width(), 'g', 6), QString::number(rect.height(), 'g', 6));
}

QRectF StringToRect(const QString& strText)
{
    const QStringList parts = strText.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return QRectF(0, 0, 0, 0);
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).toDouble(&ok);
        if (!ok || !std::isfinite(v[i]))
            v[i] = 0.0;
    }
    return QRectF(v[0], v[1], v[2], v[3]);
}
