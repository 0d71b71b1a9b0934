#ifndef KV_TEXT_DOC_STATE_H
#define KV_TEXT_DOC_STATE_H

#include "CKVTextDoc5.h"

// The document's own copy of its properties, its cached image and the
// changed flag.
struct KvTextDocState
{
    KV_TextDoc prop;     // lFlags is not used here
    QImage cachedImage;  // the last rendered image
    bool boChanged = false;
};

// A record holding the defaults of a new document.
KV_TextDoc KvTextDocDefaults();

// Copies every field selected by lFlags from src into dst when it differs;
// true when at least one field changed.
bool KvTextDocApply(KV_TextDoc* pDst, const KV_TextDoc& src, uint32_t lFlags);

// Renders the properties into a 32-bit ARGB image; a null image for an
// empty text.
QImage KvRenderTextDoc(const KV_TextDoc& prop);

// The largest point size and the largest letter or line spacing (in
// pixels, either sign) a text can have; a record beyond them does not load.
#define KV_TEXT_MAX_POINT_SIZE 1000
#define KV_TEXT_MAX_SPACING 1000

// True when the point size and spacings are within those limits and the
// angle is a number.
bool KvTextDocWithinLimits(const KV_TextDoc& prop);

// Maps a stored font weight (25, 50, 63, 75, 87; anything else is 50) onto
// the toolkit's weight scale.
int KvTextWeightToFontWeight(int iWeight);

#endif
