#ifndef CKV_TEXT_DOC5_H
#define CKV_TEXT_DOC5_H

// The text document: the document behind every text layer of a scene. It
// holds one set of text properties and renders it into an image on request.
//
// Callers create it through CKVTool5::CreateRZ7Class("<folder>/CKvTextDoc5")
// and use only its virtual operations; their order below is a binary
// interface between deliverables and must not change.

#include "KvDllBase5.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>

class QFile;

// Flag bits of KV_TextDoc::lFlags: which fields a call applies or fills.
// They follow the field order, except that 0x40 is the text colour and 0x80
// the text alpha, although the alpha is declared first.
#define KV_TEXTDOC_FACENAME 0x1u
#define KV_TEXTDOC_POINTSIZE 0x2u
#define KV_TEXTDOC_STYLE 0x4u
#define KV_TEXTDOC_UNDERLINE 0x8u
#define KV_TEXTDOC_WEIGHT 0x10u
#define KV_TEXTDOC_LETTERSPACING 0x20u
#define KV_TEXTDOC_TEXTCOLOR 0x40u
#define KV_TEXTDOC_TEXTALPHA 0x80u
#define KV_TEXTDOC_TEXT 0x100u
#define KV_TEXTDOC_ANGLE 0x200u
#define KV_TEXTDOC_ALIGNMENT 0x400u
#define KV_TEXTDOC_BKCOLOR 0x800u
#define KV_TEXTDOC_BKALPHA 0x1000u
#define KV_TEXTDOC_SHADOWDIRECTION 0x2000u
#define KV_TEXTDOC_VERTICAL 0x4000u
#define KV_TEXTDOC_ARTTYPE 0x8000u
#define KV_TEXTDOC_SHADOWCOLOR 0x10000u
#define KV_TEXTDOC_LINESPACING 0x20000u
#define KV_TEXTDOC_ALPHAMAX 0x40000u
#define KV_TEXTDOC_ALL 0x7FFFFu

// Font weights as stored and exchanged (the rendering maps them onto the
// toolkit's own weight scale).
#define KV_TEXT_WEIGHT_LIGHT 25
#define KV_TEXT_WEIGHT_NORMAL 50
#define KV_TEXT_WEIGHT_DEMIBOLD 63
#define KV_TEXT_WEIGHT_BOLD 75
#define KV_TEXT_WEIGHT_BLACK 87

// The text property record callers fill and pass by pointer.
typedef struct tagKV_TextDoc
{
    uint32_t lFlags;          // which fields below a call applies or fills
    QString strFaceName;      // 0x1     font family ("Serif")
    int iPointSize;           // 0x2     point size (10)
    int iStyle;               // 0x4     0 normal, 1 italic, 2 oblique (0)
    uint8_t bUnderline;       // 0x8     underline on when not 0 (0)
    int iWeight;              // 0x10    25, 50, 63, 75, 87 (50)
    int iLetterSpacing;       // 0x20    extra pixels after every character (0)
    int iTextAlpha;           // 0x80    opacity of text and shadow on iAlphaMax (255)
    QColor clrText;           // 0x40    text colour (black)
    QString strText;          // 0x100   the text, "\n" between lines
    double dAngle;            // 0x200   rotation in degrees, horizontal layout (0)
    int iAlignment;           // 0x400   0 left, 1 centre, 2 right (0)
    QColor clrBackground;     // 0x800   background colour (white)
    int iBackgroundAlpha;     // 0x1000  opacity of the background on iAlphaMax (0)
    int iShadowDirection;     // 0x2000  0 none, 1 to 8 (0)
    uint8_t bVertical;        // 0x4000  vertical layout when not 0 (0)
    int iArtType;             // 0x8000  shaped text: 0 none, 1 to 22 (0)
    QColor clrShadow;         // 0x10000 shadow colour (128, 128, 128)
    int iLineSpacing;         // 0x20000 extra pixels between lines (0)
    int iAlphaMax;            // 0x40000 the alpha value meaning fully opaque (255)
} KV_TextDoc;

struct KvTextDocState;

class CKVTextDoc5 : public QObject, public CKvDllBase5
{
    Q_OBJECT

public:
    explicit CKVTextDoc5(void* hDll);
    ~CKVTextDoc5() override;

    // Own operations, in slot order (they follow QObject's).
    virtual void setProperty(const KV_TextDoc* pTextDoc);
    virtual void getProperty(KV_TextDoc* pTextDoc);
    virtual QImage getImage();
    virtual int save(QFile* pFile);
    virtual int load(QFile* pFile);

signals:
    void textdocchanged();

private:
    KvTextDocState* m_pState;
};

#endif
