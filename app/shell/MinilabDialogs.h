#ifndef MINILAB_DIALOGS_H
#define MINILAB_DIALOGS_H

// The records the main window hands to its three full-screen dialogs. Each
// is a member of the main window and lives as long as it does; a dialog
// keeps the record's address for its whole life and never frees it.
// - MINILAB_CONSOLE_INFO: the operator console's working copy of the
//   station settings, with the addresses of the main window's lists, its
//   printer table and its function buttons;
// - MINILAB_WORKDLG_INFO: what the work dialog starts from;
// - MINILAB_IMAGEDLG_INFO: what the single-image edit dialog starts from.

#include "MinilabPrinter.h"
#include "MinilabSetting.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class CKvPrintAgent5;
class CSavePicAgent;
struct MINILAB_WORK_INFO;

struct MINILAB_CONSOLE_INFO
{
    uint8_t bLanguage = 1;
    uint8_t bDefaultPrint = 0;       // default print sizes: 1 4x6, 2 5x7, 4 6x8, 8 6x9, 16 8x10, 32 8x12
    uint8_t boIndexSplite = 0;
    uint8_t bUseTemplate = 0;        // 0 none, 1 ID template, 2 fun template, 255 none chosen
    uint8_t boAutoAssign = 0;
    uint8_t boScanSubFolder = 0;
    uint8_t boAutoSelectPrinter = 0;
    uint8_t boDatePrint = 0;
    bool* pboSaveShareFolderJPG = nullptr; // the main window's own setting
    uint32_t lKeyMap[MINILAB_KEYMAP_SIZE] = {};
    int iQuickAdjustUnit = 0;        // 0 when quick adjustment is disabled
    int iPrintValue[MINILAB_PRINT_VALUES] = {}; // copies per size: 4x6, 5x7, 6x8, 6x9, 8x10, 8x12
    int iPrintValue6xN = 0;          // copies of the panoramic sizes; set only by the console
    int* piPriorityCounter = nullptr;
    int* piCurrentWork = nullptr;
    QString strAppFolder;
    QString strDataFolder;
    QString strHomeFolder;
    QString strFunTemplate;
    QString strIDTemplate;
    QString strIncomeFolder;
    QString strPrintJobFolder;
    QString strProcessFolder;
    QString strDateFormat;
    QString strOpenFilePath;
    int iOpenFileView = -1;           // the load-file dialog's view (MINILAB_FILE_VIEW; -1 none chosen)
    QStringList lstSelectPrinter;     // copies: the console changes its own
    QStringList lstRecentFunTemplate;
    QStringList lstRecentIDTemplate;
    QList<MINILAB_WORK_INFO*>* pEditWorkList = nullptr;  // works open for editing
    QList<MINILAB_WORK_INFO*>* pPrintWorkList = nullptr; // works sent to the printers
    QHash<QString, MINILAB_PRINTER_INFO>* pPrinterTable = nullptr;
    QStringList* pKioskOrderList = nullptr;  // kiosk order files that arrived and wait
    QStringList* pKioskFolderList = nullptr; // their receiving folders
    // An upload a kiosk order's deletion kept (not what its copy was made of)
    // handed to the intake, to be listed as the order sent again.
    std::function<void(const QString& strUploadXml)> pfnUploadKept;
    MINILAB_FUNCTION_BUTTON_INFO* pFunctionButtons = nullptr; // nine
    CKvPrintAgent5* pPrintAgent = nullptr;
    QHash<uint, uint>* pConnections = nullptr;
    int iPaperSizeCode = 0;          // print-size code of the console's chooser
    int iPrintMode = 2;              // 0 standard, 1 fine with matte, 2 fine, 3 standard with matte
    int iRunMode = 0;                // 0 normal, 1 "-Edit", 2 "-Job"
    QString strEditFolder;           // edit and job mode: the folder of the rendered pictures
};

struct MINILAB_WORKDLG_INFO
{
    bool boScanSubFolder = false;
    uint16_t wLanguage = 1;
    int* piCurrentWork = nullptr;
    int* piEditCounter = nullptr;
    uint32_t lKeyMap[MINILAB_KEYMAP_SIZE] = {};
    int iPoolValue = 0;
    QString strAppFolder;
    QString strOpenFilePath;
    QString strRestoreFolder;
    QList<MINILAB_WORK_INFO*>* pEditWorkList = nullptr;
    QHash<QString, MINILAB_PRINTER_INFO>* pPrinterTable = nullptr;
    double dResolutionFactor = 0.5;
    MINILAB_FUNCTION_BUTTON_INFO functionButton[MINILAB_FUNCTION_BUTTONS];
    int iQuickAdjustUnit = 0;
    CSavePicAgent* pSavePicAgent = nullptr;
    // The recently used frame templates of the settings, oldest first: the
    // template chooser of Add Picture shows them and adds the one chosen.
    QStringList* plstRecentFunTemplate = nullptr;
};

struct MINILAB_IMAGEDLG_INFO
{
    QList<MINILAB_WORK_INFO*>* pEditWorkList = nullptr;
    int* piCurrentWork = nullptr;
    QString strAppFolder;
    uint8_t bLanguage = 1;
    int iItemIndex = 0;
    uint32_t lKeyMap[MINILAB_KEYMAP_SIZE] = {};
    int* piEditCounter = nullptr;
    QString strRestoreFolder;
    double dResolutionFactor = 0.5;
    int iQuickAdjustUnit = 0;
    int iMeasureUnit = 0;
    CSavePicAgent* pSavePicAgent = nullptr;
};

// The text of a function button as the work dialog shows it: the buttons
// of the stepped quick adjustments whose text still begins with the
// action's name get the step appended (the unit, or the unit / 100 for
// gamma); every other text stays as it is.
QString FunctionButtonStepText(const MINILAB_FUNCTION_BUTTON_INFO& button, const QStringList& lstQuickAdjustNames,
                               int iQuickAdjustUnit);

#endif
