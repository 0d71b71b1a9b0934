#ifndef CITEM_PAINTER_H
#define CITEM_PAINTER_H

// Draws one thumbnail cell of the pool: the picture fitted into the cell,
// the selection frame, the crop frame with its shaded margins, the item
// number, the copies, the file name and the marks. The small geometry and
// name functions below are the painter's rules without pixels.

#include <QCache>
#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
class CKvListItem5;

namespace poolpaint {

// Height of the picture area of a cell h pixels high in a picture-area mode.
int PictureAreaHeight(int iMode, int h);
// Where a pw x ph picture is drawn in a cell w wide with a picture area a high.
QRect FitPicture(int w, int a, int pw, int ph);
// The crop frame of a crop cw x ch (turned like the picture) inside the
// picture rectangle; *pboFullHeight tells whether it spans P's whole height.
QRect CropFrame(const QRect& P, int cw, int ch, bool* pboFullHeight);

// The texts the cell shows for a shown name.
struct NameTexts
{
    QString strBase;  // with name and extension apart: left text
    QString strExt;   // with name and extension apart: right text
    QString strName;  // otherwise: the one text
};
NameTexts CellNameTexts(const QString& strShowName, bool boFullPath, bool boNameAndExt, int iNameFlags);

} // namespace poolpaint

class CItemPainter : public QObject
{
    Q_OBJECT
public:
    CItemPainter();
    ~CItemPainter() override;

    virtual void paint(QPainter* pPainter, int iIndex, const QSize* pCellSize, const QPixmap* pPicture);

    void SetListItem(CKvListItem5* pList) { m_pListItem = pList; m_scaled.clear(); }

    bool m_boShowIndex;
    bool m_boShowName;
    bool m_boShowCopies;
    bool m_boNoFrame;
    bool m_boNameAndExt;
    bool m_boFullPath;
    bool m_boGLViewport;
    bool m_boNoCropShade;
    int m_iNameFlags;
    int m_iPictureArea;
    int m_iNameFontSize;
    int m_iCopiesFontSize;
    int m_iFrameWidth;
    int m_iCropWidth;
    int m_iCropHeight;
    QColor m_clrName;
    CKvListItem5* m_pListItem;
    QRect m_rcCrop;
    bool m_boScrolling;
    QRect m_rcPoorMark;
    QString m_strFontName;
    QColor m_clrCopiesSel;
    QColor m_clrCopiesNoSel;
    QPixmap m_pixDefault;
    QPixmap m_pixFolder;
    QPixmap m_pixUpFolder;
    QPixmap m_pixMarkPic;
    QPixmap m_pixCopiesPic;
    QPixmap m_pixPoorMark;

private:
    // One smoothly scaled copy per item, kept while the item's picture and
    // the drawn size stay the same, so repaints draw without scaling.
    struct ScaledCopy
    {
        qint64 llKey;
        QSize size;
        QPixmap pix;
    };
    QCache<int, ScaledCopy> m_scaled;
    QPixmap ScaledPicture(int iIndex, const QPixmap& pic, const QSize& size);

    Q_DISABLE_COPY(CItemPainter)
};

#endif
