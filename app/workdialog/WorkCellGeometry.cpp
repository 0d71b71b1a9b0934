/*
 * Looks up print-size classes and does the integer layout arithmetic of the cells. The functions
 * keep no state; WorkSizeClass accepts whatever FirstSizeClassOfCode returns, its -1 included.
 */
#include "WorkCellGeometry.h"

#include <algorithm>

namespace {

const WorkSizeClassInfo kClasses[8] = {
    {"s4x6", QColor(45, 177, 249), QSize(1844, 1240)},
    {"s5x7", QColor(0, 255, 0), QSize(2140, 1548)},
    {"s6x8", QColor(10, 248, 236), QSize(2434, 1844)},
    {"s6x9", QColor(248, 10, 194), QSize(2740, 1844)},
    {"s8x10", QColor(248, 10, 194), QSize(3036, 2464)},
    {"s8x12", QColor(248, 10, 194), QSize(3636, 2464)},
    {"s6xN", QColor(45, 177, 249), QSize()},
    {"s4x6", QColor(45, 177, 249), QSize()}, // none checked
};

} // namespace

const WorkSizeClassInfo& WorkSizeClass(int iClass)
{
    // Row 7 catches -1 and anything above 6, so the index never leaves the table.
    return kClasses[iClass >= 0 && iClass < 7 ? iClass : 7];
}

int FirstSizeClassOfCode(int iCode)
{
    if (iCode >= 1 && iCode <= 4)
        return iCode - 1;
    if (iCode >= 14 && iCode <= 23)
        return 6;
    return -1;
}

QString SixByNRadioText(int iCode)
{
    // Indexed by the code minus 14, so the order is fixed: code 16 gives 6x28.
    static const char* const texts[] = {"6x6", "6x12", "6x28", "6xN", "6x18", "6x24", "6x26", "6x30", "6x36", "6x5"};
    if (iCode >= 14 && iCode <= 23)
        return QString::fromLatin1(texts[iCode - 14]);
    return QStringLiteral("6xN");
}

QRect FitIntoArea(int aw, int ah, int pw, int ph)
{
    if (aw <= 0 || ah <= 0 || pw <= 0 || ph <= 0)
        return QRect();
    // The aspect ratios are compared by cross-multiplying in 64 bits, without rounding: area 300 x
    // 200 and picture 100 x 100 give 30000 > 20000, so full height, width 200, x 50.
    const qint64 lhs = qint64(aw) * ph;
    const qint64 rhs = qint64(pw) * ah;
    if (lhs > rhs) {
        const int fw = int(qint64(pw) * ah / ph);
        return QRect((aw - fw) / 2, 0, fw, ah);
    }
    const int fh = int(qint64(aw) * ph / pw);
    return QRect(0, (ah - fh) / 2, aw, fh);
}

QString CellCaptionName(const QString& strPath)
{
    QString strName = strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (strName.size() > 18)
        strName = strName.left(18) + QStringLiteral("...");
    return strName;
}

int ClampIntoWidth(int x, int iWidth, int W)
{
    // The outer max wins when the button is wider than W: x becomes 0.
    return std::max(0, std::min(x, W - iWidth));
}
