#ifndef KV_IDLAYOUT_RULES_H
#define KV_IDLAYOUT_RULES_H

// The pure rules of the ID-photo layout creator: reading typed numbers,
// lengths in tenths of a millimetre, the paper table, centring, capacity,
// the group arrangements and the one walk over the photo positions that the
// preview, the group recount and the save share. No widgets here.

#include <QString>
#include <QStringList>
#include <QVector>

namespace idlayout {

// Unit systems (never mixed): the dialog's own unit, the scene's length
// units, the view's ruler units.
enum DialogUnit { kUnitMillimetre = 0, kUnitInch = 1 };
enum SceneUnit { kScenePixel = 0, kSceneInch = 1, kSceneCentimetre = 2 };
enum RulerUnit { kRulerMillimetre = 0, kRulerInch = 1, kRulerPixel = 2 };

// The largest length held: one kilometre in tenths of a millimetre. A larger
// typed length is held here, where it fits no area.
constexpr int kMaxTenths = 10000000;

// The longest leading decimal number of the text (optional blanks and sign,
// digits, a point, digits, an exponent), always with the point as the decimal
// separator whatever the locale; 0 when there is none.
double ReadNumber(const QString& strText);
// The leading integer as atoi reads it (blanks, sign, digits), clamped to int.
int ReadInteger(const QString& strText);
// The text as a length in tenths of a millimetre in the unit: the product in
// double precision, truncated toward zero and held within +-kMaxTenths.
// Another unit gives iUnchanged.
int ToTenths(const QString& strText, int iUnit, int iUnchanged);

bool CheckNumberText(const QString& strText, int iUnit);
bool CheckIntegerText(const QString& strText);

// The paper set-up of one record.
struct Paper
{
    int iResolution = 0;
    int iPixelWidth = 0, iPixelHeight = 0;
    int iWidth = 0, iHeight = 0;
    int iMarginX = 0, iMarginY = 0;
    float fScale = 0.0f;
    int iPreviewWidth = 0, iPreviewHeight = 0;
    QString strLabel;
};
// false for a printer type other than 1 or a paper code outside 1 to 5.
bool SetUpPaper(unsigned char bPrinterType, unsigned char bPaperSize, bool boUsePrintArea, bool boPortrait,
                Paper* pPaper);

// First photo's edge along one axis: the block of n outer lengths S with
// the interval I centred in the area [O, O + A), moved back when the
// truncated halves would end it past the area.
int CentreStart(int n, int A, int O, int L, int B, int S, int I);

// Columns and rows of outer size (w, h) with the interval in the area;
// false when one photo does not fit.
bool Capacity(int iAreaWidth, int iAreaHeight, int iOuterWidth, int iOuterHeight, int iInterval, int* piColumns,
              int* piRows);

// "d x n/d" for every divisor d of n up to 12.
QStringList Arrangements(int n);
// The two numbers of an "a x b" text as atoi reads them.
void ParseArrangement(const QString& strText, int* piGroups, int* piPerGroup);

// Letters of the groups: 'A' to 'Z', then 'a' on.
char NextGroupLetter(char c);
char PreviousGroupLetter(char c);

enum class Order { Columns, Rows };
// Column by column when G % R or R % G is 0, else row by row when C % G or
// G % C is 0, else column by column; a remainder by 0 counts as non-zero.
Order PlacementOrder(int iGroupSize, int iRows, int iColumns);

// One size of the layout as the walk sees it, in any length unit.
struct WalkSize
{
    int iLeft = 0, iTop = 0;
    int iWidth = 0, iHeight = 0, iBorder = 0;
    int iCount = 0, iRows = 0, iColumns = 0, iGroupSize = 0;
};

// Size 1 or 2 of a layout held under the layout's member names (the
// dialog's, in tenths, or the preview's, in pixels).
template <class Layout>
WalkSize LayoutSize(const Layout& o, int iSize)
{
    const bool bOne = iSize == 1;
    WalkSize s;
    s.iLeft = bOne ? o.m_iID1Left : o.m_iID2Left;
    s.iTop = bOne ? o.m_iID1Top : o.m_iID2Top;
    s.iWidth = bOne ? o.m_iID1Width : o.m_iID2Width;
    s.iHeight = bOne ? o.m_iID1Height : o.m_iID2Height;
    s.iBorder = bOne ? o.m_iID1WhiteBorder : o.m_iID2WhiteBorder;
    s.iCount = bOne ? o.m_iID1MaxCount : o.m_iID2MaxCount;
    s.iRows = bOne ? o.m_iID1Rows : o.m_iID2Rows;
    s.iColumns = bOne ? o.m_iID1Columns : o.m_iID2Columns;
    s.iGroupSize = bOne ? o.m_iID1GroupSize : o.m_iID2GroupSize;
    return s;
}

struct PlacedPhoto
{
    int x = 0, y = 0;
};

enum class WalkEnd { Complete, RightBound, BottomBound };

// Places the photos of one size from its first position, in its order,
// within the bounds (bBounded false: one column or one row, no bound tests).
// In column order a photo past the right bound ends the walk with
// RightBound; in row order a row past the bottom bound with BottomBound.
WalkEnd WalkPhotos(const WalkSize& size, int iInterval, int iRightBound, int iBottomBound, bool bBounded,
                   QVector<PlacedPhoto>* pPlaced);

// The bounds of a size (1 or 2) by the layout type; false for size 2 of a
// layout type other than 0 and 1 (unbounded).
bool WalkBounds(int iSize, int iLayoutType, int iID1AreaWidth, int iID1AreaHeight, int iID2AreaWidth,
                int iID2AreaHeight, int* piRight, int* piBottom);

// Counting photo k (from 1) completes a group.
inline bool CompletesGroup(int k, int iGroupSize)
{
    return iGroupSize == 1 || (iGroupSize > 0 && k % iGroupSize == 0);
}

} // namespace idlayout

#endif
