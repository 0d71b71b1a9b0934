#ifndef CLOAD_OXM_DIALOG_H
#define CLOAD_OXM_DIALOG_H

// The "Load Kiosk" dialog: the waiting kiosk orders with their codes, size
// summary and price. The operator ticks orders (confirming sizes that no
// printer carries), finds one by its barcode, deletes one with its files,
// moves a paper size to another printer; Ok hands the ticked orders with a
// printer per size back through the load record. Order files come from the
// network: each is read once, its numbers are bounded and its folder name
// must be one plain name.

#include "MinilabPrinter.h"
#include "OrderFileCache.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class COXMListWidget;
class CPaperSizeWidget;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// What the console hands the dialog and reads back.
struct MINILAB_OXM_LOAD_INFO
{
    bool bCancel = false;            // out: the Cancel button ended the dialog
    unsigned char bLanguage = 1;     // in
    bool* pbSavePNG = nullptr;       // in: the main window's save-PNG flag (the box starts so)
    int iJobAttribute = 0;           // out: 0 "New Income"
    QString strAppFolder;            // in
    QString strIncomeImgFolder;      // in: the incoming folder
    QString strPrintJobTempFolder;   // in: the print-job folder
    QStringList* plstOrderFiles = nullptr;  // in/out: waiting order files
    QStringList* plstIncomeFiles = nullptr; // in/out: their incoming copies, same positions
    QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> hashOrderPrinters; // out
    QHash<QString, MINILAB_PRINTER_INFO>* phashPrinters = nullptr;        // in: read only
    // in: an upload's order file that a deletion kept (it is not what the
    // deleted copy was made of) goes to the intake, to be listed as the
    // order sent again
    std::function<void(const QString& strUploadXml)> pfnUploadKept;
};

// One printer picked for one job line of an order.
struct MINILAB_OXM_PRINTER_PICK
{
    int iPrinterRow = 0;
    int iPaperGroup = 0; // 1 4x6, 2 5x7, 4 6x8, 8 6x9, 16 8x10, 32 8x12
    int iPaperCode = 0;
    QString strPrinterKey;
};

// One order as the order table shows it.
struct MINILAB_OXM_ORDER_INFO
{
    unsigned int uMissingGroups = 0;
    QString strStoreCode;
    QString strStationCode;
    QString strKioskName;
    QString strOrderNumber;
    QString strBarcode;
    int iQuantity[4] = {0, 0, 0, 0}; // 4x6, 5x7, 6x8, 6x9
    float fPrice[4] = {0, 0, 0, 0};
    float fOrderPrice = 0;
};

class CLoadOXMDialog : public QDialog
{
    Q_OBJECT

public:
    CLoadOXMDialog(MINILAB_OXM_LOAD_INFO* pLoadInfo, QWidget* parent, Qt::WindowFlags f);
    ~CLoadOXMDialog() override;

    // The order files not marked deleted, in their order.
    QStringList FilterDeletedJobs(QStringList lstXmlFiles);
    // strText translated in the dialog's section, or strText itself.
    static QString TranslateText(unsigned char bLanguage, QString strAppFolder, QString strText);
    void LoadStyleSheet();

    // The SavePNG box, which the console stores after Ok and the close button.
    bool IsSavePNGChecked() const;
    // The record the dialog was given (a prompt script plays the dialog
    // through it).
    MINILAB_OXM_LOAD_INFO* LoadInfo() const { return m_pLoadInfo; }

private slots:
    void ok();
    void cancel();
    void selectAllJobs();
    void printerItemClicked(QListWidgetItem* item);
    void itemSelectionChanged();
    void jobItemClicked(QTableWidgetItem* item);
    void changePrinterStatus(QString strPrinterName);
    void checkboxClicked(int iCheckIndex);
    void delBtnClicked(int iCheckIndex, QString strXmlFile);
    void currentIndexChanged(int iJobAttribute);
    void itemEntered(QTableWidgetItem* item);
    void buttonClicked(QAbstractButton* button);
    void unSelectAll();
    void returnPressed();

private:
    // The order file's tick mark; the file is written (and synced) only
    // when the stored mark differs.
    void WriteSelectJob(const QString& strFile, bool bTicked);
    bool ReadOrderFile(QString strXmlFile, MINILAB_OXM_ORDER_INFO* pOrder);
    void FillOrderTable(QStringList lstXmlFiles);
    void FitBarcodeColumn();
    void ShowOrderPrinters(int iRow);
    void CheckJobs(bool bAllJobs, int iJobIndex);
    void ShowPicksOf(const QString& strXmlFile, bool bCheckSizes);
    bool PrinterKnown(const QString& strKey) const;
    int AskBox(const QString& strTitle, const QString& strText, const QString& strButton2, int iIcon);

    MINILAB_OXM_LOAD_INFO* m_pLoadInfo;
    QHash<QString, QList<MINILAB_OXM_PRINTER_PICK>> m_hashJobPrinters;
    bool m_bFirstFill;
    QPushButton* m_pOkButton;
    QPushButton* m_pCancelButton;
    QPushButton* m_pSelectAllJobsButton;
    QTableWidget* m_pJobListWidget;
    COXMListWidget* m_pPrinterListWidget;
    QPushButton* m_pUnSelectAllButton;
    QLineEdit* m_pBarcodeLineEdit;
    QCheckBox* m_pSavePNGCheckBox;
    QPushButton* m_pDefaultButton;
    QLabel* m_pJobAttributeLabel;
    QComboBox* m_pJobAttributeComboBox;
    CPaperSizeWidget* m_pPaperSizeWidget;
    QLabel* m_pPaperStatusLabel;
    QLabel* m_pPaperSizeLabel;
    // The order files as this dialog read and wrote them: one parse of each
    // serves the filter, the reader and the tick marks.
    OrderFileCache m_orderFiles;
};

#endif
