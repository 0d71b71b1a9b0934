// Works after a crash. A work that is queued leaves restore data in the
// print-job folder: the restore folder "Restore/<strTimeStamp>" with
// "RestoreWork.xml", one writer and one format for every work. It holds the
// printer choices and, for each copy set, the order folder that production
// made for it (named before the folder is made). A kiosk work names its
// order file in the "xml" folder, into which its items' copies are written
// (the writer the dialogs use after every change); a work of chosen files
// holds itself: its sizes, copies, finish and templates, and each picture's
// path with its own record (placements, crops, copies, effect blocks and
// red-eye circles, exactly as the work has them). The finished work takes
// its restore folder with it. At the next start a restore folder that is
// still there is a work that did not finish: it is loaded again and offered
// in the restore-job dialog; resumed, the copy sets whose order folders got
// their finish marker stay done, and a folder left without its marker is
// removed and made again.
//
// A kiosk order that no work holds any more, while its copy is still in the
// print-job folder (its order folders could not all be written), goes back
// into the waiting list; the folders it left unfinished are named in its
// order file and replaced when it is printed again.
//
// A kiosk order on its way into a backup folder carries that folder in its
// order file ("MinilabKiosk"/"MoveTo"), so that a move cut off by a crash
// or a quit is taken up again at the next start, on the backup folders'
// queue, without being counted twice against the backup quota.

#include "C837MiniLab.h"

#include "CMoveFileThread.h"

#include "CKVRedEye5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CRestoreJobDialog.h"
#include "FolderRemoval.h"
#include "KVTool5.h"
#include "KioskOrder.h"
#include "KioskPaths.h"
#include "MinilabImageInfo.h"
#include "OrderItemWriteBack.h"
#include "PromptLayer.h"
#include "SystemDiagnosis.h"
#include "TemplateFill.h"

#include <QDateTime>
#include <QDir>
#include <QScopeGuard>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace tessel::intake;

namespace {

const QString kRestoreFile = QStringLiteral("RestoreWork.xml");
const QString kWork = QStringLiteral("Work");
const QString kJobs = QStringLiteral("Jobs");

// The restore files are written by the GUI thread and the print threads.
QMutex& RestoreLock()
{
    static QMutex mutex;
    return mutex;
}

QString RestoreFolder(const QString& strJobs, const QString& strName)
{
    return strJobs + QStringLiteral("/Restore/") + strName;
}

// The key of a job's copy set: its size class, plus 8 for the second set.
int CopySetKey(int iSizeCode, bool bSecondSet)
{
    const int k = SizeClassOfCode(iSizeCode);
    return k < 0 ? -1 : k + (bSecondSet ? 8 : 0);
}

const char* const kCropKeys[MINILAB_SIZE_SLOTS] = {"rc4x6", "rc5x7", "rc6x8", "rc6x9", "rc8x10", "rc8x12", "rc6xN"};

// Numbers as they are, so that a restored work prints as the queued one.
QString Exact(double v) { return QString::number(v, 'g', 17); }

template <class T>
QString JoinValues(const T* pValues, int n, QString (*text)(T))
{
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << text(pValues[i]);
    return parts.join(QLatin1Char(','));
}

QString IntText(int v) { return QString::number(v); }
QString BoolText(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

QString RectText(const QRectF& r)
{
    return QStringList{Exact(r.x()), Exact(r.y()), Exact(r.width()), Exact(r.height())}.join(QLatin1Char(','));
}

// Splits a list written above into exactly n numbers; false when it holds
// another count or a value that is no number.
bool SplitNumbers(const QString& strText, int n, QList<double>* pValues)
{
    const QStringList parts = strText.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != n)
        return false;
    pValues->clear();
    for (const QString& strPart : parts) {
        bool bOk = false;
        const double v = strPart.toDouble(&bOk);
        if (!bOk || !std::isfinite(v))
            return false;
        pValues->append(v);
    }
    return true;
}

QRectF TextRect(const QString& strText)
{
    QList<double> v;
    return SplitNumbers(strText, 4, &v) ? QRectF(v[0], v[1], v[2], v[3]) : QRectF();
}

// The writes of one record: a picture's own record under its section.
using PutValue = std::function<void(const QString& strSection, const QString& strKey, const QString& strValue)>;

void PutPictureRecord(const PutValue& put, const QString& strSection, const MINILAB_IMAGE_INFO& info)
{
    QStringList regions;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        const MINILAB_IMAGE_REGION& r = info.stImageRegion[k];
        regions << QStringList{Exact(r.dCenterX), Exact(r.dCenterY), Exact(r.dWidth), Exact(r.dHeight),
                               Exact(double(r.fAngle))}
                       .join(QLatin1Char(','));
    }
    put(strSection, QStringLiteral("ImageRegion"), regions.join(QLatin1Char(';')));
    put(strSection, QStringLiteral("PrintCount"), JoinValues<int>(info.iPrintCount, MINILAB_SIZE_SLOTS, IntText));
    put(strSection, QStringLiteral("MattePrintCount"),
        JoinValues<int>(info.iMattePrintCount, MINILAB_SIZE_SLOTS, IntText));
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        put(strSection, QLatin1String(kCropKeys[k]), RectText(CropRect(info, k)));
    put(strSection, QStringLiteral("szDownScale"),
        QStringLiteral("%1,%2").arg(info.szDownScale.width()).arg(info.szDownScale.height()));
    put(strSection, QStringLiteral("iD"), QString::number(info.iD));
    put(strSection, QStringLiteral("iBrightness"), QString::number(info.iBrightness));
    put(strSection, QStringLiteral("Pass"), BoolText(info.bPass));
    // Each effect block byte for byte; "E" for an effect that is off.
    QStringList effects;
    for (int id = 0; id < MINILAB_EFFECT_SLOTS; ++id) {
        const int iBytes = ImageEffectBlockSize(id);
        effects << (info.pIPParam[id] && iBytes > 0
                        ? QString::fromLatin1(QByteArray(static_cast<const char*>(info.pIPParam[id]), iBytes).toHex())
                        : QStringLiteral("E"));
    }
    put(strSection, QStringLiteral("IP"), effects.join(QLatin1Char(';')));
    put(strSection, QStringLiteral("RedEyes"),
        info.pRedEyePara && info.bRedEyeCount > 0
            ? QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(info.pRedEyePara),
                                             int(info.bRedEyeCount * sizeof(tagKV_RedEyePara)))
                                      .toHex())
            : QString());
}

// A picture's record read back; false when the section holds none that is
// whole (the picture then prints with the work's copies).
bool ReadPictureRecord(const std::function<QString(const QString&)>& read, MINILAB_IMAGE_INFO* pInfo)
{
    const QStringList regions = read(QStringLiteral("ImageRegion")).split(QLatin1Char(';'), Qt::KeepEmptyParts);
    QList<double> v;
    if (regions.size() != MINILAB_SIZE_SLOTS)
        return false;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        if (!SplitNumbers(regions.at(k), 5, &v))
            return false;
        pInfo->stImageRegion[k] = {v[0], v[1], v[2], v[3], float(v[4])};
    }
    for (const auto& counts : {std::make_pair("PrintCount", pInfo->iPrintCount),
                               std::make_pair("MattePrintCount", pInfo->iMattePrintCount)}) {
        if (!SplitNumbers(read(QLatin1String(counts.first)), MINILAB_SIZE_SLOTS, &v))
            return false;
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
            counts.second[k] = int32_t(qBound(0.0, v[k], 9999.0));
    }
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        CropRect(*pInfo, k) = TextRect(read(QLatin1String(kCropKeys[k])));
    if (SplitNumbers(read(QStringLiteral("szDownScale")), 2, &v))
        pInfo->szDownScale = QSize(int(qBound(-1.0, v[0], 1e6)), int(qBound(-1.0, v[1], 1e6)));
    pInfo->iD = read(QStringLiteral("iD")).toInt();
    pInfo->iBrightness = read(QStringLiteral("iBrightness")).toInt();
    pInfo->bPass = read(QStringLiteral("Pass")) == QLatin1String("1");
    const QStringList effects = read(QStringLiteral("IP")).split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (int id = 0; id < MINILAB_EFFECT_SLOTS && id < effects.size(); ++id) {
        const QByteArray block = QByteArray::fromHex(effects.at(id).toLatin1());
        // A block of another size is no block of this effect.
        if (effects.at(id) != QLatin1String("E") && ImageEffectBlockSize(id) > 0 &&
            block.size() == ImageEffectBlockSize(id))
            SetImageEffectBlock(pInfo, id, block.constData());
    }
    const QByteArray redEyes = QByteArray::fromHex(read(QStringLiteral("RedEyes")).toLatin1());
    const int iCircles = int(redEyes.size() / int(sizeof(tagKV_RedEyePara)));
    if (iCircles > 0 && iCircles <= 255 && redEyes.size() == iCircles * int(sizeof(tagKV_RedEyePara))) {
        AllocImageRedEyes(pInfo, iCircles);
        std::memcpy(pInfo->pRedEyePara, redEyes.constData(), size_t(redEyes.size()));
    }
    return true;
}

QString ReadKey(const QString& strFile, const QString& strSection, const QString& strKey)
{
    CKVTool5 tool;
    QString strValue;
    tool.ReadProfile(strSection, strKey, strValue, QString(), strFile);
    return strValue;
}

struct RestoreEntry
{
    QString strName;  // the restore folder's name
    QString strXml;   // the order file in the print-job folder's "xml" folder; empty for a work of files
    QList<MINILAB_SELECT_PRINTER_INFO> lstPrinters;
    QHash<int, QString> hashOrderSN; // copy set -> order folder made for it
};

} // namespace

void C837MiniLab::WriteRestoreData(MINILAB_WORK_INFO* pWork)
{
    if (!pWork || !pWork->pItemList || m_iRunMode != 0)
        return;
    const bool bKiosk = !pWork->strKioskName.isEmpty();
    const QString strJobs = pWork->strPrintJobFolder.isEmpty() ? m_setting.m_strPrintJobTempFolder
                                                               : pWork->strPrintJobFolder;
    const int n = pWork->pItemList->GetItemCnt();
    QString strOrder;
    if (bKiosk) {
        // Only an order file of this print-job folder's "xml" folder can be
        // found again.
        const QFileInfo order(pWork->strOrderXml);
        strOrder = order.fileName();
        if (QFileInfo(order.absolutePath()).canonicalFilePath() !=
                QFileInfo(strJobs + QStringLiteral("/xml")).canonicalFilePath() ||
            !IsPlainPathComponent(strOrder))
            return;
        // The items' copies as the work prints them.
        WriteAllOrderItemCopies(pWork);
    }
    const QString strWhat = bKiosk ? QStringLiteral("Kiosk order %1").arg(pWork->strOrderXml)
                                   : QStringLiteral("The work of %1 pictures").arg(n);

    QMutexLocker locker(&RestoreLock());
    // One restore folder per work: a name that another work carries, or
    // whose folder holds another work, is given up for the next free one.
    auto taken = [&](const QString& strName) {
        if (!IsPlainPathComponent(strName))
            return true;
        for (const QList<MINILAB_WORK_INFO*>* pList : {&m_lstEditWorks, &m_lstPrintWorks})
            for (const MINILAB_WORK_INFO* pOther : *pList)
                if (pOther != pWork && pOther->strTimeStamp == strName)
                    return true;
        const QString strFile = RestoreFolder(strJobs, strName) + QLatin1Char('/') + kRestoreFile;
        if (pWork->boRestoreOwned || !QFileInfo::exists(strFile))
            return false;
        // A kiosk work takes up what an earlier queueing of its order left.
        return !bKiosk || ReadKey(strFile, kWork, QStringLiteral("Order")) != strOrder;
    };
    QDateTime when = QDateTime::currentDateTime();
    for (int iTry = 0; iTry < 1000 && taken(pWork->strTimeStamp); ++iTry) {
        when = when.addMSecs(1);
        pWork->strTimeStamp = when.toString(QStringLiteral("yyMMddhhmmsszzz"));
    }
    const QString strFolder = RestoreFolder(strJobs, pWork->strTimeStamp);
    const QString strFile = strFolder + QLatin1Char('/') + kRestoreFile;
    if (!IsPlainPathComponent(pWork->strTimeStamp) || !QDir().mkpath(strFolder) ||
        !PathIsInside(strJobs + QStringLiteral("/Restore"), strFolder)) {
        InsertSystemDiagnosis(m_strDataFolder, kSystemCodeOrderNotWritten,
                              QStringLiteral("%1: its restore folder %2 cannot be made; the work cannot be "
                                             "resumed after a crash.")
                                  .arg(strWhat, strFolder));
        return;
    }
    pWork->boRestoreOwned = true;
    // One save for the whole record; the order folders recorded before (a
    // resumed work) are kept.
    CKVTool5 tool;
    QDomDocument doc;
    QFile* pFile = nullptr;
    bool bOk = tool.InitialWriteProfile(&doc, strFile, &pFile);
    auto put = [&](const QString& strSection, const QString& strKey, const QString& strValue) {
        bOk = bOk && tool.WriteProfile(strSection, strKey, strValue, &doc, pFile, false);
    };
    put(kWork, QStringLiteral("Printers"), QString::number(pWork->lstPrinters.size()));
    for (int i = 0; i < pWork->lstPrinters.size(); ++i) {
        const MINILAB_SELECT_PRINTER_INFO& choice = pWork->lstPrinters.at(i);
        const QString strSection = QStringLiteral("Printer%1").arg(i);
        put(strSection, QStringLiteral("Key"), choice.strPrinterKey);
        put(strSection, QStringLiteral("PaperGroup"), QString::number(choice.iPaperGroup));
        put(strSection, QStringLiteral("Layout"), QString::number(choice.iPrintLayout));
        put(strSection, QStringLiteral("Flag"), choice.bPrinterFlag ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (bKiosk) {
        bOk = bOk && tool.WriteProfile(kWork, QStringLiteral("Order"), strOrder, &doc, pFile, true);
    } else {
        // The work itself: what loading gave it and what the dialogs changed.
        put(kWork, QStringLiteral("Copies"), JoinValues<int>(pWork->iCopies, MINILAB_SIZE_CLASSES, IntText));
        put(kWork, QStringLiteral("Sizes"), JoinValues<bool>(pWork->boSize, MINILAB_SIZE_CLASSES, BoolText));
        put(kWork, QStringLiteral("Matte"), BoolText(pWork->boMatte));
        put(kWork, QStringLiteral("FinishMode"), QString::number(pWork->iFinishMode));
        put(kWork, QStringLiteral("TwoUp"), BoolText(pWork->boTwoUp));
        put(kWork, QStringLiteral("PaperCode"), QString::number(pWork->iPaperCode));
        put(kWork, QStringLiteral("DateFormat"), pWork->strDateFormat);
        put(kWork, QStringLiteral("Barcode"), pWork->strBarcode);
        put(kWork, QStringLiteral("IDTemplate"), pWork->strIDTemplate);
        put(kWork, QStringLiteral("IDPhotoCount"), QString::number(pWork->iIDPhotoCount));
        put(kWork, QStringLiteral("PrintWidth"), QString::number(pWork->iPrintWidth));
        put(kWork, QStringLiteral("PrintHeight"), QString::number(pWork->iPrintHeight));
        put(kWork, QStringLiteral("FunTemplates"), QString::number(pWork->lstFunTemplates.size()));
        for (int i = 0; i < pWork->lstFunTemplates.size(); ++i) {
            const QString strSection = QStringLiteral("FunTemplate%1").arg(i);
            put(strSection, QStringLiteral("LastItem"), QString::number(pWork->lstFunTemplates.at(i).iLastItem));
            put(strSection, QStringLiteral("Path"), pWork->lstFunTemplates.at(i).strTemplatePath);
        }
        for (int i = 0; i < n; ++i) {
            const QString strSection = QStringLiteral("Picture%1").arg(i);
            QVariant path;
            pWork->pItemList->GetItemAttribute(i, ITEM_ATTRI_PATH, &path);
            put(strSection, QStringLiteral("Path"), path.toString());
            const MINILAB_IMAGE_INFO* pInfo = WorkItemRecord(pWork, i);
            put(strSection, QStringLiteral("Record"), BoolText(pInfo != nullptr));
            if (pInfo)
                PutPictureRecord(put, strSection, *pInfo);
        }
        bOk = bOk && tool.WriteProfile(kWork, QStringLiteral("Pictures"), QString::number(n), &doc, pFile, true);
    }
    if (pFile)
        tool.EndWriteProfile(pFile);
    if (!bOk)
        InsertSystemDiagnosis(m_strDataFolder, kSystemCodeOrderNotWritten,
                              QStringLiteral("%1: its restore data %2 cannot be written; the work cannot be "
                                             "resumed after a crash.")
                                  .arg(strWhat, strFile));
}

MINILAB_WORK_INFO* C837MiniLab::LoadRestoredFileWork(const QString& strFile,
                                                     const QList<MINILAB_SELECT_PRINTER_INFO>& lstPrinters)
{
    CKVTool5 tool;
    QDomDocument doc;
    if (!tool.InitialReadProfile(&doc, strFile))
        return nullptr;
    auto read = [&](const QString& strSection, const QString& strKey) {
        QString strValue;
        tool.ReadProfile(strSection, strKey, strValue, QString(), &doc);
        return strValue;
    };
    const int n = qBound(0, read(kWork, QStringLiteral("Pictures")).toInt(), 1000000);
    QStringList lstPaths;
    QHash<QString, QList<int>> hashByPath; // picture path -> its sections, in order
    for (int i = 0; i < n; ++i) {
        const QString strPath = read(QStringLiteral("Picture%1").arg(i), QStringLiteral("Path"));
        if (strPath.isEmpty())
            continue;
        lstPaths << strPath;
        hashByPath[strPath].append(i);
    }
    if (lstPaths.isEmpty())
        return nullptr;
    QList<double> v;
    auto* pWork = new MINILAB_WORK_INFO;
    if (SplitNumbers(read(kWork, QStringLiteral("Copies")), MINILAB_SIZE_CLASSES, &v))
        for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
            pWork->iCopies[k] = int(qBound(0.0, v[k], 9999.0));
    if (SplitNumbers(read(kWork, QStringLiteral("Sizes")), MINILAB_SIZE_CLASSES, &v))
        for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
            pWork->boSize[k] = v[k] != 0.0;
    pWork->boMatte = read(kWork, QStringLiteral("Matte")) == QLatin1String("1");
    pWork->iFinishMode = qBound(0, read(kWork, QStringLiteral("FinishMode")).toInt(), 3);
    pWork->boTwoUp = read(kWork, QStringLiteral("TwoUp")) == QLatin1String("1");
    pWork->iPaperCode = read(kWork, QStringLiteral("PaperCode")).toInt();
    pWork->strDateFormat = read(kWork, QStringLiteral("DateFormat"));
    pWork->strBarcode = read(kWork, QStringLiteral("Barcode"));
    pWork->strIDTemplate = read(kWork, QStringLiteral("IDTemplate"));
    pWork->iIDPhotoCount = qMax(0, read(kWork, QStringLiteral("IDPhotoCount")).toInt());
    bool bWidth = false, bHeight = false;
    const int iWidth = read(kWork, QStringLiteral("PrintWidth")).toInt(&bWidth);
    const int iHeight = read(kWork, QStringLiteral("PrintHeight")).toInt(&bHeight);
    if (bWidth && bHeight) {
        pWork->iPrintWidth = iWidth;
        pWork->iPrintHeight = iHeight;
    }
    const int iFun = qBound(0, read(kWork, QStringLiteral("FunTemplates")).toInt(), 1000);
    for (int i = 0; i < iFun; ++i) {
        const QString strSection = QStringLiteral("FunTemplate%1").arg(i);
        pWork->lstFunTemplates.append({read(strSection, QStringLiteral("LastItem")).toInt(),
                                       read(strSection, QStringLiteral("Path"))});
    }
    pWork->lstPrinters = lstPrinters;

    auto* pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKVListItem5")));
    if (!pList) {
        delete pWork;
        return nullptr;
    }
    pList->SetThumbSize(pWork->boSize[6] ? 461 : 220, pWork->boSize[6] ? 461 : 220);
    pList->Initial(m_strAppFolder, m_strAppFolder + QStringLiteral("/CKvImgRW5"));
    // Chosen files read as their first load read them: each item's angle
    // starts at its EXIF turn again (the restore data keeps no angle, so it
    // is never added twice).
    pList->SetUseExif(true);
    // The pictures as loading takes them; one that is gone or unreadable
    // now is named in the import warning and left out.
    if (!CheckImageFiles(lstPaths, false, pList, -1, QString()) || pList->GetItemCnt() == 0) {
        tool.ReleaseRZ7Class(&pList);
        delete pWork;
        return nullptr;
    }
    pWork->pItemList = pList;
    QHash<QString, int> hashUsed;
    for (int i = 0; i < pList->GetItemCnt(); ++i) {
        QVariant path;
        pList->GetItemAttribute(i, ITEM_ATTRI_PATH, &path);
        const QList<int> sections = hashByPath.value(path.toString());
        const int iUse = hashUsed[path.toString()]++;
        if (iUse >= sections.size())
            continue;
        const QString strSection = QStringLiteral("Picture%1").arg(sections.at(iUse));
        if (read(strSection, QStringLiteral("Record")) != QLatin1String("1"))
            continue;
        auto* pInfo = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(pInfo);
        if (!ReadPictureRecord([&](const QString& strKey) { return read(strSection, strKey); }, pInfo)) {
            ClearImageRecord(pInfo);
            delete pInfo;
            continue;
        }
        pList->SetItemData(i, pInfo);
    }
    const bool bTemplate = !pWork->strIDTemplate.isEmpty() || !pWork->lstFunTemplates.isEmpty();
    if (bTemplate && pWork->iPrintWidth > 0 && pWork->iPrintHeight > 0)
        pList->SetItemPrintSize(0, pList->GetItemCnt() - 1, pWork->iPrintWidth, pWork->iPrintHeight);
    // The ID photos of the ID template, measured again as loading does.
    if (!pWork->strIDTemplate.isEmpty()) {
        auto* pScene =
            static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKvMonScene5")));
        if (pScene) {
            if (ReadIDTemplateWindows(pScene, m_strAppFolder, pWork))
                pList->SetItemPrintSize(0, pList->GetItemCnt() - 1, pWork->iPrintWidth, pWork->iPrintHeight);
            tool.ReleaseRZ7Class(&pScene);
        }
    }
    pList->SetAutoRotate(!bTemplate, pWork->iPrintWidth, pWork->iPrintHeight);
    pList->SetItemAttribute(0, ITEM_ATTRI_SELECT, QVariant(true));
    pList->StartReadThumb();
    pList->StopReadThumb();
    m_lstEditWorks.append(pWork);
    return pWork;
}

bool C837MiniLab::RecordRestoreJob(const MINILAB_JOB_INFO* pJob, const QString& strOrderSN, QString* pstrFile)
{
    if (!pJob || !pJob->pWork || strOrderSN.isEmpty() || m_iRunMode != 0)
        return true;
    const int iKey = CopySetKey(pJob->iSizeCode, pJob->boSecondSet);
    const QString strName = pJob->pWork->strTimeStamp;
    if (iKey < 0 || !IsPlainPathComponent(strName))
        return true;
    const QString strFile = RestoreFolder(JobPrintJobFolder(pJob), strName) + QLatin1Char('/') + kRestoreFile;
    if (pstrFile)
        *pstrFile = strFile;
    QMutexLocker locker(&RestoreLock());
    // A work without restore data (its folder could not be made, which was
    // told then) has none made here: a restart does not take it up.
    if (!QFileInfo::exists(strFile))
        return true;
    CKVTool5 tool;
    return tool.WriteProfile(kJobs, QStringLiteral("Job%1").arg(iKey), strOrderSN, strFile);
}

void C837MiniLab::NoteUnfinishedOrder(const MINILAB_JOB_INFO* pJob)
{
    if (!pJob || !pJob->pWork || pJob->pWork->strKioskName.isEmpty() || !IsPlainPathComponent(pJob->strOrderSN) ||
        m_iRunMode != 0 || !QFileInfo::exists(pJob->pWork->strOrderXml))
        return;
    const QString strXml = pJob->pWork->strOrderXml;
    QMutexLocker locker(&RestoreLock());
    QStringList lst = ReadKey(strXml, QStringLiteral("MinilabKiosk"), QStringLiteral("UnfinishedOrders"))
                          .split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (lst.contains(pJob->strOrderSN))
        return;
    lst << pJob->strOrderSN;
    CKVTool5 tool;
    tool.WriteProfile(QStringLiteral("MinilabKiosk"), QStringLiteral("UnfinishedOrders"), lst.join(QLatin1Char(',')),
                      strXml);
}

void C837MiniLab::RemoveUnfinishedOrders(const QString& strXmlFile)
{
    if (m_iRunMode != 0)
        return;
    QMutexLocker locker(&RestoreLock());
    const QStringList lst = ReadKey(strXmlFile, QStringLiteral("MinilabKiosk"), QStringLiteral("UnfinishedOrders"))
                                .split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (lst.isEmpty())
        return;
    const QString strJobs = m_setting.m_strPrintJobTempFolder;
    for (const QString& strSN : lst) {
        const QString strFolder = ResolveInside(strJobs + QStringLiteral("/clientdata/orderdata"), strSN);
        if (!strFolder.isEmpty() && QFileInfo(strFolder).isDir() &&
            !QFileInfo::exists(strJobs + QStringLiteral("/clientdata/order/") + strSN + QStringLiteral(".finish")))
            RemoveFolderTree(strFolder, QString());
    }
    CKVTool5 tool;
    tool.WriteProfile(QStringLiteral("MinilabKiosk"), QStringLiteral("UnfinishedOrders"), QString(), strXmlFile);
}

void C837MiniLab::OfferKioskOrderAgain(const QString& strXmlFile)
{
    if (strXmlFile.isEmpty() || m_lstWaitOrderXml.contains(strXmlFile))
        return;
    m_lstWaitOrderXml.append(strXmlFile);
    // The console offers only orders whose incoming entry lies in the
    // incoming folder: the one this order's upload had.
    m_lstWaitOrderFolder.append(m_setting.m_strIncomeImgFolder + QStringLiteral("/xml/") +
                                QFileInfo(strXmlFile).fileName());
    ConsoleUpdateButtonStates();
}

void C837MiniLab::TakeWaitingKioskOrder(const QString& strXmlFile)
{
    const int iPos = int(m_lstWaitOrderXml.indexOf(strXmlFile));
    if (iPos < 0)
        return;
    m_lstWaitOrderXml.removeAt(iPos);
    if (iPos < m_lstWaitOrderFolder.size())
        m_lstWaitOrderFolder.removeAt(iPos);
    ConsoleUpdateButtonStates();
}

void C837MiniLab::RestoreUnfinishedWorks()
{
    if (m_iRunMode != 0)
        return;
    const QString strJobs = m_setting.m_strPrintJobTempFolder;
    CKVTool5 tool;

    // The backups: moves that a crash or a quit cut off (or that had not
    // begun) taken up again and counted once, and the books settled, on
    // the backup folders' one queue after the work asked there before.
    const QDir xmlDir(strJobs + QStringLiteral("/xml"));
    BackupQueue()->AddStartJobs(strJobs, m_setting.m_strProcessImgFolder, BackupQuota());

    // The works that were queued and did not finish.
    QList<RestoreEntry> lstEntries;
    const QDir restoreDir(strJobs + QStringLiteral("/Restore"));
    for (const QString& strName : restoreDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString strFolder = restoreDir.filePath(strName);
        const QString strFile = strFolder + QLatin1Char('/') + kRestoreFile;
        if (!IsPlainPathComponent(strName) || QFileInfo(strFolder).isSymLink() || !QFileInfo::exists(strFile))
            continue;
        // The folder of a work this run holds already is no crash's.
        bool bLive = false;
        for (const QList<MINILAB_WORK_INFO*>* pList : {&m_lstEditWorks, &m_lstPrintWorks})
            for (const MINILAB_WORK_INFO* pWork : *pList)
                bLive = bLive || pWork->strTimeStamp == strName;
        if (bLive)
            continue;
        RestoreEntry entry;
        entry.strName = strName;
        const QString strOrder = ReadKey(strFile, kWork, QStringLiteral("Order"));
        if (!strOrder.isEmpty()) {
            entry.strXml = ResolveInside(strJobs + QStringLiteral("/xml"), strOrder);
            // The order is gone (moved on): nothing is left to restore.
            if (entry.strXml.isEmpty() || !QFileInfo(entry.strXml).isFile() ||
                !ReadKey(entry.strXml, QStringLiteral("MinilabKiosk"), QStringLiteral("MoveTo")).isEmpty()) {
                RemoveFolderTree(strFolder, QString());
                continue;
            }
        } else if (ReadKey(strFile, kWork, QStringLiteral("Pictures")).toInt() <= 0) {
            // Neither an order nor pictures: nothing to restore.
            RemoveFolderTree(strFolder, QString());
            continue;
        }
        const int iPrinters = qBound(0, ReadKey(strFile, kWork, QStringLiteral("Printers")).toInt(), 16);
        for (int i = 0; i < iPrinters; ++i) {
            const QString strSection = QStringLiteral("Printer%1").arg(i);
            MINILAB_SELECT_PRINTER_INFO choice;
            choice.strPrinterKey = ReadKey(strFile, strSection, QStringLiteral("Key"));
            choice.iPaperGroup = ReadKey(strFile, strSection, QStringLiteral("PaperGroup")).toInt();
            choice.iPrintLayout = ReadKey(strFile, strSection, QStringLiteral("Layout")).toInt();
            choice.bPrinterFlag = ReadKey(strFile, strSection, QStringLiteral("Flag")) == QLatin1String("1");
            entry.lstPrinters.append(choice);
        }
        for (int iKey = 0; iKey < 16; ++iKey) {
            const QString strSN = ReadKey(strFile, kJobs, QStringLiteral("Job%1").arg(iKey));
            if (IsPlainPathComponent(strSN))
                entry.hashOrderSN.insert(iKey, strSN);
        }
        lstEntries.append(entry);
    }
    // Orders of the print-job folder that nothing holds any more (a work
    // whose order folders could not be written, a work left open when the
    // station ended): back into the waiting list, to be loaded and printed
    // again. An order whose upload is still in the incoming folder comes
    // back through its copy.
    QStringList lstHeld;
    for (const RestoreEntry& entry : qAsConst(lstEntries))
        if (!entry.strXml.isEmpty())
            lstHeld << QFileInfo(entry.strXml).fileName();
    for (const QString& strName : xmlDir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        const QString strXml = xmlDir.filePath(strName);
        const QString strUploadXml = UploadOrderFileOf(strXml, m_setting.m_strIncomeImgFolder);
        if (lstHeld.contains(strName) || m_lstWaitOrderXml.contains(strXml) ||
            (!strUploadXml.isEmpty() && QFileInfo::exists(strUploadXml) &&
             ReadKey(strUploadXml, QStringLiteral("JobInfo"), QStringLiteral("Data_Folder")) ==
                 ReadKey(strXml, QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"))) ||
            !ReadKey(strXml, QStringLiteral("MinilabKiosk"), QStringLiteral("MoveTo")).isEmpty())
            continue;
        OfferKioskOrderAgain(strXml);
    }
    if (lstEntries.isEmpty())
        return;

    CRestoreJobDialog dialog(&m_byLanguage, this);
    dialog.SetJobCount(int(lstEntries.size()));
    QList<QPair<MINILAB_WORK_INFO*, int>> lstRestored;
    for (int i = 0; i < lstEntries.size(); ++i) {
        const RestoreEntry& entry = lstEntries.at(i);
        const int iBefore = int(m_lstEditWorks.size());
        if (entry.strXml.isEmpty())
            LoadRestoredFileWork(RestoreFolder(strJobs, entry.strName) + QLatin1Char('/') + kRestoreFile,
                                 entry.lstPrinters);
        else
            LoadKioskOrder(entry.strXml, entry.lstPrinters);
        if (m_lstEditWorks.size() > iBefore) {
            MINILAB_WORK_INFO* pWork = m_lstEditWorks.last();
            pWork->strTimeStamp = entry.strName;
            pWork->boRestoreOwned = true;
            lstRestored.append({pWork, i});
        } else if (entry.strXml.isEmpty()) {
            InsertSystemDiagnosis(m_strDataFolder, kSystemCodeOrderNotWritten,
                                  QStringLiteral("A work of chosen pictures could not be loaded again after a "
                                                 "restart (none of its pictures can be read); its restore data "
                                                 "stays in %1.")
                                      .arg(RestoreFolder(strJobs, entry.strName)));
        } else {
            InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                                  QStringLiteral("Kiosk order %1 could not be loaded again after a restart; its "
                                                 "restore data stays in %2.")
                                      .arg(entry.strXml, RestoreFolder(strJobs, entry.strName)));
        }
        dialog.SetJobRow(i);
    }
    if (lstRestored.isEmpty())
        return;
    // Whatever the operator answers, the console's buttons then show the
    // works as they are: sent, or open for editing.
    const auto updateButtons = qScopeGuard([this] { ConsoleUpdateButtonStates(); });
    if (tessel::RunModalDialog(&dialog) != 1) {
        // Left open: the works are the operator's to print or close, as
        // after loading; they are no longer queued works to restore.
        for (const auto& restored : qAsConst(lstRestored))
            RemoveFolderTree(RestoreFolder(strJobs, restored.first->strTimeStamp) + QLatin1Char('/'), QString());
        return;
    }
    const QString strOrderData = strJobs + QStringLiteral("/clientdata/orderdata");
    const QString strMarkers = strJobs + QStringLiteral("/clientdata/order/");
    for (const auto& restored : qAsConst(lstRestored)) {
        MINILAB_WORK_INFO* pWork = restored.first;
        const RestoreEntry& entry = lstEntries.at(restored.second);
        unsigned int uiDone = 0;
        for (auto it = entry.hashOrderSN.cbegin(); it != entry.hashOrderSN.cend(); ++it) {
            if (QFileInfo::exists(strMarkers + it.value() + QStringLiteral(".finish"))) {
                uiDone |= 1u << it.key();
                continue;
            }
            // A folder without its marker was cut off: it is made again.
            const QString strFolder = ResolveInside(strOrderData, it.value());
            if (!strFolder.isEmpty() && QFileInfo(strFolder).isDir())
                RemoveFolderTree(strFolder, QString());
        }
        pWork->uiRestoredJobsDone = uiDone;
        priorityPrint(false, pWork);
    }
    // A work whose copy sets were all finished ends now.
    ConsoleRefreshJobList(false);
}
