#ifndef TESSEL_TONE_TABLES_H
#define TESSEL_TONE_TABLES_H

// Whole-picture colour corrections through the tone-table object: each call
// starts from identity tables, folds its adjustments in and maps src into
// dst in one pass. The result is the tone-table object's answer to that
// pass (1 done, -2 when the images differ in format or size); a missing
// object or image gives -2.

class CKVTBMap5;
class QImage;

// The automatic colour correction (per-channel levels, clip points 5 and
// 995 per mille), measured on src.
int ApplyAutoColor(QImage* pDst, QImage* pSrc, CKVTBMap5* pTables);

// The three colour channels (0, 1, 2) moved by their levels, and the whole
// picture darkened by iDarken (a positive value darkens). Levels are passed
// on as they are (the dialogs keep them within -100 to 100).
int ApplyChannelLevels(QImage* pDst, QImage* pSrc, int iLevel2, int iLevel0, int iLevel1, int iDarken,
                       CKVTBMap5* pTables);

#endif
