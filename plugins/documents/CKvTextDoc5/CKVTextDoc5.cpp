/*
 * Holds one set of text properties and renders it lazily. KvTextDocApply does the copying in both
 * directions: the flag word picks the fields, and the result says whether anything really
 * differed. A real change marks the cached image stale and emits the signal; the next getImage
 * renders once, and later calls return the cache.
 */
#include "CKVTextDoc5.h"

#include "TextDocState.h"

KV_TextDoc KvTextDocDefaults()
{
    KV_TextDoc d;
    d.lFlags = 0;
    d.strFaceName = QStringLiteral("Serif");
    d.iPointSize = 10;
    d.iStyle = 0;
    d.bUnderline = 0;
    d.iWeight = KV_TEXT_WEIGHT_NORMAL;
    d.iLetterSpacing = 0;
    d.iTextAlpha = 255;
    d.clrText = QColor(0, 0, 0);
    d.strText = QString();
    d.dAngle = 0.0;
    d.iAlignment = 0;
    d.clrBackground = QColor(255, 255, 255);
    d.iBackgroundAlpha = 0;
    d.iShadowDirection = 0;
    d.bVertical = 0;
    d.iArtType = 0;
    d.clrShadow = QColor(128, 128, 128);
    d.iLineSpacing = 0;
    d.iAlphaMax = 255;
    return d;
}

// lFlags itself is never copied. With flags 0x3, the same face name and size 12 over 10, only the
// size is written and the result is true; a second identical call returns false.
bool KvTextDocApply(KV_TextDoc* pDst, const KV_TextDoc& src, uint32_t lFlags)
{
    bool boChanged = false;
    auto take = [&](uint32_t lBit, auto& dst, const auto& value) {
        if ((lFlags & lBit) && !(dst == value)) {
            dst = value;
            boChanged = true;
        }
    };
    take(KV_TEXTDOC_FACENAME, pDst->strFaceName, src.strFaceName);
    take(KV_TEXTDOC_POINTSIZE, pDst->iPointSize, src.iPointSize);
    take(KV_TEXTDOC_STYLE, pDst->iStyle, src.iStyle);
    take(KV_TEXTDOC_UNDERLINE, pDst->bUnderline, src.bUnderline);
    take(KV_TEXTDOC_WEIGHT, pDst->iWeight, src.iWeight);
    take(KV_TEXTDOC_LETTERSPACING, pDst->iLetterSpacing, src.iLetterSpacing);
    take(KV_TEXTDOC_TEXTCOLOR, pDst->clrText, src.clrText);
    take(KV_TEXTDOC_TEXTALPHA, pDst->iTextAlpha, src.iTextAlpha);
    take(KV_TEXTDOC_TEXT, pDst->strText, src.strText);
    take(KV_TEXTDOC_ANGLE, pDst->dAngle, src.dAngle);
    take(KV_TEXTDOC_ALIGNMENT, pDst->iAlignment, src.iAlignment);
    take(KV_TEXTDOC_BKCOLOR, pDst->clrBackground, src.clrBackground);
    take(KV_TEXTDOC_BKALPHA, pDst->iBackgroundAlpha, src.iBackgroundAlpha);
    take(KV_TEXTDOC_SHADOWDIRECTION, pDst->iShadowDirection, src.iShadowDirection);
    take(KV_TEXTDOC_VERTICAL, pDst->bVertical, src.bVertical);
    take(KV_TEXTDOC_ARTTYPE, pDst->iArtType, src.iArtType);
    take(KV_TEXTDOC_SHADOWCOLOR, pDst->clrShadow, src.clrShadow);
    take(KV_TEXTDOC_LINESPACING, pDst->iLineSpacing, src.iLineSpacing);
    take(KV_TEXTDOC_ALPHAMAX, pDst->iAlphaMax, src.iAlphaMax);
    return boChanged;
}

CKVTextDoc5::CKVTextDoc5(void* hDll) : QObject(nullptr), CKvDllBase5(hDll), m_pState(new KvTextDocState)
{
    // boChanged stays false: the cached image is null, which is also what the empty default text
    // renders to.
    m_pState->prop = KvTextDocDefaults();
}

CKVTextDoc5::~CKVTextDoc5()
{
    delete m_pState;
}

void CKVTextDoc5::setProperty(const KV_TextDoc* pTextDoc)
{
    if (!pTextDoc)
        return;
    if (KvTextDocApply(&m_pState->prop, *pTextDoc, pTextDoc->lFlags)) {
        // Set before the signal, so that a slot calling getImage already gets the new picture.
        m_pState->boChanged = true;
        emit textdocchanged();
    }
}

void CKVTextDoc5::getProperty(KV_TextDoc* pTextDoc)
{
    if (!pTextDoc)
        return;
    const uint32_t lFlags = pTextDoc->lFlags;
    // Starting from the caller's record keeps the fields whose bits are not set.
    KV_TextDoc tmp = *pTextDoc;
    KvTextDocApply(&tmp, m_pState->prop, lFlags);
    *pTextDoc = tmp;
    pTextDoc->lFlags = lFlags;
}

QImage CKVTextDoc5::getImage()
{
    if (m_pState->boChanged) {
        // A null result is cached too, so a text that cannot be rendered is not tried again until
        // a property changes.
        m_pState->cachedImage = KvRenderTextDoc(m_pState->prop);
        m_pState->boChanged = false;
    }
    return m_pState->cachedImage; // shared, copied on write
}
