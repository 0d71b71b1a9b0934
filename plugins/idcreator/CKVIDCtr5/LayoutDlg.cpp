#include "LayoutDlg.h"

#include "IdLayoutRules.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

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

const QImage& LayoutDlg::Label(char cLetter, int iFontSize, bool bTall, const QSize& box)
{
    // Drawn at the widget's resolution, so a point size gives the same
    // pixels as when drawn on the widget itself.
    const int iDpiX = logicalDpiX(), iDpiY = logicalDpiY();
    const qreal dRatio = devicePixelRatioF();
    const int iDpi = iDpiX * 1000003 + iDpiY * 31 + qRound(dRatio * 100);
    if (iDpi != m_iLabelsDpi) {
        m_labels.clear();
        m_iLabelsDpi = iDpi;
    }
    const int iKey = (static_cast<unsigned char>(cLetter) << 16) | (iFontSize << 1) | (bTall ? 1 : 0);
    auto it = m_labels.find(iKey);
    if (it != m_labels.end())
        return *it;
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
    return *m_labels.insert(iKey, image);
}

void LayoutDlg::paintEvent(QPaintEvent*)
{
    m_drawn.clear();
    QPainter painter(this);
    const QPen whitePen(QColor(255, 255, 255, 255));
    const QPen redPen(QColor(255, 0, 0, 255));
    painter.setPen(whitePen);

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
                painter.fillRect(QRect(x - B, y - B, W + 2 * B, H + 2 * B), QColor(220, 220, 220));
            }
            painter.setPen(whitePen);
            painter.drawRect(QRect(x, y, W, H));
            painter.fillRect(QRect(x + 1, y + 1, W - 1, H - 1), QColor(0, 0, 0));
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
            painter.drawImage(textRect.topLeft(), Label(cLetter, iFontSize, bTall, textRect.size()));
            m_drawn.push_back({iSize, x, y, cLetter, iFontSize});
            ++iCount;
            if (idlayout::CompletesGroup(iCount, s.iGroupSize))
                cLetter = idlayout::NextGroupLetter(cLetter);
        }
        if (end == idlayout::WalkEnd::BottomBound)
            break; // a row past the bottom ends the whole paint
    }
}
