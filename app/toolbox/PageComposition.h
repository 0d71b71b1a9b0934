#ifndef TESSEL_PAGE_COMPOSITION_H
#define TESSEL_PAGE_COMPOSITION_H

// Pieces of the print units' composition: rotated rectangles, the order of
// a printer's job queue, the printer's colour settings on a page, the item
// image rendering through a montage scene, and the picture key of an item.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class CKvMonScene5;
class CKVTextDoc5;
struct MINILAB_IMAGE_INFO;
struct MINILAB_JOB_INFO;
struct MINILAB_PRINTER_PROPERTY;
struct MINILAB_PRINTER_SLOT;
struct MINILAB_WORK_INFO;

// Corners top-left, top-right, bottom-right, bottom-left of a width x height
// rectangle about centre turned by angle degrees (offsets made whole first).
void RotatedRectCorners(float fAngle, float fWidth, float fHeight, QPointF ptCenter, QPointF corners[4]);
QRectF BoundingRectOfTransformedRect(float fWidth, float fHeight, QPointF ptCenter, float fAngle);

// Stable in-place sort by ascending iPriority (equal priorities keep their
// order), without a buffer.
void SortJobPointers(QList<MINILAB_JOB_INFO*>& lstJobs);

// The printer's colour settings applied to a page through the slot's
// basic-processing and tone-table objects (saturation, tone table,
// sharpening); neutral settings touch nothing.
void FillPageParameters(QImage* pPage, const MINILAB_PRINTER_PROPERTY* pSettings, MINILAB_PRINTER_SLOT* pSlot);

// The picture key of a work's item: the one rule of BuildItemPath, the
// path argument standing for the item's template.
QString BuildJobName(MINILAB_WORK_INFO* pWork, int iItemIndex, const QString& strPath);

// The record's effects (fixed order) and red-eye circles on the scene's
// working layer, the pipeline run, and the frame laid over the paper.
void ApplyItemEffects(CKvMonScene5* pScene, const MINILAB_IMAGE_INFO* pInfo, int iPictureWidth, int iPictureHeight,
                      const QString& strFrame, QRectF rcPaper, int iOnlyEffect);

// The item rendered at a print size: places the bottom image layer, writes
// the paper rectangle into *pTarget, applies the record, adds the text
// items and returns the rendered montage.
QImage RenderItemImage(CKvMonScene5* pScene, MINILAB_IMAGE_INFO* pInfo, int iPictureWidth, int iPictureHeight,
                       const QString& strFrame, QRectF* pTarget, MINILAB_WORK_INFO* pWork, int iIndex,
                       CKVTextDoc5* pTextDoc, int iOnlyEffect);
// The same for size class iSizeClass (0 4x6 .. 6 6xN) given by the caller:
// the stored crop and placement of that class are used whatever the print
// width; -1 finds the class from the print width as the form above does.
QImage RenderItemImage(CKvMonScene5* pScene, MINILAB_IMAGE_INFO* pInfo, int iPictureWidth, int iPictureHeight,
                       const QString& strFrame, QRectF* pTarget, MINILAB_WORK_INFO* pWork, int iIndex,
                       CKVTextDoc5* pTextDoc, int iOnlyEffect, int iSizeClass);
// The same without the final rendering, for a caller that renders the scene
// later as part of a larger page; false (nothing done) for a null scene or
// record.
bool ComposeItemImage(CKvMonScene5* pScene, MINILAB_IMAGE_INFO* pInfo, int iPictureWidth, int iPictureHeight,
                      const QString& strFrame, QRectF* pTarget, MINILAB_WORK_INFO* pWork, int iIndex,
                      CKVTextDoc5* pTextDoc, int iOnlyEffect);
bool ComposeItemImageOfClass(CKvMonScene5* pScene, MINILAB_IMAGE_INFO* pInfo, int iPictureWidth,
                             int iPictureHeight, const QString& strFrame, QRectF* pTarget, MINILAB_WORK_INFO* pWork,
                             int iIndex, CKVTextDoc5* pTextDoc, int iOnlyEffect, int iSizeClass);

// The part of a picture that a kiosk crop of size slot k (0 4x6 .. 5 8x12)
// prints: its page's width decides the scale, so the part is the crop's
// width at the page's proportions, from the crop's top left corner; the
// page is landscape for a crop wider than high. Slot 6 (6xN) and an empty
// crop give the crop itself.
QRectF KioskPrintedPart(const QRectF& rcCrop, int k);

// Everything of a record that the composition above reads without a text
// document, as bytes: the seven placements and crops, the reference size,
// each effect block and the red-eye circles. Two records with the same key
// compose alike when the picture, the sizes and the frame are the same, so
// a painter may keep a composed picture while its record's key holds.
QByteArray ItemCompositionKey(const MINILAB_IMAGE_INFO* pInfo);

#endif
