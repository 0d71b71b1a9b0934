#ifndef KV_LAYOUTDLG_H
#define KV_LAYOUTDLG_H

// The schematic of an ID layout inside the dialog: photos in black with a
// white outline, their white borders in light grey, red cut marks and the
// group letters, in preview pixels. The dialog writes the fields and
// repaints; the widget only decides the drawing order.

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QVector>

#include <array>

class Ui_LayoutDlg;

class LayoutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit LayoutDlg(QWidget* pParent = nullptr);
    ~LayoutDlg() override;

    int m_iLayoutType = 0;
    bool m_boNeedCutLine = false;
    int m_iPreviewWidth = 0;
    int m_iPreviewHeight = 0;
    int m_iIDInterval = 0;
    int m_iID1AreaWidth = 0;
    int m_iID1AreaHeight = 0;
    int m_iID1MaxCount = 0;
    int m_iID1GroupCount = 0;
    int m_iID1GroupSize = 0;
    int m_iID1Columns = 0;
    int m_iID1Rows = 0;
    int m_iID1Width = 0;
    int m_iID1Height = 0;
    int m_iID1WhiteBorder = 0;
    int m_iID1Left = 0;
    int m_iID1Top = 0;
    int m_iID2AreaWidth = 0;
    int m_iID2AreaHeight = 0;
    int m_iID2MaxCount = 0;
    int m_iID2GroupCount = 0;
    int m_iID2GroupSize = 0;
    int m_iID2Columns = 0;
    int m_iID2Rows = 0;
    int m_iID2Width = 0;
    int m_iID2Height = 0;
    int m_iID2WhiteBorder = 0;
    int m_iID2Left = 0;
    int m_iID2Top = 0;

    // What the last paint drew, photo by photo: for checks of the order.
    struct DrawnPhoto
    {
        int iSize;
        int x, y;
        char cLetter;
        int iFontSize;
    };
    const QVector<DrawnPhoto>& LastPaint() const { return m_drawn; }

    // Whether the last paint drew the fields as they are now (a repaint
    // would draw the same pixels again).
    bool ShowsFields() const { return m_boPainted && Fields() == m_painted; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    // A group letter drawn once in its text box (white on transparent) and
    // kept: a preview of hundreds of photos repeats a few dozen labels. The
    // image may be only the part of the box the letter covers, at offset
    // (widget pixels) from the box's corner; a null image covers nothing.
    struct KeptLabel
    {
        QImage image;
        QPoint offset;
    };
    // Forgets the kept labels when the resolution changed since they were drawn.
    void KeepLabelsFor(int iDpiX, int iDpiY, qreal dRatio);
    const KeptLabel& Label(char cLetter, int iFontSize, bool bTall, const QSize& box, int iDpiX, int iDpiY,
                           qreal dRatio);

    using FieldValues = std::array<int, 29>;
    FieldValues Fields() const;

    Ui_LayoutDlg* m_pUi;
    QVector<DrawnPhoto> m_drawn;
    QHash<int, KeptLabel> m_labels;
    int m_iLabelsDpi = 0;
    FieldValues m_painted{};  // the fields the last paint drew
    bool m_boPainted = false; // painted at least once
};

#endif
