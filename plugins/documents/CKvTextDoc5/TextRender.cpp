/*
 * Turns a text property record into an ARGB picture. KvRenderTextDoc filters out what cannot be
 * drawn, scales the opacities and splits the text into lines. The horizontal layout draws each
 * line into its own image and stacks them; the vertical one draws rows lying on their side and
 * turns the finished page a quarter clockwise. Both pass shaped text through ShapePage, which
 * warps colour and alpha separately. FilledImage checks a size before allocating it, and a null
 * image stands for a picture that is empty or too large.
 */
#include "TextArt.h"
#include "TextDocState.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

int AlphaOnScale(int iAlpha, int iAlphaMax)
{
    // A zero scale means nothing is opaque; the text stays invisible rather
    // than dividing by zero.
    if (iAlphaMax == 0)
        return 0;
    // The product is formed in 64 bits so that a large alpha cannot overflow. An alpha of 50 on a
    // scale of 100 gives 12750 / 100 = 127.
    return std::clamp(int(qint64(iAlpha) * 255 / iAlphaMax), 0, 255);
}

QColor WithAlpha(const QColor& c, int iAlpha)
{
    // The alpha inside the stored colour is dropped; opacity comes from the record's separate
    // alpha fields.
    return QColor(c.red(), c.green(), c.blue(), iAlpha);
}

// Underline and letter spacing are left out, because the vertical layout places characters and
// draws its underline itself; RenderHorizontal adds both to the font.
QFont MakeFont(const KV_TextDoc& p)
{
    QFont font(p.strFaceName);
    // The limits let zero and negative sizes through, but Qt accepts only sizes above 0.
    font.setPointSize(qMax(1, p.iPointSize));
    font.setStyle(p.iStyle == 1 ? QFont::StyleItalic : (p.iStyle == 2 ? QFont::StyleOblique : QFont::StyleNormal));
    font.setWeight(QFont::Weight(KvTextWeightToFontWeight(p.iWeight)));
    return font;
}

// Shadow offset of a direction; false when the direction has no offset.
bool ShadowOffset(int iDirection, int d, int* pdx, int* pdy)
{
    // With y growing downwards: 1 up left, 2 down left, 3 up right, 4 down right, 5 right, 6 left,
    // 7 up, 8 down. The outputs are untouched on false, so callers set them to 0 first.
    static const int s_table[8][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    if (iDirection < 1 || iDirection > 8)
        return false;
    *pdx = s_table[iDirection - 1][0] * d;
    *pdy = s_table[iDirection - 1][1] * d;
    return true;
}

void PreparePainter(QPainter* pPainter)
{
    // Source mode replaces pixels instead of blending: half-transparent text on an opaque
    // background leaves the page half transparent there, and line images reach the page with their
    // alpha unchanged.
    pPainter->setCompositionMode(QPainter::CompositionMode_Source);
    pPainter->setRenderHint(QPainter::TextAntialiasing, true);
}

// The largest text picture: a side and a pixel count (about a whole 8x12
// page at 300 dpi) that rendering, shaping and turning handle in a few
// seconds at most; a text that would need more renders as nothing.
constexpr qint64 kMaxTextSide = 30000;
constexpr qint64 kMaxTextPixels = qint64(1) << 23;

bool TextImageFits(qint64 w, qint64 h)
{
    // The sides are checked before the product, which therefore cannot overflow. At the full width
    // of 30000 the pixel count allows a height of at most 279.
    return w > 0 && h > 0 && w <= kMaxTextSide && h <= kMaxTextSide && w * h <= kMaxTextPixels;
}

// Takes 64-bit sizes so that a caller's oversized page reaches the check without wrapping. Gives a
// null image when the size does not fit or the allocation fails.
QImage FilledImage(qint64 w, qint64 h, const QColor& fill)
{
    if (!TextImageFits(w, h))
        return QImage();
    QImage img(int(w), int(h), QImage::Format_ARGB32);
    if (img.isNull())
        return img;
    img.fill(fill);
    return img;
}

// Chooses the characters that stand upright in vertical text; the others lie on their side. The
// white corner brackets 0x300E and 0x300F are excepted from the first range, and the fullwidth
// comma 0xFF0C is added.
bool IsUpright(ushort u)
{
    if (u >= 0x0800 && u <= 0x9FA5)
        return u != 0x300E && u != 0x300F;
    if (u >= 0xAC00 && u <= 0xD7FF)
        return true;
    return u == 0xFF0C;
}

// The TextArt envelope over the page: colours warped with the background
// fill, alpha warped separately with a grey fill of the stored background
// alpha.
void ShapePage(QImage* pPage, const KV_TextDoc& p)
{
    if (pPage->isNull())
        return;
    TextArt art;
    int w = 0;
    int h = 0;
    // The warped size in w and h is not needed: DrawShape resamples to the size of its
    // destination, so the page keeps its dimensions.
    art.CreateShape(pPage, &w, &h, static_cast<unsigned long>(p.iArtType));
    // Alpha needs its own 8-bit image because DrawShape's column pass refills only the three
    // colour bytes of a 32-bit pixel, not the fourth.
    QImage alpha(pPage->size(), QImage::Format_Grayscale8);
    for (int y = 0; y < pPage->height(); ++y) {
        const QRgb* pIn = reinterpret_cast<const QRgb*>(pPage->constScanLine(y));
        uchar* pOut = alpha.scanLine(y);
        for (int x = 0; x < pPage->width(); ++x)
            pOut[x] = uchar(qAlpha(pIn[x]));
    }
    QColor fill = p.clrBackground;
    // Source and destination may be the same image, since DrawShape has read the whole source into
    // its buffer before it writes.
    art.DrawShape(pPage, pPage, &fill);

    TextArt artAlpha;
    artAlpha.CreateShape(&alpha, &w, &h, static_cast<unsigned long>(p.iArtType));
    const int g = std::clamp(p.iBackgroundAlpha, 0, 255);
    // For an 8-bit image DrawShape fills with the blue byte, so a grey carries the alpha value.
    QColor grey(g, g, g);
    artAlpha.DrawShape(&alpha, &alpha, &grey);

    for (int y = 0; y < pPage->height(); ++y) {
        QRgb* pPix = reinterpret_cast<QRgb*>(pPage->scanLine(y));
        const uchar* pA = alpha.constScanLine(y);
        for (int x = 0; x < pPage->width(); ++x)
            pPix[x] = qRgba(qRed(pPix[x]), qGreen(pPix[x]), qBlue(pPix[x]), pA[x]);
    }
}

QImage RenderHorizontal(const KV_TextDoc& p, const QStringList& lines, const QColor& textColor,
                        const QColor& shadowColor, const QColor& fill)
{
    QFont font = MakeFont(p);
    font.setUnderline(p.bUnderline != 0);
    font.setLetterSpacing(QFont::AbsoluteSpacing, p.iLetterSpacing);
    const QFontMetrics fm(font);
    const int H = fm.height();
    // Truncated to whole pixels: size 20 gives 1, while size 10 gives 0 and puts the shadow
    // exactly under the text.
    const int d = int(p.iPointSize * 0.075);
    int dx = 0;
    int dy = 0;
    const bool boShadow = p.iShadowDirection != 0 && ShadowOffset(p.iShadowDirection, d, &dx, &dy);

    QList<QImage> lineImages;
    int W = 0;
    for (const QString& line : lines) {
        qint64 w = fm.horizontalAdvance(line);
        // Slanted glyphs lean past their advance width, so half the point size is added as room.
        if (p.iStyle != 0)
            w += p.iPointSize / 2;
        // A line wider than any text picture leaves the whole text empty.
        if (w > kMaxTextSide)
            return QImage();
        // An empty line in the normal style has width 0 and gets a null image. It is still
        // appended, which keeps the indexes in step and leaves a blank row.
        QImage img = FilledImage(w, H, fill);
        if (!img.isNull()) {
            QPainter painter(&img);
            PreparePainter(&painter);
            painter.setFont(font);
            // The shadow goes first so that the text covers it.
            if (boShadow) {
                painter.setPen(shadowColor);
                painter.drawText(QRect(dx, dy, int(w), H), Qt::AlignLeft | Qt::AlignTop, line);
            }
            painter.setPen(textColor);
            painter.drawText(QRect(0, 0, int(w), H), Qt::AlignLeft | Qt::AlignTop, line);
        }
        // Drop the spacing after the last character.
        const qint64 cut = w - p.iLetterSpacing;
        // A width of 100 with spacing 5 is cut to 95. Negative spacing makes cut larger than the
        // image, and the minimum stops the copy at the image's edge.
        if (!img.isNull() && cut > 0 && cut != w)
            img = img.copy(0, 0, int(qMin<qint64>(cut, img.width())), H);
        else if (cut <= 0)
            img = QImage();
        W = qMax(W, img.isNull() ? 0 : img.width());
        lineImages.append(img);
    }
    const int n = int(lines.size());
    // The spacing counts only between lines: three lines of height 20 with spacing 5 give 70.
    // Strongly negative spacing can bring the height to 0 or less, which yields a null page.
    QImage page = FilledImage(W, qint64(H) * n + qint64(p.iLineSpacing) * (n - 1), fill);
    if (page.isNull())
        return page;
    {
        // The inner block ends this painter before the page is warped or replaced.
        QPainter painter(&page);
        PreparePainter(&painter);
        for (int i = 0; i < n; ++i) {
            const QImage& img = lineImages.at(i);
            if (img.isNull())
                continue;
            const int wi = img.width();
            // On a page 100 wide, a line of 60 starts at 0, 20 or 40 for left, centre or right.
            int x = 0;
            if (p.iAlignment == 1)
                x = (W - wi) / 2;
            else if (p.iAlignment == 2)
                x = W - wi;
            painter.drawImage(x, i * (H + p.iLineSpacing), img);
        }
    }
    // Shaping comes before the rotation, so the envelope follows the text's own axes.
    if (p.iArtType != 0)
        ShapePage(&page, p);
    if (p.dAngle != 0.0 && std::isfinite(p.dAngle)) {
        QTransform t;
        t.rotate(p.dAngle);
        // The rotated picture grows to its bounding box; the conversion restores ARGB32 in case
        // transformed returned another format.
        page = page.transformed(t, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    }
    return page;
}

// Lays each line out as a horizontal row, with upright characters turned a quarter
// counter-clockwise, and relies on the final turn to make the rows columns.
QImage RenderVertical(const KV_TextDoc& p, const QStringList& lines, const QColor& textColor,
                      const QColor& shadowColor, const QColor& fill)
{
    const QFont font = MakeFont(p);
    const QFontMetrics fm(font);
    const int H = fm.height();
    // drawText clips to its rectangle, so each character gets a cell of one and a half heights: 30
    // for a height of 20.
    const int P = int(H * 1.5);
    const int d = int(p.iPointSize * 0.075);
    const int n = int(lines.size());
    const int ls = p.iLetterSpacing;

    // Positions along each row.
    QList<QVector<int>> positions;
    QVector<int> lengths;
    int N = 0;
    for (const QString& line : lines) {
        QVector<int> pos(line.size());
        qint64 x = 0;
        for (int k = 0; k < line.size(); ++k) {
            const QChar c = line.at(k);
            if (IsUpright(c.unicode())) {
                pos[k] = int(x);
                // An upright character lies on its side here, so it takes up the font height along
                // the row instead of its width.
                x += H + ls;
            } else {
                const int wc = fm.horizontalAdvance(c);
                const int bc = fm.leftBearing(c);
                // A first glyph reaching left of its origin would be cut at the page edge. With
                // bearing -2, width 10 and spacing 1 it starts at 2 and the next one at 13.
                if (k == 0 && bc < 0) {
                    pos[k] = -bc;
                    x = qint64(wc) + ls - bc;
                } else {
                    pos[k] = int(x);
                    x += qint64(wc) + ls;
                }
            }
        }
        // A row longer than any text picture leaves the whole text empty.
        if (x > kMaxTextSide || x < -kMaxTextSide)
            return QImage();
        // Removes the spacing after the last character; strongly negative spacing cannot push the
        // length below 0.
        const int len = line.isEmpty() ? 0 : int(qMax<qint64>(0, x - ls));
        positions.append(pos);
        lengths.append(len);
        N = qMax(N, len);
    }
    QVector<int> shift(n, 0);
    for (int i = 0; i < n; ++i) {
        if (p.iAlignment == 1)
            shift[i] = (N - lengths[i]) / 2;
        else if (p.iAlignment == 2)
            shift[i] = N - lengths[i];
    }
    // Widened only after the shifts are worked out, so the extra room for slanted glyphs lies at
    // the end of the rows and does not move the alignment.
    if (p.iStyle != 0)
        N += p.iPointSize / 2;

    QImage page = FilledImage(N, qint64(H) * n + qint64(p.iLineSpacing) * (n - 1), fill);
    if (page.isNull())
        return page;
    {
        QPainter painter(&page);
        PreparePainter(&painter);
        painter.setFont(font);
        auto drawAll = [&](const QColor& color, int ox, int oy) {
            painter.setPen(color);
            for (int i = 0; i < n; ++i) {
                const QString& line = lines.at(i);
                const int yi = i * (H + p.iLineSpacing);
                for (int k = 0; k < line.size(); ++k) {
                    const QChar c = line.at(k);
                    const int pk = positions[i][k] + shift[i] + ox;
                    if (IsUpright(c.unicode())) {
                        painter.save();
                        // The origin moves to the row's lower edge and the axes turn, so the
                        // glyph's top faces left; the clockwise turn of the page sets it upright.
                        painter.translate(pk, yi + H + oy);
                        painter.rotate(-90.0);
                        painter.drawText(QRect(0, 0, P, P), Qt::AlignLeft | Qt::AlignTop, QString(c));
                        painter.restore();
                    } else {
                        painter.drawText(QRect(pk, yi + oy, P, P), Qt::AlignLeft | Qt::AlignTop, QString(c));
                    }
                }
            }
        };
        // Direction 5 with d = 3 gives (3, 0), drawn at (0, -3): up on the lying page is right
        // after the turn. A direction outside 1 to 8 keeps the offset at 0.
        if (p.iShadowDirection != 0) {
            int dx = 0;
            int dy = 0;
            ShadowOffset(p.iShadowDirection, d, &dx, &dy);
            // The offset turned a quarter counter-clockwise, so that it
            // points the right way after the final turn.
            drawAll(shadowColor, dy, -dx);
        }
        drawAll(textColor, 0, 0);
        if (p.bUnderline) {
            // Light and normal weights get the thinner line: 3 against 4 at size 60. A width of 0,
            // as at size 10, is Qt's one-pixel cosmetic pen.
            const int iPenWidth = (p.iWeight == 25 || p.iWeight == 50) ? p.iPointSize / 17 : p.iPointSize / 15;
            QPen pen(textColor);
            pen.setWidth(iPenWidth);
            painter.setPen(pen);
            for (int i = 0; i < n; ++i) {
                if (lengths[i] == 0)
                    continue;
                const int u = i * (H + p.iLineSpacing) + H - fm.descent();
                painter.drawLine(shift[i], u, shift[i] + lengths[i], u);
            }
        }
    }
    // A quarter turn clockwise, pixel for pixel.
    QImage turned(page.height(), page.width(), QImage::Format_ARGB32);
    if (turned.isNull())
        return turned;
    const int wP = page.width();
    const int hP = page.height();
    // Row y becomes column hP - 1 - y, so the first line of the text ends up as the rightmost
    // column.
    for (int y = 0; y < hP; ++y) {
        const QRgb* pIn = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < wP; ++x)
            reinterpret_cast<QRgb*>(turned.scanLine(x))[hP - 1 - y] = pIn[x];
    }
    // Shaped after the turn, so the envelope applies to the columns as they are seen. dAngle has
    // no effect in this layout.
    if (p.iArtType != 0)
        ShapePage(&turned, p);
    return turned;
}

} // namespace

bool KvTextDocWithinLimits(const KV_TextDoc& p)
{
    // Both signs are allowed up to the limit, the limit included; an infinite or NaN angle is
    // refused.
    auto within = [](int v, int iLimit) { return v >= -iLimit && v <= iLimit; };
    return within(p.iPointSize, KV_TEXT_MAX_POINT_SIZE) && within(p.iLetterSpacing, KV_TEXT_MAX_SPACING) &&
           within(p.iLineSpacing, KV_TEXT_MAX_SPACING) && std::isfinite(p.dAngle);
}

int KvTextWeightToFontWeight(int iWeight)
{
    switch (iWeight) {
    case KV_TEXT_WEIGHT_LIGHT:
        return QFont::Light;
    case KV_TEXT_WEIGHT_DEMIBOLD:
        return QFont::DemiBold;
    case KV_TEXT_WEIGHT_BOLD:
        return QFont::Bold;
    case KV_TEXT_WEIGHT_BLACK:
        return QFont::Black;
    default:
        return QFont::Normal;
    }
}

QImage KvRenderTextDoc(const KV_TextDoc& p)
{
    // Glyphs are rasterised at the point size: beyond the largest size a
    // text can have, or with spacings beyond theirs, nothing is rendered.
    if (p.strText.isEmpty() || !KvTextDocWithinLimits(p))
        return QImage();
    // Text and shadow share one opacity, the background has its own.
    const int At = AlphaOnScale(p.iTextAlpha, p.iAlphaMax);
    const int Ab = AlphaOnScale(p.iBackgroundAlpha, p.iAlphaMax);
    const QColor textColor = WithAlpha(p.clrText, At);
    const QColor shadowColor = WithAlpha(p.clrShadow, At);
    const QColor fill = WithAlpha(p.clrBackground, Ab);
    // Empty parts are kept: "a\n\nb" gives three lines, and the middle one takes up a blank row.
    const QStringList lines = p.strText.split(QLatin1Char('\n'));
    if (p.bVertical)
        return RenderVertical(p, lines, textColor, shadowColor, fill);
    return RenderHorizontal(p, lines, textColor, shadowColor, fill);
}
