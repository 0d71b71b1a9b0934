#ifndef KIOSK_ORDER_H
#define KIOSK_ORDER_H

// The kiosk order file: what the station reads of it, read once and checked
// as input from the network.
//
// Section "JobInfo" holds the order (Total_Pages, Data_Folder, KioskName,
// Job_No, Barcode, the price, taxes, date and business day); sections "Job0"
// to "Job<Job_No - 1>" hold the jobs, each with its pictures numbered from 1
// to Total_Orders ("Order_Image%1", "Order_Name%1", "Order_Copy%1",
// "SaveKVS%1"); "MinilabKiosk"/"LackRibbonType" names the paper sizes that no
// printer takes, whose jobs are skipped.
//
// Refusals. The data folder, every picture and scene file name and the
// barcode must each be one plain name inside the order's folders, and none
// of the names the station gives its own folders and files
// (IsStationFolderName); copies,
// quantities, prices and counts must lie in their ranges and the order's
// money values must be finite numbers; a picture's scene settings string
// ("SaveKVS%1", or the section's "SaveKVS") holds only numbers a scene takes
// (finite coordinates, a placement size not negative, a reference size
// within a scene's side); every picture that the order names
// and that exists must be whole (one whose header tells a picture larger
// than the station takes is left out and named, not refused). An order that breaks any of these is
// refused as a whole (ReadKioskOrder answers Refused with the reason), so
// that nothing of it is loaded, moved or deleted.

#include "KvPictureWhole.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The item user data that the loader sets are those of KvsItemScene.h.

namespace tessel::intake {

class ProfileSnapshot;

// Ranges beyond which an order is refused.
constexpr int kMaxKioskJobs = 1000;          // Job_No
constexpr int kMaxKioskPicturesPerJob = 10000; // Total_Orders
constexpr int kMaxKioskCopies = 9999;        // Order_Copy%1
constexpr int kMaxKioskJobPrice = 100000000; // Price, Unitrice of a job (whole units)
constexpr double kMaxKioskMoney = 1e9;       // |order price|, taxes and the like

struct KIOSK_ORDER_PICTURE
{
    int iNumber = 0;          // n of the "%1" keys
    QString strFile;          // the picture's file: order image folder + its name
    QString strOrderFile;     // photo jobs: order image folder + "Order_Name%1", empty when none
    int iCopies = 0;
    QString strCopyKey;       // "Order_Copy%1"
    QString strSettings;      // "SaveKVS%1" (photo jobs) or the section's "SaveKVS"
};

struct KIOSK_ORDER_JOB
{
    QString strSection;       // "Job%1"
    int iPaperId = 0;
    short shQuantity = 0;
    int iTotalOrders = 0;
    int iApplicationId = 0;
    bool boMatte = false;     // "OverCoatType" above 0
    int iDateFormat = 0;      // "DataFormat" when "DatePrintedType" is 1, else "DatePrintedType"
    int iBorderType = 0;
    int iPrice = 0;
    int iUnitPrice = 0;
    bool boLackRibbon = false; // skipped: no printer takes its paper
    QList<KIOSK_ORDER_PICTURE> lstPictures; // only pictures whose file exists
    QStringList lstMissing;    // names of pictures that do not exist
};

struct KIOSK_ORDER
{
    QString strXmlFile;
    QString strDataFolder;
    QString strKioskName;
    QString strBarcode;
    QString strOrderFolder;   // print-job folder + "/" + Data_Folder + "/"
    int iTotalPages = 0;
    int iJobCount = 0;
    float fPrice = 0.0f, fPriceWithoutTax = 0.0f, fAdjust = 0.0f, fTotalTax = 0.0f;
    float fTax1 = 0.0f, fTax2 = 0.0f, fTax3 = 0.0f, fSurcharge = 0.0f;
    QString strTax1Name, strTax2Name;
    int iYear = 0, iMonth = 0, iDay = 0, iHour = 0, iMinute = 0;
    int iBusinessYear = 0, iBusinessMonth = 0, iBusinessDay = 0;
    QList<KIOSK_ORDER_JOB> lstJobs;
    // KioskOrderCheck::Arrival only: the pictures and scene files the order
    // names that are not yet in its data folder, or not yet whole.
    QStringList lstNotArrived;
    // KioskOrderCheck::Arrival only: the pictures whose headers tell a
    // picture larger than the station takes, each with why ("20000 x 20000
    // pixels, larger than ..."). They are whole as they will ever be: the
    // order does not wait for them, and its load leaves them out.
    struct CannotTake
    {
        QString strName;
        QString strReason;
    };
    QList<CannotTake> lstCannotTake;
};

enum class KioskOrderRead {
    Loaded,   // an order to load
    Unusable, // not an order to load (no pages, no data folder, no kiosk, no jobs): nothing to report
    Refused   // hostile or damaged: refused with a reason
};

// How the pictures an order names are taken. Load: a picture that is not in
// the data folder is skipped (lstMissing), one that is there but not whole
// refuses the order. Arrival (the copy of an upload): every picture and scene
// file that a loaded job names and that is not there or not yet whole is
// listed in lstNotArrived, as an upload that has not finished; neither
// refuses the order.
enum class KioskOrderCheck { Load, Arrival };

// The judgement of an arriving picture or scene file (its full path): whole,
// not (yet) whole, or too large for the station; the copy thread gives its
// own, which judges each file once per change.
using PictureJudge = std::function<kvimaging::PictureJudgement(const QString& strPath)>;

// Reads strXmlFile as an order whose data folder lies in strRootFolder.
// A picture too large for the station (kvimaging::PictureVerdict::TooLarge)
// is left out and named, never a refusal: at Arrival in lstCannotTake, at
// Load in its job's lstMissing with its reason.
// KioskOrderCheck::Arrival judges the pictures with judge (empty: a decode
// of each).
KioskOrderRead ReadKioskOrder(const QString& strXmlFile, const QString& strRootFolder, KIOSK_ORDER* pOrder,
                              QString* pstrWhy, KioskOrderCheck check = KioskOrderCheck::Load,
                              const PictureJudge& judge = PictureJudge());
// The same over the order file strXmlFile as it was read once (file): what
// decides an upload's copy is one read of its order file.
KioskOrderRead ReadKioskOrder(const ProfileSnapshot& file, const QString& strXmlFile, const QString& strRootFolder,
                              KIOSK_ORDER* pOrder, QString* pstrWhy, KioskOrderCheck check = KioskOrderCheck::Load,
                              const PictureJudge& judge = PictureJudge());

// Whether the file holds something other than a picture the station reads
// (its opening bytes are those of no JPEG, PNG, GIF, BMP or TIFF). A file
// shorter than such an opening is not judged (it may still be arriving).
bool ContentIsNoPicture(const QString& strPath);

// The sections of a kiosk order file that hold the station's own keys, the
// ones it writes into its copies of an upload: "BackupKiosk" (the listing's
// JobAttributeType, the load-kiosk dialog's SelectJob and DelJob) and
// "MinilabKiosk" (the dialog's LackRibbonType, the copy thread's NotArrived
// and UploadFile, a backup's MoveTo, MoveThumbs, MoveId and Counted, a
// print's UnfinishedOrders). An upload and its copy are compared without
// them; a kiosk's own values there are not the station's.
const QStringList& StationOrderSections();
// The key of a copy's order file that names its upload's order file (a
// file name in the incoming folder's "xml"), written when the copy's name
// is not the upload's (two kiosks' orders under one name).
inline constexpr const char* kUploadFileKey = "UploadFile";
// The key of a copy's order file that names the other uploads of the same
// order (the same data folder): an order file renamed by its kiosk, a second
// name of it, an earlier upload that a re-send under another name replaced.
// Each entry is the file's name and a hash of its bytes as the copy took it
// in ("name:hash", entries separated by "/"). Such an upload is no new
// order, and a load or a deletion of the copy removes it while it is still
// as it was taken in.
inline constexpr const char* kOtherUploadsKey = "OtherUploads";
// The entry of an order file of strName holding bytes.
QString OtherUploadEntry(const QString& strName, const QByteArray& bytes);
// Whether the copy (as read) took in the order file strName holding bytes.
bool CopyTookInUpload(const ProfileSnapshot& copy, const QString& strName, const QByteArray& bytes);
// The other uploads of a copy still as they were taken in, in
// strIncomingFolder + "/xml".
QStringList OtherUploadsOf(const QString& strCopyXml, const QString& strIncomingFolder);

// Whether two order files hold the same order: every section, key and
// value the reader sees the same, the station's sections left out. False
// (and *pstrWhy) when they differ or either is no readable order file.
// Keys are compared as the reader takes them (one key name per text of a
// Key element, a text split by a comment or a CDATA section is two names).
// *pstrWhy names every difference.
bool SameOrderFile(const QString& strA, const QString& strB, QString* pstrWhy = nullptr);
bool SameOrderFile(const ProfileSnapshot& a, const ProfileSnapshot& b, QString* pstrWhy = nullptr);

// How an upload is compared with its copy. Whole: every file. ButNotArrived:
// a file the copy's order file names as not arrived whole when it was
// copied as it stood ("MinilabKiosk"/"NotArrived") is left out only where
// the upload does not hold it; one that arrived since differs.
enum class UploadComparison { Whole, ButNotArrived };

// Whether an upload (its order file, empty for none, and its data folder)
// equals its copy (order file and data folder in the print-job folder) as
// one unit: the order files by SameOrderFile, and the plain files of both
// data folders by name and bytes (the untouched "_org.kvs" scenes the
// station writes beside a copy's scene files left out). A data folder with
// symbolic links equals nothing. pfnFile, when given, is called once for
// each file compared. *pstrWhy names every difference.
bool UploadEqualsCopy(const QString& strUploadXml, const QString& strUploadFolder, const QString& strCopyXml,
                      const QString& strCopyFolder, UploadComparison comparison, QString* pstrWhy = nullptr,
                      const std::function<void()>& pfnFile = std::function<void()>());
// The same with the upload's order file as it was read once (pUploadXml,
// null for none).
bool UploadEqualsCopy(const ProfileSnapshot* pUploadXml, const QString& strUploadFolder, const QString& strCopyXml,
                      const QString& strCopyFolder, UploadComparison comparison, QString* pstrWhy = nullptr,
                      const std::function<void()>& pfnFile = std::function<void()>());

// The upload of a copy in the print-job folder: the order file that the
// copy's UploadFile key names, else the one of the copy's own name, in
// strIncomingFolder + "/xml"; empty when the key holds no plain name.
QString UploadOrderFileOf(const QString& strCopyXml, const QString& strIncomingFolder);

// Whether the paper of a job is one that LackRibbonType names. Only the seven
// kiosk paper ids 1 to 7 have a bit; other papers are never skipped.
bool PaperLacksRibbon(const QString& strLackRibbonType, int iPaperId);

} // namespace tessel::intake

#endif
