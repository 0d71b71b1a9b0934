#ifndef TESSEL_FILE_NAME_ORDER_H
#define TESSEL_FILE_NAME_ORDER_H

// The station's one order of file and folder names. Every view of a folder
// (the folder tree, the file dialog's thumbnail page, list and detail view)
// lists in it, a choice of several entries comes back in it, and a chosen
// folder gives a work its pictures in it: case-insensitive, runs of digits
// by their value ("card2" before "CARD10"), the same on every machine
// whatever its locale. Names that differ in case alone (or in leading zeros)
// go in the order of their characters ("B.jpg" before "b.jpg"), so no two
// different names tie.

#include <QString>

namespace tessel {

// Below zero when a goes before b, zero for equal names, above zero after.
int CompareFileNames(const QString& a, const QString& b);

// Whether a goes before b.
inline bool FileNameLess(const QString& a, const QString& b) { return CompareFileNames(a, b) < 0; }

} // namespace tessel

#endif
