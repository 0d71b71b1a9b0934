#ifndef KV_TEXT_ART_H
#define KV_TEXT_ART_H

// Shaped text: warps an image into one of 22 envelopes (arches, waves,
// slants), first along its rows and then along its columns.

#include <QColor>
#include <QImage>
#include <QVector>

class TextArt
{
public:
    TextArt();
    virtual ~TextArt();

    // Computes the envelope of lType for the image's size; stores the
    // warped size in the out-parameters. Types of 23 or more are type 0.
    bool CreateShape(QImage* pImage, int* piWidth, int* piHeight, unsigned long lType);

    // Warps pSrc into the envelope of the last CreateShape and writes the
    // result into pDst (resampled to pDst's size), pFill everywhere outside
    // the shaped content. False for images not 8, 24 or 32 bits deep.
    bool DrawShape(QImage* pSrc, QImage* pDst, QColor* pFill);

    // The envelope, for inspection.
    int OutputWidth() const { return m_iOutWidth; }
    int OutputHeight() const { return m_iOutHeight; }
    const QVector<int>& ColumnTop() const { return m_colTop; }
    const QVector<int>& ColumnHeight() const { return m_colHeight; }
    const QVector<int>& RowLeft() const { return m_rowLeft; }
    const QVector<int>& RowLength() const { return m_rowLength; }

private:
    unsigned long m_lType;
    int m_iWidth;
    int m_iHeight;
    int m_iOutWidth;
    int m_iOutHeight;
    QVector<int> m_colTop;
    QVector<int> m_colHeight;
    QVector<int> m_rowLeft;
    QVector<int> m_rowLength;
    bool m_boError;
};

#endif
