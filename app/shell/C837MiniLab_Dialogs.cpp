// The main window's three full-screen dialogs: the operator console, the
// work dialog and the single-image edit dialog. Each is a child sub-window
// of the screen's size over the main window; switching to the console or
// the work dialog waits 20 ms on a single-shot timer, so that of several
// requests in a row only the last is carried out, and never inside the slot
// that received the dialog's signal.

#include "C837MiniLab.h"
#include "CImageProcessDialog5.h"
#include "CKVWorkImageDlg5.h"
#include "CKvMonScene5.h"
#include "CMainCtrlDialog.h"
#include "EditModeUnits.h"
#include "FileReplace.h"
#include "KVTool5.h"
#include "QuickAdjustActions.h"
#include "SystemDiagnosis.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QSaveFile>

#include <algorithm>

namespace {

// The work dialog and the image dialog as widgets.
QWidget* AsWidget(CKVWorkImageDlg5* pDialog) { return pDialog; }
QWidget* AsWidget(CImageProcessDialog5* pDialog) { return pDialog; }

template <class T>
void DeleteDialog(T*& pDialog)
{
    if (QWidget* pWidget = AsWidget(pDialog))
        delete pWidget;
    pDialog = nullptr;
}

void SetCursorOf(QWidget* pWidget, Qt::CursorShape shape)
{
    if (pWidget)
        pWidget->setCursor(shape);
}

} // namespace

QString FunctionButtonStepText(const MINILAB_FUNCTION_BUTTON_INFO& button, const QStringList& lstQuickAdjustNames,
                               int iQuickAdjustUnit)
{
    const int iIndex = button.iIndex;
    if (!IsSteppedQuickAdjust(iIndex) || iIndex >= lstQuickAdjustNames.size())
        return button.strText;
    const QString& strName = lstQuickAdjustNames.at(iIndex);
    if (!button.strText.startsWith(strName))
        return button.strText;
    return strName + QuickAdjustStepText(iIndex, iQuickAdjustUnit);
}

void C837MiniLab::DeleteEditDialogs()
{
    DeleteDialog(m_pWorkDialog);
    DeleteDialog(m_pImageDialog);
}

bool C837MiniLab::TakeConsoleSettings()
{
    if (!m_pMainCtrlDialog)
        return false;
    m_pMainCtrlDialog->GetDefaultPrintSetting(true);
    const MINILAB_CONSOLE_INFO& info = m_mainCtrlInfo;
    m_setting.m_byDefaultPrint = info.bDefaultPrint;
    std::copy(std::begin(info.iPrintValue), std::end(info.iPrintValue), std::begin(m_setting.m_iPrintValue));
    m_setting.m_boIndexSplite = info.boIndexSplite != 0;
    m_setting.m_strFunTemplate = info.strFunTemplate;
    m_setting.m_strIDTemplate = info.strIDTemplate;
    m_setting.m_strIncomeImgFolder = info.strIncomeFolder;
    SetPrintJobFolder(info.strPrintJobFolder);
    m_setting.m_strProcessImgFolder = info.strProcessFolder;
    m_setting.m_strDateFormat = info.strDateFormat;
    m_setting.m_byUseTemplate = info.bUseTemplate;
    m_setting.m_lstFunTemplateRecent = info.lstRecentFunTemplate;
    m_setting.m_lstIDTemplateRecent = info.lstRecentIDTemplate;
    m_setting.m_strOpenFilePath = info.strOpenFilePath;
    m_setting.m_iOpenFileView = info.iOpenFileView;
    m_setting.m_boAutoAssign = info.boAutoAssign != 0;
    m_setting.m_boScanSubFolder = info.boScanSubFolder != 0;
    m_setting.m_boAutoSelectPrinter = info.boAutoSelectPrinter != 0;
    m_setting.m_boDatePrint = info.boDatePrint != 0;
    m_setting.m_lstSelectPrinter = info.lstSelectPrinter;
    return true;
}

void C837MiniLab::ShowDialogOfMode(unsigned char bMode)
{
    switch (bMode) {
    case 0: CreateMainCtrlDialog(); break;
    case 1: CreateWorkImageDialog(); break;
    case 2: CreateImageProcessDialog(); break;
    default: break;
    }
}

void C837MiniLab::CreateMainCtrlDialog()
{
    // 1: the console's working copy of the settings.
    MINILAB_CONSOLE_INFO& info = m_mainCtrlInfo;
    info.bLanguage = m_byLanguage;
    info.bDefaultPrint = m_setting.m_byDefaultPrint;
    info.boIndexSplite = m_setting.m_boIndexSplite ? 1 : 0;
    info.bUseTemplate = m_setting.m_byUseTemplate;
    info.boAutoAssign = m_setting.m_boAutoAssign ? 1 : 0;
    info.boScanSubFolder = m_setting.m_boScanSubFolder ? 1 : 0;
    info.boAutoSelectPrinter = m_setting.m_boAutoSelectPrinter ? 1 : 0;
    info.boDatePrint = m_setting.m_boDatePrint ? 1 : 0;
    info.pboSaveShareFolderJPG = &m_setting.m_boSaveShareFolderJPG;
    std::copy(std::begin(m_setting.m_uiKeyMap), std::end(m_setting.m_uiKeyMap), std::begin(info.lKeyMap));
    info.iQuickAdjustUnit = m_setting.m_iQuickAdjustUnit;
    std::copy(std::begin(m_setting.m_iPrintValue), std::end(m_setting.m_iPrintValue), std::begin(info.iPrintValue));
    info.piPriorityCounter = &m_iPriorityCounter;
    info.strAppFolder = m_strAppFolder;
    info.strDataFolder = m_strDataFolder;
    info.strHomeFolder = m_strHomeFolder;
    info.strFunTemplate = m_setting.m_strFunTemplate;
    info.strIDTemplate = m_setting.m_strIDTemplate;
    info.strIncomeFolder = m_setting.m_strIncomeImgFolder;
    info.strPrintJobFolder = m_setting.m_strPrintJobTempFolder;
    info.strProcessFolder = m_setting.m_strProcessImgFolder;
    info.strDateFormat = m_setting.m_strDateFormat;
    info.strOpenFilePath = m_setting.m_strOpenFilePath;
    info.iOpenFileView = m_setting.m_iOpenFileView;
    info.lstSelectPrinter = m_setting.m_lstSelectPrinter;
    info.lstRecentFunTemplate = m_setting.m_lstFunTemplateRecent;
    info.lstRecentIDTemplate = m_setting.m_lstIDTemplateRecent;
    info.pEditWorkList = &m_lstEditWorks;
    info.pPrintWorkList = &m_lstPrintWorks;
    info.pPrinterTable = &m_setting.m_hashPrinters;
    info.pKioskOrderList = &m_lstWaitOrderXml;
    info.pKioskFolderList = &m_lstWaitOrderFolder;
    info.pfnUploadKept = [this](const QString& strUploadXml) { HandKeptUploadToIntake(strUploadXml); };
    info.pFunctionButtons = m_setting.m_functionButton;
    info.iRunMode = m_iRunMode;
    info.strEditFolder.clear();
    // 2
    m_pMainCtrlDialog = new CMainCtrlDialog(&info, this, Qt::CustomizeWindowHint);
    CMainCtrlDialog* pConsole = m_pMainCtrlDialog;
    // 3: the console's signals, in this order.
    connect(pConsole, &CMainCtrlDialog::loadFiles, this,
            qOverload<QStringList, QList<MINILAB_SELECT_PRINTER_INFO>, bool>(&C837MiniLab::loadFiles));
    connect(pConsole, &CMainCtrlDialog::loadFiles_Edit_Mode, this, &C837MiniLab::loadFiles_Edit_Mode);
    connect(pConsole, &CMainCtrlDialog::resumeWork, this, &C837MiniLab::showCWorkImageDialog);
    connect(pConsole, &CMainCtrlDialog::changeJobTable, this, &C837MiniLab::changeJobTable);
    connect(pConsole, &CMainCtrlDialog::changePrinter, this, &C837MiniLab::changePrinter);
    connect(pConsole, &CMainCtrlDialog::pausePrinter, this, &C837MiniLab::pausePrinter);
    connect(pConsole, &CMainCtrlDialog::loadOXM, this, &C837MiniLab::loadOXM);
    connect(pConsole, &CMainCtrlDialog::moveJobs, this, &C837MiniLab::moveJob);
    connect(pConsole, &CMainCtrlDialog::editTask, this, &C837MiniLab::editTask);
    connect(pConsole, &CMainCtrlDialog::loadBackendSetting, this, &C837MiniLab::loadBackendSetting);
    connect(pConsole, &CMainCtrlDialog::quitAp, this, &C837MiniLab::quitAPForButton);
    // What the operator accepted in the key map or took the last photos
    // from is written at once, not only at the clean end.
    const auto saveAtOnce = [this] {
        if (!SaveStationSettings())
            TellSettingsNotSaved();
    };
    connect(pConsole, &CMainCtrlDialog::keyMapAccepted, this, saveAtOnce);
    connect(pConsole, &CMainCtrlDialog::openFileAccepted, this, saveAtOnce);
    connect(pConsole, qOverload<int, MINILAB_JOB_INFO*>(&CMainCtrlDialog::reprintItem), this,
            &C837MiniLab::reprintItem);
    connect(pConsole, &CMainCtrlDialog::moveXmlToFolder, this, &C837MiniLab::moveXmlToFolder);
    connect(pConsole, &CMainCtrlDialog::destroyedPriorityPrinterMenu, this,
            &C837MiniLab::destroyedPriorityPrinterMenu);
    connect(pConsole, &CMainCtrlDialog::preShowPriorityPrinterMenu, this, &C837MiniLab::preShowPriorityPrinterMenu);
    // 4, 5
    pConsole->setWindowFlags(Qt::SubWindow);
    pConsole->setGeometry(0, 0, m_iScreenWidth, m_iScreenHeight);
    if (m_iRunMode == 0) {
        // 6
        pConsole->show();
        pConsole->LayoutLogo();
    } else {
        // 7: edit mode loads the order's pages as one work.
        info.strEditFolder = m_strSaveEditFolder;
        const QStringList lstLeftOut = ExportEditModePages();
        if (!lstLeftOut.isEmpty()) {
            // The units left out are told once the window shows, with a row
            // in the system log; their files stay as they are.
            const QString strNote =
                QStringLiteral("Order %1: %2 left out of the work and not changed: %3. Every other unit keeps "
                               "its own number.")
                    .arg(m_strRunText)
                    .arg(lstLeftOut.size() == 1 ? QStringLiteral("one unit is") : QStringLiteral("%1 units are").arg(lstLeftOut.size()))
                    .arg(DiagnosisNameList(lstLeftOut));
            InsertSystemDiagnosis(m_strDataFolder, kSystemCodeEditUnitLeftOut, strNote);
            QMetaObject::invokeMethod(
                this, [this, strNote] { ShowMessage(QMessageBox::Warning, QStringLiteral("Warning"), strNote, false); },
                Qt::QueuedConnection);
        }
        pConsole->StartEditMode();
        pConsole->hide();
    }
}

void C837MiniLab::CreateWorkImageDialog()
{
    // 1, 2
    MINILAB_WORKDLG_INFO& info = m_workDlgInfo;
    info.boScanSubFolder = m_mainCtrlInfo.boScanSubFolder != 0;
    info.wLanguage = m_byLanguage;
    info.strAppFolder = m_strAppFolder;
    info.pEditWorkList = &m_lstEditWorks;
    info.iPoolValue = 0;
    info.strOpenFilePath = m_mainCtrlInfo.strOpenFilePath;
    info.pPrinterTable = &m_setting.m_hashPrinters;
    info.dResolutionFactor = m_setting.m_dResolutionFactor;
    info.iQuickAdjustUnit = m_setting.m_iQuickAdjustUnit;
    info.pSavePicAgent = m_pSavePicAgent;
    // 3: the print-job folder: the order's own folder in "-Edit" mode,
    // otherwise the one the console holds. In normal mode the restore
    // folder follows a folder the console took over meanwhile.
    if (m_iRunMode == 0)
        SetPrintJobFolder(m_mainCtrlInfo.strPrintJobFolder);
    info.strRestoreFolder = m_setting.m_strPrintJobTempFolder + QStringLiteral("/Restore");
    if (m_iRunMode == 1) {
        m_strRunText.replace(QLatin1Char('\\'), QLatin1Char('/'));
        SetPrintJobFolder(m_strRunText);
    } else if (m_iRunMode != 0) {
        SetPrintJobFolder(m_mainCtrlInfo.strPrintJobFolder);
    }
    // 4
    const MINILAB_FUNCTION_BUTTON_INFO* pButtons =
        m_mainCtrlInfo.pFunctionButtons ? m_mainCtrlInfo.pFunctionButtons : m_setting.m_functionButton;
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i) {
        info.functionButton[i] = pButtons[i];
        info.functionButton[i].strText =
            FunctionButtonStepText(pButtons[i], m_lstQuickAdjustNames, m_setting.m_iQuickAdjustUnit);
    }
    // 5
    std::copy(std::begin(m_mainCtrlInfo.lKeyMap), std::end(m_mainCtrlInfo.lKeyMap), std::begin(info.lKeyMap));
    info.plstRecentFunTemplate = &m_mainCtrlInfo.lstRecentFunTemplate;
    // 6: one work dialog at a time; one that exists is shown again.
    if (m_pWorkDialog) {
        m_pWorkDialog->show();
        return;
    }
    auto* pDialog = new CKVWorkImageDlg5(&info, m_iScreenWidth, m_iScreenHeight, this, Qt::WindowFlags());
    m_pWorkDialog = pDialog;
    connect(pDialog, &CKVWorkImageDlg5::Print, this, &C837MiniLab::priorityPrint);
    connect(pDialog, &CKVWorkImageDlg5::CloseWorkImageDialog, this, &C837MiniLab::closeWorkImageDialog);
    connect(pDialog, &CKVWorkImageDlg5::next, this, &C837MiniLab::nextWorkImageDialog);
    connect(pDialog, &CKVWorkImageDlg5::AddPic, this,
            qOverload<QStringList, bool, int, QString>(&C837MiniLab::loadFiles));
    // 7
    pDialog->setWindowFlags(Qt::SubWindow);
    pDialog->setGeometry(0, 0, m_iScreenWidth, m_iScreenHeight);
    pDialog->show();
}

void C837MiniLab::CreateImageProcessDialog()
{
    // 1
    MINILAB_IMAGEDLG_INFO& info = m_imageDlgInfo;
    info.bLanguage = m_byLanguage;
    info.strAppFolder = m_strAppFolder;
    info.pEditWorkList = &m_lstEditWorks;
    info.strRestoreFolder = m_setting.m_strPrintJobTempFolder + QStringLiteral("/Restore");
    info.dResolutionFactor = m_setting.m_dResolutionFactor;
    info.iQuickAdjustUnit = m_setting.m_iQuickAdjustUnit;
    info.pSavePicAgent = m_pSavePicAgent;
    // 2
    CKVTool5 tool;
    QString strUnit;
    tool.ReadProfile(QStringLiteral("SystemInfo"), QStringLiteral("MeasureUnit"), strUnit, QString(),
                     m_strDataFolder + QStringLiteral("/N480BackendSet.xml"));
    bool bOk = false;
    info.iMeasureUnit = strUnit.toInt(&bOk, 10);
    if (!bOk)
        info.iMeasureUnit = 0;
    // 3
    std::copy(std::begin(m_mainCtrlInfo.lKeyMap), std::end(m_mainCtrlInfo.lKeyMap), std::begin(info.lKeyMap));
    // 4: one edit dialog at a time.
    DeleteDialog(m_pImageDialog);
    auto* pDialog = new CImageProcessDialog5(&info, m_iScreenWidth, m_iScreenHeight, this, Qt::SubWindow);
    m_pImageDialog = pDialog;
    connect(pDialog, &CImageProcessDialog5::Print, this, &C837MiniLab::priorityPrint);
    connect(pDialog, &CImageProcessDialog5::CloseWorkImageDialog, this, &C837MiniLab::closeWorkImageDialog);
    connect(pDialog, &CImageProcessDialog5::ToPrevious, this, &C837MiniLab::showCWorkImageDialog);
    connect(pDialog, &CImageProcessDialog5::fillStruct, this, &C837MiniLab::defaultFillStruct);
    // 5
    pDialog->setWindowFlags(Qt::SubWindow);
    pDialog->setGeometry(0, 0, m_iScreenWidth, m_iScreenHeight);
    pDialog->show();
}

void C837MiniLab::showCWorkImageDialog()
{
    m_iPendingDialog = 1;
    m_dialogTimer.setSingleShot(true);
    m_dialogTimer.start(20);
}

void C837MiniLab::closeWorkImageDialog()
{
    m_iPendingDialog = 0;
    m_dialogTimer.setSingleShot(true);
    m_dialogTimer.start(20);
}

void C837MiniLab::showImageDlg()
{
    // 1
    const int iPending = m_iPendingDialog;
    m_iPendingDialog = -1;
    m_dialogTimer.stop();
    if (iPending == 0) {
        // 2: back to the console.
        SetCursorOf(AsWidget(m_pWorkDialog), Qt::WaitCursor);
        SetCursorOf(AsWidget(m_pImageDialog), Qt::WaitCursor);
        if (m_pMainCtrlDialog) {
            m_pMainCtrlDialog->setCursor(Qt::ArrowCursor);
            m_pMainCtrlDialog->UpdateButtonStates();
            m_pMainCtrlDialog->show();
        }
        if (m_iRunMode == 1 || m_iRunMode == 2)
            quitAP();
        DeleteDialog(m_pWorkDialog);
        DeleteDialog(m_pImageDialog);
        // The dialogs had the keys: the console takes them back, so that its
        // shortcuts act without a click first.
        if (m_pMainCtrlDialog)
            m_pMainCtrlDialog->TakeKeyFocus();
        // Works closed in the work dialog hold their kiosk copies no more.
        UpdateHeldKioskCopies();
    } else if (iPending == 1) {
        // 3: to the work dialog.
        SetCursorOf(AsWidget(m_pImageDialog), Qt::WaitCursor);
        SetCursorOf(m_pMainCtrlDialog, Qt::WaitCursor);
        DeleteDialog(m_pImageDialog);
        if (m_pMainCtrlDialog)
            m_pMainCtrlDialog->hide();
        if (!m_pWorkDialog)
            ShowDialogOfMode(1);
        if (QWidget* pWork = AsWidget(m_pWorkDialog)) {
            pWork->show();
            pWork->setCursor(Qt::ArrowCursor);
        }
    }
}

void C837MiniLab::nextWorkImageDialog(int iItemIndex)
{
    SetCursorOf(AsWidget(m_pWorkDialog), Qt::WaitCursor);
    m_imageDlgInfo.iItemIndex = iItemIndex;
    ShowDialogOfMode(2);
    // The work dialog goes only when the edit dialog came: a picture that
    // cannot be edited never leaves the operator on an empty screen.
    if (QWidget* pWork = AsWidget(m_pWorkDialog)) {
        if (AsWidget(m_pImageDialog))
            pWork->hide();
        else
            SetCursorOf(pWork, Qt::ArrowCursor);
    }
    SetCursorOf(AsWidget(m_pImageDialog), Qt::ArrowCursor);
}

void C837MiniLab::editTask(MINILAB_WORK_INFO* pWorkInfo)
{
    // 1
    if (!pWorkInfo)
        return;
    // 2: every job of the work leaves its printer's queue.
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
        for (MINILAB_JOB_INFO* pJob : {pWorkInfo->pJobs[k], pWorkInfo->pMatteJobs[k]}) {
            if (!pJob)
                continue;
            if (MINILAB_PRINTER_INFO* pPrinter = pJob->pPrinter) {
                const int p = pJob->iPriority;
                const int iSlot = pPrinter->iSlotIndex;
                if (iSlot >= 0 && iSlot < MINILAB_PRINTER_SLOTS) {
                    QWriteLocker locker(&m_printerSlot[iSlot].queueLock);
                    for (MINILAB_JOB_INFO* pOther : qAsConst(pPrinter->property.lstJobs))
                        if (pOther && pOther->iPriority > p && pOther->iPriority <= 9)
                            --pOther->iPriority;
                    pPrinter->property.lstJobs.removeOne(pJob);
                }
                if (p >= 1 && p <= 9)
                    --pPrinter->iPriorityCounter;
            }
            pJob->boWithdrawn = true;
        }
    }
    // 3, 4: the work has one owner list again, the open works.
    m_lstPrintWorks.removeAll(pWorkInfo);
    if (!m_lstEditWorks.contains(pWorkInfo))
        m_lstEditWorks.append(pWorkInfo);
    m_iCurrentWork = int(m_lstEditWorks.indexOf(pWorkInfo));
    // 5, 6
    if (m_pMainCtrlDialog)
        m_pMainCtrlDialog->UpdateConfigurationButton();
    ShowDialogOfMode(1);
    if (m_pMainCtrlDialog)
        m_pMainCtrlDialog->hide();
}

QStringList C837MiniLab::ExportEditModePages()
{
    // 1
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKvMonScene5")));
    if (!pScene)
        return {};
    // 2, 3: the photo units of the order folder, in the order of their
    // numbers: a unit is saved as "<item index>.kvs" and its ImageTable row
    // has ImageId = item index + 1, which is where its copies are read from.
    const QList<tessel::editmode::Unit> lstUnits = tessel::editmode::ListUnits(m_strRunText);
    const int iHighest = tessel::editmode::NextFreeNumber(lstUnits) - 1;
    // 4: each picture is named by its unit's number, zero-padded to one
    // width so that the names sort as the numbers. A unit that cannot be
    // read, or whose picture cannot be written, gets no picture: it stays
    // out of the work as it is on disk, and no other unit moves onto its
    // number.
    QStringList lstFailed;
    for (const tessel::editmode::Unit& unit : lstUnits) {
        const QString strPicture =
            m_strSaveEditFolder + QLatin1Char('/') + tessel::editmode::PictureName(unit.iNumber, iHighest);
        QFile::remove(strPicture);
        if (pScene->LoadFile(m_strRunText + QLatin1Char('/') + unit.strName, 0) != 1) {
            lstFailed << QStringLiteral("%1 (cannot be read)").arg(unit.strName);
            continue;
        }
        const QImage image = pScene->GetMonImage();
        QSaveFile file(strPicture);
        const bool bSaved = !image.isNull() && file.open(QIODevice::WriteOnly) &&
                            image.save(&file, "JPG") && tessel::CommitWhole(file);
        if (!bSaved) {
            file.cancelWriting();
            QFile::remove(strPicture);
            lstFailed << QStringLiteral("%1 (its picture cannot be written)").arg(unit.strName);
        }
    }
    // 5
    tool.ReleaseRZ7Class(&pScene);
    return lstFailed;
}
