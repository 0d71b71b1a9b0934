#ifndef CPAPER_SIZE_WIDGET_H
#define CPAPER_SIZE_WIDGET_H

// The paper-size selector: a grid of size buttons for the printers of a
// dialog's printer list. Check-box layout: one row per size some printer
// can print, one box per such printer and a hidden box last, exclusive, so
// at most one printer is chosen per size (the kiosk dialog). Radio layout:
// one column per printer, one button per offered size, disabled where its
// paper cannot print it (the add-size dialog, which in mode 2 fills the
// printer list itself). Every widget belongs to the parent dialog; the
// selector keeps the structure. The choice can be read, set, collected into
// printer choices, saved into and restored from the section "PaperSize" of
// the station's settings file. Everything is safe without a panel (no
// printers). GUI thread only.

#include "MinilabPrinter.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRect>
#include <QString>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QWidget;

struct tagPAPER_SIZE_GROUP
{
    QList<QPair<int, QAbstractButton*>> lstButtons; // (paper code, button) in creation order
    QButtonGroup* pButtonGroup = nullptr;
};

struct tagPAPER_SIZE_PANEL
{
    QList<tagPAPER_SIZE_GROUP> lstGroups;
    QGroupBox* pGroupBox = nullptr;
    uint uSizeMask = 0;
    QList<QLabel*> lstLabels;
};

class CPaperSizeWidget : public QObject
{
    Q_OBJECT

public:
    CPaperSizeWidget(void* pModeData, QHash<QString, MINILAB_PRINTER_INFO>* pPrinters, QListWidget* pPrinterList,
                     QWidget* pParent, int iEntryWidth, int iEntryHeight, int iPictureWidth, int iPictureHeight,
                     const QString& strAppFolder, uchar byLanguage, int iMode, bool boCheckBox);
    ~CPaperSizeWidget() override;

    void LayoutButtons(QRect rect, QList<int> lstColumnX);

    // Default choices of a group (radio: a printer's column; check box: a
    // size's row) for the printer entry at iRow.
    static void SelectDefaultRadioButton(QList<QPair<int, QAbstractButton*>>* plstButtons, int iRow,
                                         QListWidget* pPrinterList);
    static void SelectDefaultCheckBox(QList<QPair<int, QAbstractButton*>>* plstButtons, int iRow,
                                      QListWidget* pPrinterList);

    // The choice per printer entry.
    int GetPaperCode(int iRow, int iPaperGroup);
    bool HasEnabledPaperGroup(int iRow, int iPaperGroup);
    void CheckPaperCode(int iRow, int iPaperCode);
    bool IsButtonPrinterSelected(QAbstractButton* pButton);
    void SavePaperSizes(QList<MINILAB_SELECT_PRINTER_INFO>* plstOut);

    // Selection operations.
    int CheckedPaperCode(QListWidgetItem* pPrinter);
    void SyncPaperSizesWithPrinters(QAbstractButton* pClicked, int* piRow, int* piPaperCode, bool* pbChecked);
    void ResetPaperSizeChecks();
    void UpdatePrinterSelection(QAbstractButton* pClicked);
    bool FindPrinterForPaperSize(int iSizeBit, QString* pstrSerial);
    void AutoSelectPrinters();
    int GetButtonRow(const QAbstractButton* pButton);
    static int PaperCodeToGroup(int iPaperCode);
    void CheckPrinterPaperSelection(QListWidgetItem* pClicked);

    // The settings file of the saved choice.
    static QString SettingsFile();

    bool m_boCheckBox;
    void* m_pModeData;
    QHash<QString, MINILAB_PRINTER_INFO>* m_pPrinters;
    QListWidget* m_pPrinterList;
    QWidget* m_pParent;
    tagPAPER_SIZE_PANEL* m_pRadioPanel;
    tagPAPER_SIZE_PANEL* m_pCheckPanel;

signals:
    void buttonClicked(QAbstractButton* button);

private:
    tagPAPER_SIZE_PANEL* Panel() const { return m_boCheckBox ? m_pCheckPanel : m_pRadioPanel; }
    void AddSizeEntries(QSize entrySize, QSize pictureSize, const QString& strAppFolder, uchar byLanguage,
                        uint* puWorkMask);
    void MakeButtons(uint uWorkMask);
    void RestoreChoice();
    int CheckedCodeOfRow(int iRow);
    static int ButtonRow(const QAbstractButton* pButton);

    int m_iMode; // 2: m_pModeData is the work of the add-size dialog
};

#endif
