#ifndef TESSEL_EDIT_MODE_UNITS_H
#define TESSEL_EDIT_MODE_UNITS_H

// The photo units of an order folder opened with "-Edit", and the number
// that ties each picture of the edit-mode work to its unit. Production saves
// photo unit k as "k.kvs" with ImageTable row ImageId k + 1; the edit mode
// renders unit k as picture "k.jpg" (zero-padded) in the SaveEdit folder,
// reads its copies from ImageId k + 1 and saves it back as "k.kvs". A unit
// that cannot be rendered leaves no picture, and so no other picture moves
// onto its number.

#include <QList>
#include <QString>

struct MINILAB_WORK_INFO;

namespace tessel::editmode {

struct Unit
{
    QString strName; // file name inside the order folder
    int iNumber = 0; // the unit's number: its picture, row and saved name
};

// The photo units directly inside strFolder, in the order of their numbers.
// A scene file ("<name>.kvs", further parts allowed, archive flag set) is a
// photo unit unless it is one of the station's other pages ("OrderPage%1",
// "Template%1"). A unit named by a plain decimal number has that number
// (when two claim one, "n.kvs" itself, else the first by name); every other
// unit gets a number after all claimed ones, in name order.
QList<Unit> ListUnits(const QString& strFolder);

// The first number that no unit of the list has (0 for none).
int NextFreeNumber(const QList<Unit>& lstUnits);

// The picture name of a unit: its number zero-padded to the width of the
// highest number of the order, so that the pictures sort as their numbers.
QString PictureName(int iNumber, int iHighest);

// The unit number of picture iItemIndex of an edit-mode work: the number its
// picture in the work's SaveEdit folder is named by; a picture from
// elsewhere (added to the work) gets the work's first free unit number plus
// its index, so it is saved under a number of its own. -1 without a work or
// item list.
int UnitNumberOfItem(const MINILAB_WORK_INFO* pWork, int iItemIndex);

} // namespace tessel::editmode

#endif
