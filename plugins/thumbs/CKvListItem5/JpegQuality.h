#ifndef LIST_ITEM_JPEG_QUALITY_H
#define LIST_ITEM_JPEG_QUALITY_H

#include <QString>

namespace listitem {

// Estimates the quality a JPEG was saved with from the average of the AC
// values of its luminance and chrominance tables (8-bit tables only): 100
// for tables of zeros, 99 for tables of ones. -1 for a file that is not a
// JPEG or that ends inside a segment, 0 for one that ends while a marker is
// searched. *pboOpened (when given) says whether the file could be opened;
// when it could not, the result is -1.
double EstimateJpegQuality(const QString& strFile, bool* pboOpened = nullptr);

} // namespace listitem

#endif
