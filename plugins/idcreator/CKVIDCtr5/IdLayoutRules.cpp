#include "IdLayoutRules.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace idlayout {

namespace {

bool IsBlank(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

int ClampToInt(double d)
{
    if (!(d == d)) // NaN
        return 0;
    if (d > kMaxTenths)
        return kMaxTenths;
    if (d < -kMaxTenths)
        return -kMaxTenths;
    return static_cast<int>(std::trunc(d));
}

// Leading blanks and one sign, as the C library's readers take them.
int SkipBlanksAndSign(const QString& strText, bool* pboNegative)
{
    const int n = strText.size();
    int i = 0;
    while (i < n && IsBlank(strText[i]))
        ++i;
    *pboNegative = false;
    if (i < n && (strText[i] == QLatin1Char('+') || strText[i] == QLatin1Char('-'))) {
        *pboNegative = strText[i] == QLatin1Char('-');
        ++i;
    }
    return i;
}

struct PaperRow
{
    const char* pszLabel;
    int iPixelWidth, iPixelHeight;
    int iWidth, iHeight;
};

const PaperRow kPapers[] = {
    {"4 x 6", 1844, 1240, 1524, 1016},   {"5 x 7", 2140, 1548, 1778, 1270}, {"6 x 8", 2434, 1844, 2032, 1524},
    {"6 x 9", 2740, 1844, 2286, 1524},   {"3.5 x 5", 1548, 1088, 1270, 889},
};

} // namespace

double ReadNumber(const QString& strText)
{
    const int n = strText.size();
    bool boNegative = false;
    int i = SkipBlanksAndSign(strText, &boNegative);
    std::string digits;
    int iMantissaDigits = 0;
    while (i < n && IsDigit(strText[i])) {
        digits += char(strText[i].unicode());
        ++i;
        ++iMantissaDigits;
    }
    if (i < n && strText[i] == QLatin1Char('.')) {
        ++i;
        std::string fraction;
        while (i < n && IsDigit(strText[i])) {
            fraction += char(strText[i].unicode());
            ++i;
            ++iMantissaDigits;
        }
        if (!fraction.empty())
            digits += "." + fraction;
    }
    if (iMantissaDigits == 0)
        return 0.0;
    if (digits.empty() || digits[0] == '.')
        digits.insert(digits.begin(), '0');
    // An exponent counts only with at least one digit.
    if (i < n && (strText[i] == QLatin1Char('e') || strText[i] == QLatin1Char('E'))) {
        int j = i + 1;
        std::string exponent = "e";
        if (j < n && (strText[j] == QLatin1Char('+') || strText[j] == QLatin1Char('-'))) {
            exponent += char(strText[j].unicode());
            ++j;
        }
        bool boDigit = false;
        while (j < n && IsDigit(strText[j]) && exponent.size() < 8) {
            exponent += char(strText[j].unicode());
            ++j;
            boDigit = true;
        }
        if (boDigit)
            digits += exponent;
    }
    double d = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), d);
    if (result.ec == std::errc::result_out_of_range)
        d = HUGE_VAL;
    return boNegative ? -d : d;
}

int ReadInteger(const QString& strText)
{
    const int n = strText.size();
    bool boNegative = false;
    int i = SkipBlanksAndSign(strText, &boNegative);
    int64_t v = 0;
    while (i < n && IsDigit(strText[i])) {
        if (v < INT64_C(1) << 40)
            v = v * 10 + (strText[i].unicode() - '0');
        ++i;
    }
    if (boNegative)
        v = -v;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(v);
}

int ToTenths(const QString& strText, int iUnit, int iUnchanged)
{
    const double d = ReadNumber(strText);
    if (iUnit == kUnitMillimetre)
        return ClampToInt(d * 10.0);
    if (iUnit == kUnitInch)
        return ClampToInt(d * 254.0);
    return iUnchanged;
}

bool CheckNumberText(const QString& strText, int iUnit)
{
    if (strText.isEmpty())
        return true;
    if (strText[0] == QLatin1Char('.'))
        return false;
    if (strText[0] == QLatin1Char('0') && strText.size() > 1 && IsDigit(strText[1]))
        return false;
    const int iMaxDecimals = iUnit == kUnitInch ? 2 : 1;
    bool boPoint = false;
    int iDecimals = 0;
    for (QChar c : strText) {
        if (c == QLatin1Char('.')) {
            if (boPoint)
                return false;
            boPoint = true;
        } else if (IsDigit(c)) {
            if (boPoint && ++iDecimals > iMaxDecimals)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool CheckIntegerText(const QString& strText)
{
    if (strText.isEmpty())
        return true;
    for (QChar c : strText)
        if (!IsDigit(c))
            return false;
    return !(strText[0] == QLatin1Char('0') && strText.size() > 1);
}

bool SetUpPaper(unsigned char bPrinterType, unsigned char bPaperSize, bool boUsePrintArea, bool boPortrait,
                Paper* pPaper)
{
    if (!pPaper || bPrinterType != 1)
        return false;
    pPaper->iResolution = 300;
    if (bPaperSize < 1 || bPaperSize > 5)
        return false;
    const PaperRow& row = kPapers[bPaperSize - 1];
    pPaper->strLabel = QString::fromLatin1(row.pszLabel);
    pPaper->iPixelWidth = row.iPixelWidth;
    pPaper->iPixelHeight = row.iPixelHeight;
    const double dImageWidth = double(row.iPixelWidth) / pPaper->iResolution * 254.0;
    const double dImageHeight = double(row.iPixelHeight) / pPaper->iResolution * 254.0;
    if (boUsePrintArea) {
        pPaper->iWidth = static_cast<int>(std::trunc(dImageWidth));
        pPaper->iHeight = static_cast<int>(std::trunc(dImageHeight));
    } else {
        pPaper->iWidth = row.iWidth;
        pPaper->iHeight = row.iHeight;
    }
    if (boPortrait)
        std::swap(pPaper->iWidth, pPaper->iHeight);
    pPaper->iMarginX = static_cast<int>(std::trunc((dImageWidth - pPaper->iWidth) * 0.5));
    pPaper->iMarginY = static_cast<int>(std::trunc((dImageHeight - pPaper->iHeight) * 0.5));
    pPaper->iPreviewHeight = 340;
    const double dScale = pPaper->iHeight / 340.0;
    pPaper->fScale = static_cast<float>(dScale);
    pPaper->iPreviewWidth = static_cast<int>(std::trunc(pPaper->iWidth / dScale));
    return true;
}

int CentreStart(int n, int A, int O, int L, int B, int S, int I)
{
    const int64_t c = (n & 1) ? int64_t(O) + A / 2 - L / 2 : int64_t(O) + A / 2 + B;
    int64_t start = c - int64_t(n / 2) * S + int64_t(1 - n) * (I / 2);
    if (n > 0) {
        const int64_t end = start - B + int64_t(n) * S + int64_t(n - 1) * I;
        const int64_t areaEnd = int64_t(O) + A;
        if (end > areaEnd)
            start -= end - areaEnd;
    }
    if (start > INT32_MAX)
        return INT32_MAX;
    if (start < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(start);
}

static int FitAlong(int64_t iArea, int64_t iOuter, int64_t iInterval)
{
    int64_t q = iArea / iOuter;
    while (q > 1 && q * iOuter + (q - 1) * iInterval > iArea)
        --q;
    return static_cast<int>(q);
}

bool Capacity(int iAreaWidth, int iAreaHeight, int iOuterWidth, int iOuterHeight, int iInterval, int* piColumns,
              int* piRows)
{
    if (iOuterWidth > iAreaWidth || iOuterHeight > iAreaHeight)
        return false;
    if (iOuterWidth <= 0 || iOuterHeight <= 0)
        return true;
    *piColumns = FitAlong(iAreaWidth, iOuterWidth, iInterval);
    *piRows = FitAlong(iAreaHeight, iOuterHeight, iInterval);
    return true;
}

QStringList Arrangements(int n)
{
    QStringList items;
    for (int d = 1; d <= n && d <= 12; ++d)
        if (n % d == 0)
            items << QString::asprintf("%d x %d", d, n / d);
    return items;
}

void ParseArrangement(const QString& strText, int* piGroups, int* piPerGroup)
{
    const int iX = strText.indexOf(QLatin1Char('x'));
    if (iX < 0) {
        *piGroups = *piPerGroup = ReadInteger(strText);
        return;
    }
    *piGroups = ReadInteger(strText.left(iX));
    *piPerGroup = ReadInteger(strText.mid(iX + 1));
}

char NextGroupLetter(char c) { return c == 'Z' ? 'a' : char(c + 1); }
char PreviousGroupLetter(char c) { return c == 'a' ? 'Z' : char(c - 1); }

static bool DividesEvenly(int a, int b) // a % b == 0, a remainder by 0 is non-zero
{
    return b != 0 && a % b == 0;
}

Order PlacementOrder(int G, int R, int C)
{
    if (DividesEvenly(G, R) || DividesEvenly(R, G))
        return Order::Columns;
    if (DividesEvenly(C, G) || DividesEvenly(G, C))
        return Order::Rows;
    return Order::Columns;
}

WalkEnd WalkPhotos(const WalkSize& s, int I, int iRight, int iBottom, bool bBounded, QVector<PlacedPhoto>* pPlaced)
{
    const int64_t W = s.iWidth, H = s.iHeight, B = s.iBorder;
    int64_t x = s.iLeft, y = s.iTop;
    if (PlacementOrder(s.iGroupSize, s.iRows, s.iColumns) == Order::Columns) {
        for (int k = 0; k < s.iCount; ++k) {
            if (bBounded && y + H + B > iBottom) {
                x += I + W + 2 * B;
                y = s.iTop;
            }
            if (bBounded && x + W + B > iRight)
                return WalkEnd::RightBound;
            if (pPlaced)
                pPlaced->push_back({int(x), int(y)});
            y += I + 2 * B + H;
        }
        return WalkEnd::Complete;
    }
    int c = 0;
    for (int k = 0; k < s.iCount; ++k) {
        if (bBounded && (x + B + W > iRight || (c != 0 && DividesEvenly(c, s.iColumns)))) {
            y += I + H + 2 * B;
            x = s.iLeft;
            c = 0;
        }
        if (bBounded && y + H + B > iBottom)
            return WalkEnd::BottomBound;
        if (pPlaced)
            pPlaced->push_back({int(x), int(y)});
        x += I + 2 * B + W;
        ++c;
    }
    return WalkEnd::Complete;
}

bool WalkBounds(int iSize, int iLayoutType, int iID1AreaWidth, int iID1AreaHeight, int iID2AreaWidth,
                int iID2AreaHeight, int* piRight, int* piBottom)
{
    if (iSize == 1) {
        *piRight = iID1AreaWidth;
        *piBottom = iID1AreaHeight;
        return true;
    }
    if (iLayoutType == 0) {
        *piRight = iID1AreaWidth + iID2AreaWidth;
        *piBottom = iID2AreaHeight;
        return true;
    }
    if (iLayoutType == 1) {
        *piRight = iID2AreaWidth;
        *piBottom = iID1AreaHeight + iID2AreaHeight;
        return true;
    }
    return false;
}

} // namespace idlayout
