#include "LayoutDlg.h"

#include "IdLayoutRules.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include <algorithm>

class Ui_LayoutDlg
{
public:
    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QString::fromUtf8("LayoutDlg"));
        dialog->resize(400, 300);
        retranslateUi(dialog);
        QMetaObject::connectSlotsByName(dialog);
    }
    void retranslateUi(QDialog* dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("LayoutDlg", "Dialog", nullptr));
    }
};

LayoutDlg::LayoutDlg(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui_LayoutDlg)
{
    setWindowFlags(Qt::SubWindow);
    m_pUi->setupUi(this);
}

LayoutDlg::~LayoutDlg() { delete m_pUi; }

void LayoutDlg::changeEvent(QEvent* pEvent)
{
    QDialog::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange)
        m_pUi->retranslateUi(this);
}

namespace {

int LetterFontSize(int w, int h)
{
    if (w <= 32 || h <= 32)
        return 10;
    if (w > 65 && h > 65)
        return 40;
    return 20;
}

} // namespace

void LayoutDlg::KeepLabelsFor(int iDpiX, int iDpiY, qreal dRatio)
{
    const int iDpi = iDpiX * 1000003 + iDpiY * 31 + qRound(dRatio * 100);
    if (iDpi != m_iLabelsDpi) {
        m_labels.clear();
        m_iLabelsDpi = iDpi;
    }
}

const LayoutDlg::KeptLabel& LayoutDlg::Label(char cLetter, int iFontSize, bool bTall, const QSize& box, int iDpiX,
                                             int iDpiY, qreal dRatio)
{
    const int iKey = (static_cast<unsigned char>(cLetter) << 16) | (iFontSize << 1) | (bTall ? 1 : 0);
    auto it = m_labels.find(iKey);
    if (it != m_labels.end())
        return *it;
    // Drawn at the widget's resolution, so a point size gives the same
    // pixels as when drawn on the widget itself.
    QImage image(box * dRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dRatio);
    image.setDotsPerMeterX(qRound(iDpiX / 0.0254));
    image.setDotsPerMeterY(qRound(iDpiY / 0.0254));
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setPen(QPen(QColor(255, 255, 255, 255)));
        // What the widget's own painter would take from the widget's font.
        painter.setFont(QFont(QStringLiteral("Tahoma"), iFontSize, QFont::Bold, false).resolve(font()));
        painter.drawText(QRect(QPoint(0, 0), box), Qt::AlignHCenter | Qt::AlignVCenter, QString(QLatin1Char(cLetter)));
    }
    KeptLabel label;
    label.image = image;
    // At one image pixel per widget pixel only the letter's own pixels are
    // kept: a fully transparent pixel leaves the photo under it as it is,
    // so the box's empty margin need not be blended at every photo.
    if (dRatio == 1.0) {
        int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (row[x] != 0) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
            }
        }
        if (x1 < 0) {
            label.image = QImage();
        } else {
            label.image = image.copy(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
            label.offset = QPoint(x0, y0);
        }
    }
    return *m_labels.insert(iKey, label);
}

LayoutDlg::FieldValues LayoutDlg::Fields() const
{
    return {m_iLayoutType,     m_boNeedCutLine ? 1 : 0, m_iPreviewWidth,   m_iPreviewHeight,  m_iIDInterval,
            m_iID1AreaWidth,   m_iID1AreaHeight,        m_iID1MaxCount,    m_iID1GroupCount,  m_iID1GroupSize,
            m_iID1Columns,     m_iID1Rows,              m_iID1Width,       m_iID1Height,      m_iID1WhiteBorder,
            m_iID1Left,        m_iID1Top,               m_iID2AreaWidth,   m_iID2AreaHeight,  m_iID2MaxCount,
            m_iID2GroupCount,  m_iID2GroupSize,         m_iID2Columns,     m_iID2Rows,        m_iID2Width,
            m_iID2Height,      m_iID2WhiteBorder,       m_iID2Left,        m_iID2Top};
}

void LayoutDlg::paintEvent(QPaintEvent*)
{
    m_painted = Fields();
    m_boPainted = true;
    m_drawn.clear();
    QPainter painter(this);
    const QPen whitePen(QColor(255, 255, 255, 255));
    const QPen redPen(QColor(255, 0, 0, 255));
    painter.setPen(whitePen);
    const QColor white(255, 255, 255), black(0, 0, 0), grey(220, 220, 220);
    const int iDpiX = logicalDpiX(), iDpiY = logicalDpiY();
    const qreal dRatio = devicePixelRatioF();
    KeepLabelsFor(iDpiX, iDpiY, dRatio);

    char cLetter = 'A';
    for (int iSize = 1; iSize <= 2; ++iSize) {
        const bool bOne = iSize == 1;
        const idlayout::WalkSize s = idlayout::LayoutSize(*this, iSize);
        if (s.iWidth < 22 || s.iHeight < 22 || s.iCount < 1) {
            if (bOne)
                cLetter = 'A';
            continue;
        }
        int iRight = 0, iBottom = 0;
        const bool bBounded = idlayout::WalkBounds(iSize, m_iLayoutType, m_iID1AreaWidth, m_iID1AreaHeight,
                                                   m_iID2AreaWidth, m_iID2AreaHeight, &iRight, &iBottom);
        QVector<idlayout::PlacedPhoto> placed;
        const idlayout::WalkEnd end = idlayout::WalkPhotos(s, m_iIDInterval, iRight, iBottom, bBounded, &placed);

        const int W = s.iWidth, H = s.iHeight, B = s.iBorder;
        const int iFontSize = LetterFontSize(W, H);
        int iCount = 0;
        for (const idlayout::PlacedPhoto& p : placed) {
            const int x = p.x, y = p.y;
            if (B != 0) {
                painter.setPen(whitePen);
                painter.fillRect(QRect(x - B, y - B, W + 2 * B, H + 2 * B), grey);
            }
            // The one-pixel white outline of (x, y, W, H) covers the columns
            // x and x + W and the rows y and y + H: filled as a whole, then
            // its inside black.
            painter.setPen(whitePen);
            painter.fillRect(QRect(x, y, W + 1, H + 1), white);
            painter.fillRect(QRect(x + 1, y + 1, W - 1, H - 1), black);
            if (m_boNeedCutLine) {
                painter.setPen(redPen);
                const int l = x - B, t = y - B, r = x + W + B, b = y + H + B;
                painter.drawLine(l - 5, t, l + 5, t);
                painter.drawLine(l, t - 5, l, t + 5);
                painter.drawLine(r - 5, t, r + 5, t);
                painter.drawLine(r, t - 5, r, t + 5);
                painter.drawLine(l, b - 5, l, b + 5);
                painter.drawLine(l - 5, b, l + 5, b);
                painter.drawLine(r, b - 5, r, b + 5);
                painter.drawLine(r - 5, b, r + 5, b);
            }
            // The letter, white, centred in its box.
            const bool bTall = W > 65 && H > 65;
            const QRect textRect(x + W / 2 - 25, bTall ? y + H / 2 - 30 : y + H / 2 - 10, 51, bTall ? 53 : 21);
            const KeptLabel& label = Label(cLetter, iFontSize, bTall, textRect.size(), iDpiX, iDpiY, dRatio);
            if (!label.image.isNull())
                painter.drawImage(textRect.topLeft() + label.offset, label.image);
            m_drawn.push_back({iSize, x, y, cLetter, iFontSize});
            ++iCount;
            if (idlayout::CompletesGroup(iCount, s.iGroupSize))
                cLetter = idlayout::NextGroupLetter(cLetter);
        }
        if (end == idlayout::WalkEnd::BottomBound)
            break; // a row past the bottom ends the whole paint
    }
}
