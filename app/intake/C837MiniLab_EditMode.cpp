// The main window's work of the edit and job modes, pictures added to an
// open work, and a picture's saved settings taken back from the
// saved-picture log.

#include "C837MiniLab.h"

#include "CKvListItem5.h"
#include "EditModeUnits.h"
#include "KVTool5.h"
#include "PageComposition.h"
#include "PaperCodes.h"
#include "SavePicAgent.h"
#include "SavePicLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The printer key of an edit-mode work's one printer choice; the print
// request takes a bound printer in its place when no printer has that key.
const QString kEditModePrinterKey = QStringLiteral("5RT908172634409");

} // namespace

void C837MiniLab::loadFiles_Edit_Mode(QStringList lstFiles, bool bScanSubFolder)
{
    CKVTool5 tool;
    // 1
    CKvListItem5* pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKVListItem5")));
    if (!pList)
        return;
    // 2
    const DefaultPrintChoice before = ConsoleDefaultPrint(false);
    const int iThumb = before.iPrintValue[6] > 0 ? 461 : 220;
    pList->SetThumbSize(iThumb, iThumb);
    pList->Initial(m_strAppFolder, m_strAppFolder + QStringLiteral("/CKvImgRW5"));
    pList->SetUseExif(false);
    // 3
    const QString strTimeStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmsszzz"));
    // 4
    // The rendered pictures are named by their units' numbers, zero-padded,
    // so the list's name order is the order of the units; each picture
    // keeps its unit's number (its copies, its saved name) through its name.
    if (!CollectFolderImages(lstFiles, bScanSubFolder, pList)) {
        tool.ReleaseRZ7Class(&pList);
        return;
    }
    // 5
    const DefaultPrintChoice choice = ConsoleDefaultPrint(true);
    // 6
    MINILAB_WORK_INFO* pWork = new MINILAB_WORK_INFO;
    for (int i = 0; i < MINILAB_SIZE_CLASSES; ++i)
        pWork->iCopies[i] = choice.iPrintValue[i];
    pWork->iCopies[2] = 10;
    pWork->strClientRecordFolder = m_strRunText;
    pWork->strEditImageFolder = m_strSaveEditFolder;
    pWork->iEditUnitBase = tessel::editmode::NextFreeNumber(tessel::editmode::ListUnits(m_strRunText));
    MINILAB_SELECT_PRINTER_INFO printer;
    printer.strPrinterKey = kEditModePrinterKey;
    printer.bPrinterFlag = true;
    pWork->lstPrinters.append(printer);
    // 7: the order's paper and finish, the last ServiceTable row's. The
    // database is only read: a missing one is not created.
    const QString strConnection = QStringLiteral("loadfileseditmode");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConnection);
        db.setDatabaseName(m_strRunText + QStringLiteral("/ClientRecord.sqlite"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (QFileInfo(m_strRunText + QStringLiteral("/ClientRecord.sqlite")).isFile() && db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("Select * from ServiceTable"))) {
                const int iPaper = query.record().indexOf(QStringLiteral("PaperId"));
                const int iMatte = query.record().indexOf(QStringLiteral("Matte"));
                while (query.next()) {
                    pWork->iPaperCode = iPaper >= 0 ? query.value(iPaper).toInt() : 0;
                    const int iFinish = iMatte >= 0 ? query.value(iMatte).toInt() : 0;
                    pWork->iFinishMode = iFinish;
                    pWork->boMatte = iFinish == 1 || iFinish == 3;
                }
            }
            query.clear();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(strConnection);
    // 8
    for (bool& bSize : pWork->boSize)
        bSize = false;
    const int iClass = SizeClassOfPaperId(pWork->iPaperCode);
    if (iClass >= 0)
        pWork->boSize[iClass] = true;
    // 9
    pWork->iRunMode = m_iRunMode;
    pWork->strKioskName.clear();
    pWork->pItemList = pList;
    pWork->strDateFormat = choice.byDatePrint ? choice.strDateFormat : QString();
    pWork->strTimeStamp = strTimeStamp;
    // 10, 11
    pList->SetItemAttribute(0, ITEM_ATTRI_SELECT, true);
    pList->SetAutoRotate(true, pWork->iPrintWidth, pWork->iPrintHeight);
    // 12
    m_lstEditWorks.append(pWork);
    // 13: the thumbnails are read once, before the work dialog takes the list.
    pList->StartReadThumb();
    pList->StopReadThumb();
    // 14
    m_iCurrentWork = int(m_lstEditWorks.size()) - 1;
    ConsoleShowWorkDialog();
    ConsoleHide();
}

void C837MiniLab::loadFiles(QStringList lstFiles, bool bScanSubFolder, int iWorkInfoIndex, QString strTemplatePath)
{
    if (iWorkInfoIndex < 0 || iWorkInfoIndex >= m_lstEditWorks.size())
        return;
    MINILAB_WORK_INFO* pWork = m_lstEditWorks.at(iWorkInfoIndex);
    if (!pWork)
        return;
    CheckImageFiles(lstFiles, bScanSubFolder, pWork->pItemList, iWorkInfoIndex, strTemplatePath);
}

void C837MiniLab::LoadSavedPictureSettings(MINILAB_WORK_INFO* pWork, QString strTemplatePath, int iItemIndex)
{
    if (!pWork || !pWork->pItemList || !m_pSavePicAgent)
        return;
    const QString strKey = BuildJobName(pWork, iItemIndex, strTemplatePath);
    const QString strName = m_pSavePicAgent->PictureFolderOf(strKey);
    if (strName.isEmpty())
        return;
    const QString strFolder = m_setting.m_strSavePicFolder + QLatin1Char('/') + strName;
    if (!QFileInfo(strFolder).isDir())
        return;
    ReadSavePicLog(pWork, iItemIndex, m_pSavePicAgent, strFolder + QStringLiteral("/savePicLog.xml"));
}
