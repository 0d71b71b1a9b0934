#ifndef TESSEL_CTRANSACTIONLOGDLG_H
#define TESSEL_CTRANSACTIONLOGDLG_H

// The transaction log page of the log window: the orders of the records
// database with their services, taxes and totals, all of them or those of a
// date range, one tree row per service, tax and total. Its clearing and
// export are built, behind buttons that stay hidden.

#include "KVTool5.h"
#include "LogDialogInfo.h"
#include "LogViewerSupport.h"

#include <QDate>
#include <QList>
#include <QDialog>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <vector>

class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class Ui_CTransactionLogDlg;

// The money values are kept as read; their texts (the stored values' own,
// MoneyText) are made where a row shows or exports them. Only what a row
// shows is read: not the order's hour and minute nor the service's id, and
// the business date only where it is shown.
struct tagTRANSACTION_SERVICE
{
    int ApplicationId = 0;
    int PaperId = 0;
    int Quantity = 0;
    int RealQuantity = 0;
    tessel::logs::StoredMoney UnitPrice;
    tessel::logs::StoredMoney Price;
};

struct tagTRANSACTION_ORDER
{
    int OrderId = 0;
    int Year = 0, Month = 0, Day = 0;
    int Business_Year = 0, Business_Month = 0, Business_Day = 0;
    QString Tax1Name, Tax2Name, Tax3Name;
    tessel::logs::StoredMoney Tax1, Tax2, Tax3;
    tessel::logs::StoredMoney TotalTax, PriceWithoutTax, Surcharge, Price, Adjust;
    // The order's services: nServices of the list's services from
    // iFirstService on, in the order they were read.
    int iFirstService = 0;
    int nServices = 0;
};

// The result of one query: the orders and, owned by the list, the services
// of all of them.
struct TransactionOrderList
{
    std::vector<tagTRANSACTION_ORDER> orders;
    std::vector<tagTRANSACTION_SERVICE> services;
};

class CTransactionLogDlg : public QDialog
{
    Q_OBJECT

public:
    CTransactionLogDlg(LOG_DIALOG_INFO* pInfo, QWidget* parent, Qt::WindowFlags flags);
    ~CTransactionLogDlg() override;

    void OpenDatabase();
    void ReadBackendSettings();
    void FillFunctionComboBox();
    void LoadDateCaptions();
    void SetCurrentDate();
    void ClearOrderList();
    void InitTreeHeader();
    void QueryLog();
    // kind: 1 service, 2 first tax, 3 second tax, 4 third tax, 5 total.
    void AddTreeItem(int iKind, const tagTRANSACTION_ORDER* pOrder, const tagTRANSACTION_SERVICE* pService,
                     QTreeWidget* pTree);
    QString GetApplicationName(int iId) const;
    QString GetPaperName(int iId) const;

    // For tests and the screenshot tool.
    int MeasureUnit() const { return m_iMeasureUnit; }
    bool BusinessDay() const { return m_boBusinessDay; }
    int IntervalMode() const { return m_iIntervalMode; }
    QDate StoredStartDate() const { return m_dtStart; }
    QDate StoredEndDate() const { return m_dtEnd; }
    const std::vector<tagTRANSACTION_ORDER>& Orders() const { return m_orders->orders; }

public slots:
    void QueryButtonClicked();
    void ClearButtonClicked();
    void SaveButtonClicked();
    void DetailRadioButtonClick();
    void MonthlyRadioButtonClick();
    void YearlyRadioButtonClick();
    void AllRadioBtnClicked();
    void DateRadioBtnClicked();

protected:
    void changeEvent(QEvent* e) override;

private:
    void SetIntervalMode(int iMode);

    CKVTool5 m_tool;
    QDate m_dtStart;
    QDate m_dtEnd;
    QLabel* m_pTransactionLabel = nullptr;
    QComboBox* m_pFunctionComboBox = nullptr;
    QPushButton* m_pQueryPushButton = nullptr;
    QPushButton* m_pClearPushButton = nullptr;
    QPushButton* m_pSavePushButton = nullptr;
    QGroupBox* m_pDateGroupBox = nullptr;
    QRadioButton* m_pAllRadioButton = nullptr;
    QRadioButton* m_pDateRadioButton = nullptr;
    QDateTimeEdit* m_pStartDateTimeEdit = nullptr;
    QDateTimeEdit* m_pEndDateTimeEdit = nullptr;
    QGroupBox* m_pIntervalGroupBox = nullptr;
    QRadioButton* m_pDetailRadioButton = nullptr;
    QRadioButton* m_pMonthlyRadioButton = nullptr;
    QRadioButton* m_pYearlyRadioButton = nullptr;
    QTreeWidget* m_pDBTreeWidget = nullptr;
    QSqlDatabase m_db;
    QString m_strDataFolder;
    int m_iMeasureUnit = 0;
    bool m_boBusinessDay = false;
    // The rows of the last Detail query share it: freeing the list leaves
    // them theirs.
    std::shared_ptr<TransactionOrderList> m_orders = std::make_shared<TransactionOrderList>();
    int m_iIntervalMode = 0;
    int m_iLanguage = 1;
    QString m_strSystemTimeCaption;
    QString m_strBusinessDateCaption;
    Ui_CTransactionLogDlg* m_pUi = nullptr;
};

#endif
