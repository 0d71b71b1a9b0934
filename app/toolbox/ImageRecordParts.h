#ifndef IMAGE_RECORD_PARTS_H
#define IMAGE_RECORD_PARTS_H

// Small operations on parts of a picture record that both editing dialogs
// use: whether a print size has a placement, the placement taken from a
// scene's picture layer, and the copy counts copied between records.

struct MINILAB_IMAGE_INFO;
class CKvMonScene5;

// True when the placement of size slot iSizeIndex mod 7 has width and
// height both exactly 0; false for a negative index or a null record.
bool IsPlacementEmpty(const MINILAB_IMAGE_INFO* pInfo, int iSizeIndex);
// Stores the position of the scene's bottom image layer (centre, size,
// angle) into the placement of slot iSizeIndex mod 7 and returns the scene's
// result. Nothing (0) for a negative index, a null record or scene, or a
// scene without an image layer.
int StorePlacementFromScene(MINILAB_IMAGE_INFO* pInfo, int iSizeIndex, CKvMonScene5* pScene);
// The glossy and matte copies of every size from pSrc into pDst; nothing
// when either is null.
void CopyPrintCounts(MINILAB_IMAGE_INFO* pDst, const MINILAB_IMAGE_INFO* pSrc);

#endif
