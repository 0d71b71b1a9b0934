#ifndef TESSEL_KIOSK_ORDERS_H
#define TESSEL_KIOSK_ORDERS_H

// Kiosk orders made on the spot for tests and benchmarks: order files in the
// station's Section/Key profile form and uploads (order file plus data
// folder of JPEG pictures) as a kiosk leaves them in the incoming folder.

#include <QList>
#include <QPair>
#include <QString>

namespace tessel::test {

using ProfileKeys = QList<QPair<QString, QString>>;
using ProfileSections = QList<QPair<QString, ProfileKeys>>;

// Writes a profile file: root "Kelv", one Section per entry, one Key per key.
bool WriteProfileFile(const QString& strPath, const ProfileSections& sections);

struct KioskPicture
{
    KioskPicture() = default;
    KioskPicture(const QString& strImageName, int iCopiesOrdered = 1, const QString& strOrderName = QString(),
                 bool bMake = true)
        : strImage(strImageName), iCopies(iCopiesOrdered), strName(strOrderName), bMakeFile(bMake)
    {
    }
    QString strImage;  // "Order_Image%1" (photo jobs) or "Order_Name%1" (other jobs)
    int iCopies = 1;
    QString strName;   // photo jobs: "Order_Name%1", empty for none
    bool bMakeFile = true; // the upload holds a JPEG of that name
};

struct KioskJob
{
    int iPaperId = 1;
    int iApplicationId = 1;
    int iOverCoatType = 0;
    int iQuantity = 1;
    QList<KioskPicture> pictures;
    ProfileKeys extra; // more keys of the section, written after the others
};

// The sections of an order: "JobInfo" with Total_Pages, Data_Folder,
// KioskName "Kiosk1", Job_No and the extra keys, then "Job0", "Job1", ...
ProfileSections KioskOrderSections(const QString& strDataFolder, const QList<KioskJob>& jobs,
                                   const ProfileKeys& jobInfoExtra = {});

// An upload below strRoot: strRoot + "/xml/" + strDataFolder + ".xml" and the
// pictures of bMakeFile in strRoot + "/" + strDataFolder (small JPEGs, or
// iPictureWidth wide). Returns the order file's path.
QString MakeKioskUpload(const QString& strRoot, const QString& strDataFolder, const QList<KioskJob>& jobs,
                        const ProfileKeys& jobInfoExtra = {}, int iPictureWidth = 64);

} // namespace tessel::test

#endif
