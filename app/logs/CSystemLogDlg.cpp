// The system log viewer: its window, query, clearing and export.

#include "CSystemLogDlg.h"

#include "LogViewerSupport.h"
#include "PrinterStatusTable.h"
#include "SystemLogForm.h"
#include "TesselPlaces.h"
#include "TranslateLookups.h"

#include "SqlStatement.h"
#include "SqliteRows.h"

#include <QDomDocument>
#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

using namespace tessel::logs;
using tessel::records::ConnectionSettings;
using tessel::records::SqliteRows;
using tessel::records::ToInt32;
using tessel::records::ToInt64;
using tessel::records::ToText;

namespace {

const QString kConnection = QStringLiteral("opendatabase");

// ToInt64 of the column's value.
qint64 WholeNumber(const SqliteRows& rows, int iColumn)
{
    switch (rows.KindOf(iColumn)) {
    case SqliteRows::Kind::Integer: return rows.Integer(iColumn);
    case SqliteRows::Kind::Null: return 0;
    default: return ToInt64(rows.Value(iColumn));
    }
}
constexpr const char* kContext = "CSystemLogDlg";

QString PrintErrorText(quint32 uiCode, int iPage)
{
    const char16_t* pMessage = FindPrinterStatusMessage(uiCode);
    if (!pMessage)
        return QString();
    return QStringLiteral("%1(ErrorCode:%2) Page:%3").arg(QString::fromUtf16(pMessage)).arg(uiCode).arg(iPage);
}

// The rows of one query: a copy of the diagnosis rows with the description
// of each code as the query found it.
class SystemRows : public QueryRows
{
public:
    std::vector<tagSYSTEM_DIAGNOSIS> rows;
    std::vector<QString> descriptions;

    QString Text(int iRow, int iColumn) const override
    {
        const tagSYSTEM_DIAGNOSIS& r = rows[size_t(iRow)];
        switch (iColumn) {
        case 0:
            return QStringLiteral("%1/%2/%3")
                .arg(r.iDay, 2, 10, QLatin1Char('0'))
                .arg(r.iMonth, 2, 10, QLatin1Char('0'))
                .arg(r.iYear);
        case 1: return QString::number(r.iSystemCodeId);
        case 2: return descriptions[size_t(iRow)];
        case 3: return r.iType == 1 ? PrintErrorText(r.uiPrintErrorCode, r.iErrorPage) : (r.iType == 2 ? r.strNote : QString());
        default: return QString();
        }
    }
};

} // namespace

CSystemLogDlg::CSystemLogDlg(LOG_DIALOG_INFO* pInfo, QWidget* parent, Qt::WindowFlags f) : QDialog(parent, f)
{
    // 2, 3
    m_pUi = new Ui_CSystemLogDlg;
    m_pUi->setupUi(this);
    m_pAllRadioButton = findChild<QRadioButton*>(QStringLiteral("AllRadioButton"));
    m_pDateRadioButton = findChild<QRadioButton*>(QStringLiteral("DateRadioButton"));
    m_pStartDateTimeEdit = findChild<QDateTimeEdit*>(QStringLiteral("StartDateTimeEdit"));
    m_pEndDateTimeEdit = findChild<QDateTimeEdit*>(QStringLiteral("EndDateTimeEdit"));
    m_pClearPushButton = findChild<QPushButton*>(QStringLiteral("ClearPushButton"));
    m_pSavePushButton = findChild<QPushButton*>(QStringLiteral("SavePushButton"));
    m_pQueryPushButton = findChild<QPushButton*>(QStringLiteral("QueryPushButton"));
    m_pSystemTreeWidget = findChild<QTreeWidget*>(QStringLiteral("SystemTreeWidget"));
    // 4 to 9: the editors stay enabled while All is checked.
    m_pAllRadioButton->setChecked(true);
    m_strDataFolder = pInfo ? pInfo->strDataFolder : QString();
    m_strAppFolder = pInfo ? pInfo->strAppFolder : QString();
    SetCurrentDate();
    m_rows.clear();
    OpenDatabase();
    InitTreeHeader();
    // 10
    connect(m_pAllRadioButton, &QRadioButton::clicked, this, &CSystemLogDlg::AllRadioBtnClicked);
    connect(m_pDateRadioButton, &QRadioButton::clicked, this, &CSystemLogDlg::DateRadioBtnClicked);
    connect(m_pClearPushButton, &QPushButton::clicked, this, &CSystemLogDlg::ClearButtonClicked);
    connect(m_pSavePushButton, &QPushButton::clicked, this, &CSystemLogDlg::SaveButtonClicked);
    connect(m_pQueryPushButton, &QPushButton::clicked, this, &CSystemLogDlg::QueryButtonClicked);
    // 11
    m_pSavePushButton->setEnabled(false);
    m_pClearPushButton->setEnabled(false);
    m_pClearPushButton->hide();
    m_pSavePushButton->hide();
    // 12
    TranslateDialog(this, pInfo ? pInfo->bLanguage : 1, m_strAppFolder, QString::fromLatin1(kContext));
}

CSystemLogDlg::~CSystemLogDlg()
{
    if (m_db.isOpen())
        m_db.close();
    ClearLogList();
    // The rows go before the memory kept for rows is given back.
    m_pSystemTreeWidget->clear();
    QueryRowItem::ReleaseSpareMemory();
    delete m_pUi;
    m_pUi = nullptr;
}

void CSystemLogDlg::ClearLogList() { m_rows.clear(); }

void CSystemLogDlg::OpenDatabase()
{
    OpenViewerDatabase(m_db, kConnection, m_strDataFolder + QStringLiteral("/Record.sqlite"), ConnectionSettings::All);
}

void CSystemLogDlg::SetCurrentDate()
{
    const QDate today = QDate::currentDate();
    m_pStartDateTimeEdit->setDate(today);
    m_pEndDateTimeEdit->setDate(today);
}

void CSystemLogDlg::InitTreeHeader()
{
    auto* pHeader = new QTreeWidgetItem(QStringList{QStringLiteral("Date(dd/mm/yyyy)"), QStringLiteral("Code Id"),
                                                    QStringLiteral("Code Description"), QStringLiteral("Note")});
    m_pSystemTreeWidget->setHeaderItem(pHeader);
    const int widths[] = {200, 100, 300, 200};
    for (int c = 0; c < 4; ++c)
        m_pSystemTreeWidget->setColumnWidth(c, widths[c]);
    m_pSystemTreeWidget->setRootIsDecorated(false);
}

void CSystemLogDlg::QueryButtonClicked()
{
    if (!AcceptDateRange(m_pDateRadioButton, m_pStartDateTimeEdit, m_pEndDateTimeEdit, m_dtStart, m_dtEnd))
        return;
    QueryLog();
}

void CSystemLogDlg::QueryLog()
{
    ClearLogList();
    m_bDescriptionsLoaded = false;
    const bool bAll = m_pAllRadioButton->isChecked();
    const QString range = bAll ? QStringLiteral("1") : DateRangeCondition(QString());
    const QVariantList values = bAll ? QVariantList() : DateRangeValues(m_dtStart, m_dtEnd);
    if (m_db.isOpen() && (bAll || (m_dtStart.isValid() && m_dtEnd.isValid()))) {
        // A year of records is some hundred thousand rows: they are read
        // through SQLite itself, every value as the driver gives it.
        {
            SqliteRows rows(m_db,
                            QStringLiteral("SELECT DiagnosisId,DiagnosisTypeId,Year,Month,Day,Hour,Minute FROM "
                                           "Diagnosis_Table WHERE ") +
                                range,
                            values);
            while (rows.Next()) {
                tagSYSTEM_DIAGNOSIS& row = m_rows.emplace_back();
                row.iDiagnosisId = rows.Int32(0);
                row.iType = rows.Int32(1);
                row.iYear = rows.Int32(2);
                row.iMonth = rows.Int32(3);
                row.iDay = rows.Int32(4);
                row.iHour = rows.Int32(5);
                row.iMinute = rows.Int32(6);
            }
        }
        // A detail row's id finds its diagnosis row: by a search when the
        // ids come ascending (the table's key, as a rule), else by a hash
        // (the last of equal ids).
        bool bAscending = true;
        for (size_t i = 1; bAscending && i < m_rows.size(); ++i)
            bAscending = m_rows[i - 1].iDiagnosisId < m_rows[i].iDiagnosisId;
        QHash<qint64, size_t> byId;
        if (!bAscending)
            for (size_t i = 0; i < m_rows.size(); ++i)
                byId.insert(m_rows[i].iDiagnosisId, i);
        auto find = [&](qint64 id) -> qint64 {
            if (!bAscending) {
                const auto it = byId.constFind(id);
                return it == byId.constEnd() ? -1 : qint64(*it);
            }
            const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), id,
                                             [](const tagSYSTEM_DIAGNOSIS& r, qint64 v) { return r.iDiagnosisId < v; });
            return it == m_rows.end() || it->iDiagnosisId != id ? -1 : qint64(it - m_rows.begin());
        };
        // The first detail row of each listed id, one pass per detail table.
        // Under All every diagnosis row is listed: a detail row of no listed
        // id is passed over below, so the detail tables need no filter (the
        // filter's list of every id was most of a year's query).
        const QString listed = bAll ? QString()
                                    : QStringLiteral(" WHERE DiagnosisId IN (SELECT DiagnosisId FROM Diagnosis_Table "
                                                     "WHERE ") +
                                          range + QStringLiteral(")");
        struct Detail
        {
            int iType;
            const char* pszSql;
        };
        const Detail details[] = {
            {1, "SELECT DiagnosisId,SystemCodeId,PrintErrorCode,ErrorPage FROM Print_Diagnosis_Table"},
            {2, "SELECT DiagnosisId,SystemCodeId,Note FROM System_Diagnosis_Table"},
        };
        for (const Detail& d : details) {
            const QString order = d.iType == 1 ? QStringLiteral(" ORDER BY PrintErrorId")
                                               : QStringLiteral(" ORDER BY SystemDiagnosisId");
            SqliteRows dq(m_db, QString::fromLatin1(d.pszSql) + listed + order, values);
            bool bRow = dq.Next();
            if (!dq.Succeeded())
                continue; // the rows keep their values
            std::vector<char> seen(m_rows.size(), 0);
            // Rows of this type without a detail row read 0 and an empty note.
            for (tagSYSTEM_DIAGNOSIS& r : m_rows)
                if (r.iType == d.iType)
                    r.strNote = QStringLiteral("");
            for (; bRow; bRow = dq.Next()) {
                const qint64 iRow = find(WholeNumber(dq, 0));
                if (iRow < 0 || seen[size_t(iRow)])
                    continue;
                tagSYSTEM_DIAGNOSIS& r = m_rows[size_t(iRow)];
                if (r.iType != d.iType)
                    continue;
                seen[size_t(iRow)] = 1;
                r.iSystemCodeId = dq.Int32(1);
                if (d.iType == 1) {
                    r.uiPrintErrorCode = quint32(WholeNumber(dq, 2));
                    r.iErrorPage = dq.Int32(3);
                } else {
                    const QString note = dq.KindOf(2) == SqliteRows::Kind::Text ? dq.Text(2) : QString();
                    r.strNote = note.isNull() ? ToText(dq.Value(2)) : note;
                }
            }
        }
    }
    m_pSystemTreeWidget->clear();
    m_pSystemTreeWidget->setUpdatesEnabled(false);
    // One row a diagnosis row, in one insertion; the texts are made when
    // they are read, the descriptions looked up now ("System.xml" read once
    // for the query, as before).
    auto pRows = std::make_shared<SystemRows>();
    pRows->rows = m_rows;
    pRows->descriptions.reserve(m_rows.size());
    for (const tagSYSTEM_DIAGNOSIS& r : m_rows)
        pRows->descriptions.push_back(r.iType == 1 || r.iType == 2 ? GetCodeDescription(r.iSystemCodeId) : QString());
    const std::shared_ptr<const QueryRows> pShared = pRows;
    QList<QTreeWidgetItem*> items;
    items.reserve(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i)
        items << new QueryRowItem(pShared, i, 4);
    m_pSystemTreeWidget->addTopLevelItems(items);
    // A print error's note (the printer's message, its code and page) is
    // often wider than the note column's 200 pixels, and was cut to "Paper
    // Jam!(ErrorCode:1..." even with the tree scrolled to its end: the column
    // takes the width its notes need (the rows near the top, as the view
    // measures them), never less than its own; every cell also tells its
    // whole text when pointed at.
    m_pSystemTreeWidget->resizeColumnToContents(3);
    m_pSystemTreeWidget->setColumnWidth(3, std::max(200, m_pSystemTreeWidget->columnWidth(3)));
    m_pSystemTreeWidget->setUpdatesEnabled(true);
    const bool bRows = !m_rows.empty();
    m_pSavePushButton->setEnabled(bRows);
    m_pClearPushButton->setEnabled(bRows && bAll);
}

QString CSystemLogDlg::GetCodeDescription(int iCode)
{
    if (!m_bDescriptionsLoaded) {
        m_descriptions.clear();
        QDomDocument doc;
        if (m_tool.InitialReadProfile(&doc, m_strAppFolder + QStringLiteral("/System.xml"))) {
            // The keys of section "Description": first entry of a code wins, as
            // a lookup by key finds it.
            for (QDomElement s = doc.documentElement().firstChildElement(QStringLiteral("Section")); !s.isNull();
                 s = s.nextSiblingElement(QStringLiteral("Section"))) {
                if (s.attribute(QStringLiteral("Name")) != QLatin1String("Description"))
                    continue;
                for (QDomElement k = s.firstChildElement(QStringLiteral("Key")); !k.isNull();
                     k = k.nextSiblingElement(QStringLiteral("Key"))) {
                    bool ok = false;
                    const int code = k.text().toInt(&ok, 10);
                    if (ok && QString::number(code) == k.text() && !m_descriptions.contains(code))
                        m_descriptions.insert(code, k.attribute(QStringLiteral("data")));
                }
                break; // only the first section of the name is read
            }
        }
        m_bDescriptionsLoaded = true;
    }
    return m_descriptions.value(iCode);
}

QString CSystemLogDlg::GetPrintErrorText(quint32 uiCode, int iPage) const { return PrintErrorText(uiCode, iPage); }

void CSystemLogDlg::ClearButtonClicked()
{
    const bool bAll = m_pAllRadioButton->isChecked();
    bool bOk = false;
    if (m_db.isOpen() && (bAll || (m_dtStart.isValid() && m_dtEnd.isValid()))) {
        QStringList statements;
        QVariantList range;
        if (bAll) {
            statements << QStringLiteral("DELETE FROM Diagnosis_Table") << QStringLiteral("DELETE FROM Print_Diagnosis_Table")
                       << QStringLiteral("DELETE FROM System_Diagnosis_Table");
        } else {
            const QString condition = DateRangeCondition(QString());
            range = DateRangeValues(m_dtStart, m_dtEnd);
            statements << QStringLiteral("DELETE FROM Print_Diagnosis_Table WHERE DiagnosisId IN (SELECT DiagnosisId "
                                         "FROM Diagnosis_Table WHERE DiagnosisTypeId = 1 AND ") +
                              condition + QLatin1Char(')')
                       << QStringLiteral("DELETE FROM System_Diagnosis_Table WHERE DiagnosisId IN (SELECT DiagnosisId "
                                         "FROM Diagnosis_Table WHERE DiagnosisTypeId = 2 AND ") +
                              condition + QLatin1Char(')')
                       << QStringLiteral("DELETE FROM Diagnosis_Table WHERE ") + condition;
        }
        bOk = RunInTransaction(m_db, statements, {range, range, range});
    }
    ClearLogList();
    m_pSystemTreeWidget->clear();
    if (bOk)
        RecordViewerEvent(m_db, kConnection, m_strDataFolder + QStringLiteral("/Record.sqlite"),
                          ConnectionSettings::All, 1010);
}

void CSystemLogDlg::SaveButtonClicked()
{
    ExportViewerTree(this, kContext, m_pSystemTreeWidget, m_strDataFolder, QStringLiteral("SystemLog"), 1008, m_db,
                     kConnection, ConnectionSettings::All);
}

void CSystemLogDlg::AllRadioBtnClicked()
{
    m_pStartDateTimeEdit->setEnabled(false);
    m_pEndDateTimeEdit->setEnabled(false);
}

void CSystemLogDlg::DateRadioBtnClicked()
{
    m_pStartDateTimeEdit->setEnabled(true);
    m_pEndDateTimeEdit->setEnabled(true);
}

void CSystemLogDlg::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange && m_pUi)
        m_pUi->retranslateUi(this);
}
