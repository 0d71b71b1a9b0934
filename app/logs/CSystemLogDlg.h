#ifndef TESSEL_CSYSTEMLOGDLG_H
#define TESSEL_CSYSTEMLOGDLG_H

// The system log page of the log window: the diagnosis rows of the records
// database (system events with their notes, print errors with the printer's
// message, code and page), all of them or those of a date range. Its
// clearing and export are built, behind buttons that stay hidden.

#include "KVTool5.h"
#include "LogDialogInfo.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <vector>

class QDateTimeEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class Ui_CSystemLogDlg;

struct tagSYSTEM_DIAGNOSIS
{
    int iDiagnosisId = 0;
    int iType = 0;
    int iYear = 0, iMonth = 0, iDay = 0, iHour = 0, iMinute = 0;
    int iSystemCodeId = 0;
    int iErrorPage = 0;
    quint32 uiPrintErrorCode = 0;
    QString strNote;
};

class CSystemLogDlg : public QDialog
{
    Q_OBJECT

public:
    CSystemLogDlg(LOG_DIALOG_INFO* pInfo, QWidget* parent, Qt::WindowFlags f);
    ~CSystemLogDlg() override;

    void ClearLogList();
    void OpenDatabase();
    void SetCurrentDate();
    void InitTreeHeader();
    void QueryLog();
    QString GetCodeDescription(int iCode);
    QString GetPrintErrorText(quint32 uiCode, int iPage) const;

    // For tests and the screenshot tool.
    const std::vector<tagSYSTEM_DIAGNOSIS>& Rows() const { return m_rows; }
    QDate StoredStartDate() const { return m_dtStart; }
    QDate StoredEndDate() const { return m_dtEnd; }

public slots:
    void ClearButtonClicked();
    void SaveButtonClicked();
    void QueryButtonClicked();
    void AllRadioBtnClicked();
    void DateRadioBtnClicked();

protected:
    void changeEvent(QEvent* e) override;

private:
    CKVTool5 m_tool;
    QDate m_dtStart;
    QDate m_dtEnd;
    QRadioButton* m_pAllRadioButton = nullptr;
    QRadioButton* m_pDateRadioButton = nullptr;
    QDateTimeEdit* m_pStartDateTimeEdit = nullptr;
    QDateTimeEdit* m_pEndDateTimeEdit = nullptr;
    QPushButton* m_pClearPushButton = nullptr;
    QPushButton* m_pSavePushButton = nullptr;
    QPushButton* m_pQueryPushButton = nullptr;
    QTreeWidget* m_pSystemTreeWidget = nullptr;
    QSqlDatabase m_db;
    QString m_strDataFolder;
    QString m_strAppFolder;
    std::vector<tagSYSTEM_DIAGNOSIS> m_rows;
    Ui_CSystemLogDlg* m_pUi = nullptr;
    // System.xml, parsed once per query.
    QHash<int, QString> m_descriptions;
    bool m_bDescriptionsLoaded = false;
};

#endif
