/*
 * Reads a kiosk's order file into a KIOSK_ORDER, holding its counts, amounts and file names to
 * limits, and compares uploads with the copies the station made of them. The work is done on a
 * ProfileSnapshot of the file, so that the decisions of one call rest on one read; the overloads
 * that take a path build the snapshot and pass it on. Notes in the copy's MinilabKiosk section tie
 * the two halves together: they tell which files had not arrived, which upload the copy came from
 * and which other uploads it took in.
 */
#include "KioskOrder.h"

#include "KioskPaths.h"
#include "KvPictureWhole.h"
#include "ProfileSnapshot.h"
#include "../../plugins/common/fileformat/KvCheckedNumbers.h"

#include "SystemDiagnosis.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tessel::intake {

namespace {

// Stops at the ends of int instead of wrapping: 3000000000 becomes 2147483647, where a plain cast
// would give -1294967296. It serves ids and types, which do not refuse an order however large they
// are.
int ClampToInt(qint64 v) { return int(qBound<qint64>(qint64(INT_MIN), v, qint64(INT_MAX))); }

// A picture's scene settings string ("SaveKVS"): fields separated by ";",
// a version, the placement (centre, width, height, angle), the crop (x, y,
// width, height) and the reference width and height, each empty or a
// number (a picture without copies has an empty crop, which moves the
// reference size forward; an unset reference size is -1). Every number is
// finite and a scene coordinate, the placement's width and height are not
// negative, and the reference size is at most a scene's side. Empty for a
// string that passes, else the reason.
QString SceneSettingsFault(const QString& strValue)
{
    if (strValue.isEmpty())
        return QString();
    // Empty parts are kept because a field is known by its position alone: counted from 0, 3 and 4
    // are the placement's width and height, 10 and 11 the reference size. In "1;50;50;;;-20" the
    // -20 is field 5, the angle, and passes; with the empty parts dropped it would become field 3
    // and fail as a negative width.
    const QStringList fields = strValue.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (int i = 0; i < fields.size(); ++i) {
        const QString& strField = fields.at(i);
        if (strField.isEmpty())
            continue;
        bool bOk = false;
        const double d = strField.toDouble(&bOk);
        if (!bOk || !kv::Coordinate(d))
            return QStringLiteral("field %1 (%2) is not a number in range").arg(i + 1).arg(strField.left(40));
        if ((i == 3 || i == 4) && d < 0.0)
            return QStringLiteral("field %1 (%2) is a negative size").arg(i + 1).arg(strField.left(40));
        // Only an upper limit, so that the -1 of an unset reference size passes.
        if ((i == 10 || i == 11) && d > kv::kMaxSide)
            return QStringLiteral("field %1 (%2) is beyond the largest picture").arg(i + 1).arg(strField.left(40));
    }
    return QString();
}

} // namespace

const QStringList& StationOrderSections()
{
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // valid. SameOrderFile skips whatever is listed here, so a section added to the list no longer
    // counts as a difference.
    static const QStringList lst = {QStringLiteral("BackupKiosk"), QStringLiteral("MinilabKiosk")};
    return lst;
}

namespace {

QString EntryName(const QString& strSection, const QString& strKey) { return strSection + QLatin1Char('/') + strKey; }

} // namespace

// Compares in two passes: a against b finds the keys b lacks and the values that differ, b against
// a only the keys a lacks. If a holds Job0/Price=5 and Job0/PaperId=2, and b holds Job0/Price=6
// and Job0/Quantity=1, the first pass names PaperId and Price, the second Quantity. A section
// without keys makes no difference, because only keys are looked at.
bool SameOrderFile(const ProfileSnapshot& a, const ProfileSnapshot& b, QString* pstrWhy)
{
    auto differ = [&](const QString& strWhy) {
        if (pstrWhy)
            *pstrWhy = strWhy;
        return false;
    };
    if (!a.IsProfile() || !b.IsProfile())
        return differ(QStringLiteral("its order file is no readable order file"));
    // What the reader takes of each: the first section of a name, one key
    // per text of a Key, the station's sections left out.
    QStringList lstDiffers;
    auto compare = [&](const ProfileSnapshot& x, const ProfileSnapshot& y, bool bBothWays) {
        for (auto section = x.Sections().cbegin(); section != x.Sections().cend(); ++section) {
            if (StationOrderSections().contains(section.key()))
                continue;
            const auto other = y.Sections().constFind(section.key());
            for (auto key = section->cbegin(); key != section->cend(); ++key) {
                // The test for the end has to come first: when y has no such section, other must
                // not be dereferenced. A key that is not there is a difference in both passes, a
                // value only in the first.
                const bool bThere = other != y.Sections().cend() && other->contains(key.key());
                if (bThere ? (bBothWays && other->value(key.key()) != key.value()) : true)
                    lstDiffers << EntryName(section.key(), key.key());
            }
        }
    };
    compare(a, b, true);
    compare(b, a, false);
    if (lstDiffers.isEmpty())
        return true;
    lstDiffers.removeDuplicates();
    std::sort(lstDiffers.begin(), lstDiffers.end());
    return differ(QStringLiteral("its order file differs in %1").arg(DiagnosisNameList(lstDiffers, 20)));
}

bool SameOrderFile(const QString& strA, const QString& strB, QString* pstrWhy)
{
    const ProfileSnapshot a(strA), b(strB);
    // Tested here although the overload tests again, because only this one knows the paths to
    // name. When neither file can be read, strA is the one named.
    if (!a.IsProfile() || !b.IsProfile()) {
        if (pstrWhy)
            *pstrWhy = QStringLiteral("%1 is no readable order file").arg(a.IsProfile() ? strB : strA);
        return false;
    }
    return SameOrderFile(a, b, pstrWhy);
}

bool UploadEqualsCopy(const QString& strUploadXml, const QString& strUploadFolder, const QString& strCopyXml,
                      const QString& strCopyFolder, UploadComparison comparison, QString* pstrWhy,
                      const std::function<void()>& pfnFile)
{
    // The order file is optional: without one, null is passed on and only the data folders are
    // compared. A path that is given but cannot be read counts as a difference by itself, before
    // any folder is listed.
    if (strUploadXml.isEmpty())
        return UploadEqualsCopy(nullptr, strUploadFolder, strCopyXml, strCopyFolder, comparison, pstrWhy, pfnFile);
    const ProfileSnapshot upload(strUploadXml);
    if (!upload.IsProfile()) {
        if (pstrWhy)
            *pstrWhy = QStringLiteral("%1 is no readable order file").arg(strUploadXml);
        return false;
    }
    return UploadEqualsCopy(&upload, strUploadFolder, strCopyXml, strCopyFolder, comparison, pstrWhy, pfnFile);
}

bool UploadEqualsCopy(const ProfileSnapshot* pUploadXml, const QString& strUploadFolder, const QString& strCopyXml,
                      const QString& strCopyFolder, UploadComparison comparison, QString* pstrWhy,
                      const std::function<void()>& pfnFile)
{
    // Every difference is named: the order file's and each file's.
    QStringList lstDiffers;
    // The early and the normal returns share this: no entry in the list means equal, and *pstrWhy
    // is then set to an empty text.
    auto result = [&] {
        if (pstrWhy)
            *pstrWhy = lstDiffers.join(QStringLiteral("; "));
        return lstDiffers.isEmpty();
    };
    const ProfileSnapshot copy(strCopyXml);
    QString strXmlWhy;
    if (pUploadXml && !SameOrderFile(*pUploadXml, copy, &strXmlWhy))
        lstDiffers << strXmlWhy;
    QStringList lstLeftOut;
    // The names come from the copy's order file, where "/" can separate them because no file name
    // contains it. With Whole the list stays empty, so nothing is excused.
    if (comparison == UploadComparison::ButNotArrived)
        lstLeftOut = copy.Read(QStringLiteral("MinilabKiosk"), QStringLiteral("NotArrived"))
                         .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList lstLinks;
    const QStringList lstUpload = OrderFolderFiles(strUploadFolder, &lstLinks);
    if (!lstLinks.isEmpty()) {
        lstDiffers << QStringLiteral("its data folder holds symbolic links");
        return result();
    }
    // The same lstLinks serves both folders, which works because this point is reached only while
    // it is still empty. Both folders are checked for links before the first file is compared.
    const QStringList lstCopy = OrderFolderFiles(strCopyFolder, &lstLinks);
    if (!lstLinks.isEmpty()) {
        lstDiffers << QStringLiteral("its copy's data folder holds symbolic links");
        return result();
    }
    QStringList lstChanged, lstNoCopy, lstOnlyCopy;
    // A file named as not arrived that the upload holds is compared all the
    // same: one that arrived (or changed) since the copy was made is not in
    // the copy.
    for (const QString& strName : lstUpload) {
        if (pfnFile)
            pfnFile();
        // A failed comparison does not tell whether the copy differs or is absent, so the copy's
        // name list sorts it. Take an upload with a.jpg and b.jpg, and a copy with a changed a.jpg
        // and a c.jpg: a.jpg goes to lstChanged, b.jpg to lstNoCopy, and the next loop puts c.jpg
        // into lstOnlyCopy.
        if (!FilesEqual(strUploadFolder + QLatin1Char('/') + strName, strCopyFolder + QLatin1Char('/') + strName))
            (lstCopy.contains(strName) ? lstChanged : lstNoCopy) << strName;
    }
    for (const QString& strName : lstCopy) {
        // Names the upload holds were settled in the loop above. NotArrived takes effect only
        // here, so it excuses a file that only the copy has and never one that the upload has.
        if (lstUpload.contains(strName) || lstLeftOut.contains(strName))
            continue;
        // The untouched scene the station keeps beside a scene of the copy.
        const QLatin1String untouched("_org.kvs");
        // "scene1_org.kvs" is passed over only while "scene1.kvs" is in the copy as well; alone it
        // is reported like any other extra file. Both tests ignore case.
        if (strName.endsWith(untouched, Qt::CaseInsensitive) &&
            lstCopy.contains(strName.chopped(untouched.size()) + QStringLiteral(".kvs"), Qt::CaseInsensitive))
            continue;
        lstOnlyCopy << strName;
    }
    if (!lstChanged.isEmpty())
        lstDiffers << QStringLiteral("%1 %2 from its copy")
                          .arg(DiagnosisNameList(lstChanged, 20),
                               lstChanged.size() == 1 ? QStringLiteral("differs") : QStringLiteral("differ"));
    if (!lstNoCopy.isEmpty())
        lstDiffers << QStringLiteral("%1 %2 no copy")
                          .arg(DiagnosisNameList(lstNoCopy, 20),
                               lstNoCopy.size() == 1 ? QStringLiteral("has") : QStringLiteral("have"));
    if (!lstOnlyCopy.isEmpty())
        lstDiffers << QStringLiteral("its copy holds %1, which the upload does not").arg(DiagnosisNameList(lstOnlyCopy, 20));
    return result();
}

// Gives the name, a colon and the SHA-1 of the bytes in hex. Hex digits hold no colon, so the last
// one ends the name even if the name has colons itself. Entries are stored in copies and compared
// as whole texts: a change of this form would leave the stored ones matching nothing.
QString OtherUploadEntry(const QString& strName, const QByteArray& bytes)
{
    return strName + QLatin1Char(':') +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

namespace {

QStringList OtherUploadEntries(const ProfileSnapshot& copy)
{
    return copy.Read(QStringLiteral("MinilabKiosk"), QString::fromLatin1(kOtherUploadsKey))
        .split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QByteArray FileBytes(const QString& strPath)
{
    // The size is tested before the read, so a file above 64 MiB is not brought into memory. Such
    // a file, and one that cannot be opened, gives the same empty bytes as an empty file.
    QFile file(strPath);
    // An order file beyond this is no kiosk's.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(64) << 20))
        return QByteArray();
    return file.readAll();
}

} // namespace

bool CopyTookInUpload(const ProfileSnapshot& copy, const QString& strName, const QByteArray& bytes)
{
    // Name and bytes must both match: the same bytes under another name, or changed bytes under
    // the same name, are not found.
    return OtherUploadEntries(copy).contains(OtherUploadEntry(strName, bytes));
}

QStringList OtherUploadsOf(const QString& strCopyXml, const QString& strIncomingFolder)
{
    QStringList lst;
    if (strIncomingFolder.isEmpty())
        return lst;
    for (const QString& strEntry : OtherUploadEntries(ProfileSnapshot(strCopyXml))) {
        // An entry without a colon comes out whole, since left(-1) returns the full text. It
        // cannot match below, where the rebuilt entry is longer by a colon and a hash.
        const QString strName = strEntry.left(strEntry.lastIndexOf(QLatin1Char(':')));
        // The name was read from a file and becomes part of a path, so it must be a single plain
        // component or the path could lead out of the xml folder.
        if (!IsPlainPathComponent(strName))
            continue;
        const QString strPath = strIncomingFolder + QStringLiteral("/xml/") + strName;
        // The file is hashed again now. One that was rewritten after the copy took it in gives
        // another entry and is left out, so a caller that removes the listed files does not remove
        // a newer order.
        if (QFileInfo(strPath).isFile() && OtherUploadEntry(strName, FileBytes(strPath)) == strEntry)
            lst << strPath;
    }
    return lst;
}

bool ContentIsNoPicture(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(16);
    // The answer is true only on evidence. A file that cannot be opened, or that has fewer than 16
    // bytes so far, gives false and goes on to the caller's other checks instead of being given
    // up.
    if (head.size() < 16)
        return false;
    // The lengths matter where an opening contains a zero byte: without its 4, "MM\0*" would end
    // after "MM" and match any file that begins with those two letters.
    static const QByteArray openings[] = {
        QByteArray("\xFF\xD8\xFF", 3),             // JPEG
        QByteArray("\x89PNG\r\n\x1A\n", 8),      // PNG
        QByteArray("GIF87a"), QByteArray("GIF89a"),    // GIF
        QByteArray("BM"),                              // BMP
        QByteArray("II*\0", 4), QByteArray("MM\0*", 4), // TIFF
    };
    for (const QByteArray& opening : openings)
        if (head.startsWith(opening))
            return false;
    return true;
}

QString UploadOrderFileOf(const QString& strCopyXml, const QString& strIncomingFolder)
{
    QString strName = ProfileSnapshot(strCopyXml).Read(QStringLiteral("MinilabKiosk"), QString::fromLatin1(kUploadFileKey));
    if (strName.isEmpty())
        strName = QFileInfo(strCopyXml).fileName();
    // Both sources of the name pass this test, the key's text above all, because the result is
    // used as a path in the incoming folder.
    if (!IsPlainPathComponent(strName) || strIncomingFolder.isEmpty())
        return QString();
    return strIncomingFolder + QStringLiteral("/xml/") + strName;
}

bool PaperLacksRibbon(const QString& strLackRibbonType, int iPaperId)
{
    if (strLackRibbonType.isEmpty() || iPaperId < 1 || iPaperId > 7)
        return false;
    // Paper 1 has the lowest bit. A value of 5 (binary 101) names papers 1 and 3: for paper 3, 5
    // >> 2 is 1, so the bit is set; for paper 2, 5 >> 1 is 2, whose lowest bit is clear. The range
    // test above also keeps the shift between 0 and 6.
    const qint64 llBits = OrderInteger(strLackRibbonType);
    return (llBits >> (iPaperId - 1)) & 1;
}

KioskOrderRead ReadKioskOrder(const QString& strXmlFile, const QString& strRootFolder, KIOSK_ORDER* pOrder,
                              QString* pstrWhy, KioskOrderCheck check, const PictureJudge& judge)
{
    // Tested first so that a missing file gets its own reason and not the one for malformed XML.
    // The order is reset on this path too, so nothing of an earlier read stays in it.
    if (!QFileInfo(strXmlFile).isFile()) {
        *pOrder = KIOSK_ORDER();
        pOrder->strXmlFile = strXmlFile;
        if (pstrWhy)
            *pstrWhy = QStringLiteral("the order file does not exist");
        return KioskOrderRead::Refused;
    }
    return ReadKioskOrder(ProfileSnapshot(strXmlFile), strXmlFile, strRootFolder, pOrder, pstrWhy, check, judge);
}

// Works from the outside in, first the order's own values, then each job, then each picture, and
// fills *pOrder on the way. After Unusable or Refused it can therefore hold part of an order; only
// Loaded means that all of it was gone through. Loaded does not mean that every file is there: at
// Arrival lstNotArrived tells what is still awaited, at Load each job's lstMissing tells what was
// left out.
KioskOrderRead ReadKioskOrder(const ProfileSnapshot& file, const QString& strXmlFile, const QString& strRootFolder,
                              KIOSK_ORDER* pOrder, QString* pstrWhy, KioskOrderCheck check, const PictureJudge& judge)
{
    // An empty std::function throws when called, so the library's own judgement stands in for a
    // judge that was not given.
    auto judged = [&](const QString& strPath) {
        return judge ? judge(strPath) : kvimaging::JudgePictureFile(strPath);
    };
    KIOSK_ORDER& order = *pOrder;
    order = KIOSK_ORDER();
    order.strXmlFile = strXmlFile;
    QString strDummy;
    // Refers to the caller's text or to the dummy, so the code below can write a reason without
    // testing for null. It is cleared first, and the returns of Unusable leave it empty: there is
    // nothing to report.
    QString& strWhy = pstrWhy ? *pstrWhy : strDummy;
    strWhy.clear();
    auto refuse = [&](const QString& strReason) {
        strWhy = strReason;
        return KioskOrderRead::Refused;
    };
    if (!file.IsProfile())
        return refuse(QStringLiteral("the order file is not a readable order (malformed or truncated XML)"));
    const QString strJobInfo = QStringLiteral("JobInfo");
    auto info = [&](const char* pszKey) { return file.Read(strJobInfo, QString::fromLatin1(pszKey)); };

    // Step 1: pages, data folder and kiosk.
    const QString strTotalPages = info("Total_Pages");
    order.strDataFolder = info("Data_Folder");
    order.strKioskName = info("KioskName");
    bool bOk = false;
    const qint64 llPages = OrderInteger(strTotalPages, &bOk);
    if (strTotalPages.isEmpty() || llPages <= 0 || order.strDataFolder.isEmpty() || order.strKioskName.isEmpty())
        return KioskOrderRead::Unusable;
    // Capped, not refused: no loop here runs on the page count, so a huge one costs nothing, but
    // it must not wrap into a negative number.
    order.iTotalPages = int(qMin<qint64>(llPages, INT_MAX));
    QString strPathWhy;
    const QString strData = ResolveInside(strRootFolder, order.strDataFolder, &strPathWhy);
    if (strData.isEmpty())
        return refuse(QStringLiteral("Data_Folder: %1").arg(strPathWhy));
    // The slash at the end lets the file names below be appended as they are. The part before it
    // is the resolved path, not the raw text of Data_Folder.
    order.strOrderFolder = strData + QLatin1Char('/');
    // Step 3: the jobs.
    const qint64 llJobs = OrderInteger(info("Job_No"));
    // No jobs means there is no order to load, while too many is a refusal with a reason. Both are
    // settled before the job loop, which reads a section for each number up to this one.
    if (llJobs <= 0)
        return KioskOrderRead::Unusable;
    if (llJobs > kMaxKioskJobs)
        return refuse(QStringLiteral("Job_No %1 is above %2").arg(llJobs).arg(kMaxKioskJobs));
    order.iJobCount = int(llJobs);
    order.strBarcode = info("Barcode");
    if (!order.strBarcode.isEmpty() && !IsOrderName(order.strBarcode))
        return refuse(QStringLiteral("Barcode \"%1\" is not a plain name or is one of the station's own")
                          .arg(order.strBarcode));

    // The order's money values.
    struct { const char* pszKey; float* pfValue; } money[] = {
        {"Price", &order.fPrice},        {"PriceWithoutTax", &order.fPriceWithoutTax},
        {"Adjust", &order.fAdjust},      {"TotalTax", &order.fTotalTax},
        {"Tax1", &order.fTax1},          {"Tax2", &order.fTax2},
        {"Tax3", &order.fTax3},          {"Surcharge", &order.fSurcharge}};
    for (const auto& m : money) {
        bool bFinite = true;
        const double d = OrderNumber(info(m.pszKey), &bFinite);
        // The limit is on the absolute value, so a negative amount such as an Adjust of -2.5 is
        // taken, while 2000000000 is refused. The test is made on the double, before the value is
        // narrowed to float.
        if (!bFinite || std::abs(d) > kMaxKioskMoney)
            return refuse(QStringLiteral("%1 \"%2\" is not a usable amount").arg(QString::fromLatin1(m.pszKey), info(m.pszKey)));
        *m.pfValue = float(d);
    }
    order.strTax1Name = info("Tax1Name");
    order.strTax2Name = info("Tax2Name");
    struct { const char* pszKey; int* piValue; } dates[] = {
        {"Year", &order.iYear},   {"Month", &order.iMonth}, {"Day", &order.iDay},
        {"Hour", &order.iHour},   {"Minute", &order.iMinute}, {"BusinessYear", &order.iBusinessYear},
        {"BusinessMonth", &order.iBusinessMonth}, {"BusinessDay", &order.iBusinessDay}};
    for (const auto& d : dates) {
        const qint64 v = OrderInteger(info(d.pszKey));
        // One range serves all eight parts: wide enough for a year, and small enough that the cast
        // to int is exact. It does not test whether the parts form a real date.
        if (v < 0 || v > 99999)
            return refuse(QStringLiteral("%1 \"%2\" is out of range").arg(QString::fromLatin1(d.pszKey), info(d.pszKey)));
        *d.piValue = int(v);
    }

    // The papers no printer takes are the station's to name (its kiosk-order
    // dialog writes them into its copy); an upload's own value is blanked in
    // its copy, so the arrival judges every job the copy's load loads.
    const QString strLack = check == KioskOrderCheck::Load
                                ? file.Read(QStringLiteral("MinilabKiosk"), QStringLiteral("LackRibbonType"))
                                : QString();
    // A copy made as it stands names what had not arrived whole: its load
    // leaves those files out and names them (the copy thread writes the key
    // into every copy it makes, so the kiosk's own value never counts).
    const QStringList lstNotArrived = check == KioskOrderCheck::Load
                                          ? file.Read(QStringLiteral("MinilabKiosk"), QStringLiteral("NotArrived"))
                                                .split(QLatin1Char('/'), Qt::SkipEmptyParts)
                                          : QStringList();
    for (int m = 0; m < order.iJobCount; ++m) {
        KIOSK_ORDER_JOB job;
        job.strSection = QStringLiteral("Job%1").arg(m);
        auto key = [&](const QString& strKey, const QString& strDefault = QString()) {
            return file.Read(job.strSection, strKey, strDefault);
        };
        auto integer = [&](const char* pszKey, const char* pszDefault = "") {
            return OrderInteger(key(QString::fromLatin1(pszKey), QString::fromLatin1(pszDefault)));
        };
        const qint64 llCount = integer("Total_Orders");
        // Checked before the picture loop, which runs up to this number and reads several keys in
        // each round.
        if (llCount < 0 || llCount > kMaxKioskPicturesPerJob)
            return refuse(QStringLiteral("%1: Total_Orders %2 is out of range").arg(job.strSection).arg(llCount));
        job.iTotalOrders = int(llCount);
        job.iPaperId = ClampToInt(integer("PaperId"));
        const qint64 llQuantity = integer("Quantity");
        // The field is a short, so a larger number would wrap: 40000 would become -25536.
        if (llQuantity < 0 || llQuantity > SHRT_MAX)
            return refuse(QStringLiteral("%1: Quantity %2 is out of range").arg(job.strSection).arg(llQuantity));
        job.shQuantity = short(llQuantity);
        const qint64 llPrice = integer("Price");
        const qint64 llUnitPrice = integer("Unitrice");
        // Tested as 64-bit values, so the casts to int below cannot change a price that passes.
        if (llPrice < 0 || llPrice > kMaxKioskJobPrice || llUnitPrice < 0 || llUnitPrice > kMaxKioskJobPrice)
            return refuse(QStringLiteral("%1: the price %2 or unit price %3 is out of range")
                              .arg(job.strSection).arg(llPrice).arg(llUnitPrice));
        job.iPrice = int(llPrice);
        job.iUnitPrice = int(llUnitPrice);
        // At Arrival strLack is empty, so this is false for every job and their pictures are all
        // judged. At Load a marked job stays in the list, but without pictures.
        job.boLackRibbon = PaperLacksRibbon(strLack, job.iPaperId);
        job.boMatte = integer("OverCoatType", "0") > 0;
        job.iApplicationId = ClampToInt(integer("ApplicationId"));
        const qint64 llDateType = integer("DatePrintedType", "0");
        // DatePrintedType is itself the format unless it is 1, which hands the choice to
        // DataFormat: type 1 with DataFormat 3 gives 3, type 2 gives 2 whatever DataFormat says.
        job.iDateFormat = ClampToInt(llDateType == 1 ? integer("DataFormat", "0") : llDateType);
        job.iBorderType = ClampToInt(integer("BorderType"));
        // This decides where a picture's data comes from. In a photo job the file is Order_Image
        // with its own SaveKVS key, and Order_Name is a scene file that goes with it; in any other
        // job the file is Order_Name and the section's single SaveKVS serves all its pictures.
        const bool bPhoto = job.iApplicationId == 1 || job.iApplicationId == 2;
        const QString strSectionSettings = key(QStringLiteral("SaveKVS"));
        // The shared settings are checked once here, even for a job without pictures. A photo job
        // does not use them; its settings are checked picture by picture below.
        if (!bPhoto) {
            const QString strFault = SceneSettingsFault(strSectionSettings);
            if (!strFault.isEmpty())
                return refuse(QStringLiteral("%1: SaveKVS %2").arg(job.strSection, strFault));
        }
        for (int n = 1; n <= job.iTotalOrders; ++n) {
            KIOSK_ORDER_PICTURE picture;
            picture.iNumber = n;
            const QString strImage = key(QStringLiteral("Order_Image%1").arg(n));
            const QString strName = key(QStringLiteral("Order_Name%1").arg(n));
            const QString strFileName = bPhoto ? strImage : strName;
            // Every name the order gives must stay inside its data folder,
            // also of pictures that a skipped job would not load.
            for (const QString& strGiven : {strImage, strName}) {
                // Both names are tested, whichever of them this kind of job loads. An empty name
                // is no fault at this point: a missing file name is noted further down, and a
                // scene name may be absent.
                if (!strGiven.isEmpty() && ResolveInside(strData, strGiven, &strPathWhy).isEmpty())
                    return refuse(QStringLiteral("%1 picture %2: %3").arg(job.strSection).arg(n).arg(strPathWhy));
            }
            const QString strSettings = bPhoto ? key(QStringLiteral("SaveKVS%1").arg(n)) : strSectionSettings;
            if (bPhoto) {
                const QString strFault = SceneSettingsFault(strSettings);
                if (!strFault.isEmpty())
                    return refuse(QStringLiteral("%1 picture %2: SaveKVS%2 %3").arg(job.strSection).arg(n).arg(strFault));
            }
            // The temporary byte array lives until the end of this full expression, and integer()
            // is done with the pointer by then; keeping the pointer in a variable would leave it
            // dangling. Without the key the default "0" applies.
            const qint64 llCopies = integer(QStringLiteral("Order_Copy%1").arg(n).toLatin1().constData(), "0");
            if (llCopies < 0 || llCopies > kMaxKioskCopies)
                return refuse(QStringLiteral("%1 picture %2: %3 copies are out of range")
                                  .arg(job.strSection).arg(n).arg(llCopies));
            // Comes after the checks of names, settings and copies, so a skipped job can still get
            // the order refused, but before any of its picture files is opened.
            if (job.boLackRibbon)
                continue;
            if (strFileName.isEmpty()) {
                job.lstMissing << QStringLiteral("(picture %1 has no file name)").arg(n);
                continue;
            }
            picture.strFile = order.strOrderFolder + strFileName;
            // Comes before any look at the file: the copy may hold a part of it, which the marker
            // check below would take for damage and refuse the whole order. At Arrival the list is
            // empty and nothing is skipped here.
            if (lstNotArrived.contains(strFileName)) {
                job.lstMissing << strFileName + QStringLiteral(" (not arrived whole)");
                continue;
            }
            const bool bSceneArrived = !lstNotArrived.contains(strName);
            // A file whose content is no picture never becomes one: named at
            // once and left out, the rest of the order is not held back.
            if (bPhoto && ContentIsNoPicture(picture.strFile)) {
                // The name goes where the caller of each check looks: the order's lstCannotTake at
                // Arrival, the job's lstMissing at Load. It does not go into lstNotArrived, which
                // would keep the order waiting for a file that cannot become whole.
                if (check == KioskOrderCheck::Arrival)
                    order.lstCannotTake.append({strFileName, QStringLiteral("not a picture (its content is no "
                                                                            "picture the station reads)")});
                else
                    job.lstMissing << strFileName + QStringLiteral(" (not a picture)");
                continue;
            }
            kvimaging::PictureJudgement judgement;
            judgement.verdict = kvimaging::PictureVerdict::Whole;
            if (check == KioskOrderCheck::Arrival) {
                // The picture and, in a photo job, the scene file standing
                // for it must both have arrived whole; the upload's pictures
                // are decoded to their ends. A picture too large for the
                // station is as whole as it will ever be: named, not waited
                // for.
                judgement = judged(picture.strFile);
                if (judgement.verdict == kvimaging::PictureVerdict::TooLarge)
                    order.lstCannotTake.append({strFileName, judgement.strReason});
                else if (judgement.verdict != kvimaging::PictureVerdict::Whole)
                    order.lstNotArrived << strFileName;
                if (bPhoto && !strName.isEmpty() &&
                    judged(order.strOrderFolder + strName).verdict != kvimaging::PictureVerdict::Whole)
                    order.lstNotArrived << strName;
            }
            // Has to follow the Arrival judgement: tested earlier, a picture that is not there yet
            // would be skipped before it could get into lstNotArrived.
            if (!QFileInfo(picture.strFile).isFile()) {
                job.lstMissing << strFileName;
                continue;
            }
            // A load reads the copy of an upload the copy thread found whole
            // (decoded): its markers tell a copy cut short. A picture whose
            // header tells a size the station cannot take is left out and
            // named with its size; the rest of the order prints.
            if (check == KioskOrderCheck::Load)
                judgement = kvimaging::JudgePictureFile(picture.strFile, kvimaging::PictureCheck::Markers);
            // At Arrival the picture is already in lstCannotTake with its reason, so only Load has
            // to name it here.
            if (judgement.verdict == kvimaging::PictureVerdict::TooLarge) {
                if (check == KioskOrderCheck::Load)
                    job.lstMissing << QStringLiteral("%1 (%2)").arg(strFileName, judgement.strReason);
                continue;
            }
            // The same verdict means two things. At Arrival the upload may still be under way, and
            // the name is already in lstNotArrived; at Load the copy is expected to be whole, so
            // one damaged picture refuses the order, even if earlier jobs were read.
            if (judgement.verdict != kvimaging::PictureVerdict::Whole) {
                if (check == KioskOrderCheck::Arrival)
                    continue;
                return refuse(QStringLiteral("%1 picture %2: %3 is truncated or damaged").arg(job.strSection).arg(n).arg(strFileName));
            }
            // A scene file that had not arrived does not cost the picture: it is kept with
            // strOrderFile empty, and the scene's name is noted. A photo without a scene name is
            // kept in the same way, but nothing is noted.
            if (bPhoto && !strName.isEmpty() && bSceneArrived)
                picture.strOrderFile = order.strOrderFolder + strName;
            else if (bPhoto && !strName.isEmpty())
                job.lstMissing << strName + QStringLiteral(" (not arrived whole; the picture prints without it)");
            picture.iCopies = int(llCopies);
            picture.strCopyKey = QStringLiteral("Order_Copy%1").arg(n);
            picture.strSettings = strSettings;
            job.lstPictures.append(picture);
        }
        // Each round that does not refuse adds its job, even one with no pictures left, so entry m
        // of lstJobs is section Job m.
        order.lstJobs.append(job);
    }
    // A file that two pictures name is listed once.
    order.lstNotArrived.removeDuplicates();
    QStringList lstSeen;
    // Keeps the first entry of each name with its reason. The list of seen names is captured by
    // reference, so it lasts from one element to the next even if the predicate is copied.
    order.lstCannotTake.removeIf([&lstSeen](const KIOSK_ORDER::CannotTake& c) {
        if (lstSeen.contains(c.strName))
            return true;
        lstSeen << c.strName;
        return false;
    });
    return KioskOrderRead::Loaded;
}

} // namespace tessel::intake
