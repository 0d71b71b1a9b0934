#ifndef MINILAB_SETTING_H
#define MINILAB_SETTING_H

// The main window's settings block: the station settings of "837MiniLab.xml",
// the back-end values, the printer table and the nine function buttons.
// Members are destroyed in reverse declaration order.

#include "MinilabPrinter.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

// One function button (F1 to F9): "F%1Index", "F%1Text", "F%1KeyMap",
// "F%1QuickKey".
struct MINILAB_FUNCTION_BUTTON_INFO
{
    int iIndex = -1;       // quick adjustment action, -1 for none
    QString strText;       // caption
    uint32_t uiKeyMap = 0; // key binding (modifier bits ORed with the key)
    bool boQuickKey = true;
};

constexpr int MINILAB_KEYMAP_SIZE = 256;
constexpr int MINILAB_FUNCTION_BUTTONS = 9;
constexpr int MINILAB_PRINT_VALUES = 6;

struct MINILAB_SETTING_INFO
{
    uint8_t m_byDefaultPrint = 0; // default print sizes, bit 0 4x6 to bit 5 8x12
    bool m_boIndexSplite = false;
    uint8_t m_byUseTemplate = 0; // 0 none, 1 ID template, 2 fun template, 255 no choice
    bool m_boAutoAssign = false;
    bool m_boScanSubFolder = false;
    bool m_boAutoSelectPrinter = false;
    bool m_boDatePrint = false;
    bool m_boSaveShareFolderJPG = false;
    uint32_t m_uiKeyMap[MINILAB_KEYMAP_SIZE] = {};
    int m_iPrintValue[MINILAB_PRINT_VALUES] = {}; // 4x6, 5x7, 6x8, 6x9, 8x10, 8x12
    int m_iQuickAdjustUnit = 0;                   // 0 when disabled
    int64_t m_llMaxProcessDiskSpace = 0;          // bytes, 0 for no limit
    double m_dResolutionFactor = 0.5;
    QString m_strDataIntervalSymbol;
    QString m_strIncomeImgFolder;
    QString m_strPrintJobTempFolder;
    QString m_strProcessImgFolder;
    QString m_strFunTemplate;
    QString m_strIDTemplate;
    QString m_strDateFormat;
    QString m_strOpenFilePath;
    int m_iOpenFileView = -1; // the load-file dialog's view of the last Ok; -1: none yet
    QString m_strSavePicFolder;
    QStringList m_lstFunTemplateRecent;
    QStringList m_lstIDTemplateRecent;
    QHash<QString, MINILAB_PRINTER_INFO> m_hashPrinters; // enabled printers by serial
    QStringList m_lstSelectPrinter;
    MINILAB_FUNCTION_BUTTON_INFO m_functionButton[MINILAB_FUNCTION_BUTTONS];
    QString m_strReserved;
};

#endif
