#ifndef TESSEL_LOG_VIEWER_SUPPORT_H
#define TESSEL_LOG_VIEWER_SUPPORT_H

// What the two log viewers share: their database connection with its
// failure box, the date range of a query, the diagnosis they record, the
// save dialog and the export of a tree into a text file.

#include "RecordsConnection.h"
#include "SqliteRows.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QVariant>
#include <QVariantList>

#include <cstddef>
#include <memory>
#include <utility>

class QDateTimeEdit;
class QRadioButton;
class QTreeWidget;
class QWidget;

namespace tessel::logs {

// StoredValueText of a value read from the records database, with the
// amounts of whole cents (most of a year of orders) written without the
// general number conversion: the same text for every value.
QString MoneyText(const QVariant& value);

// A money value of the records database kept as the driver read it: its
// text, MoneyText, is made where it is shown or exported. Whole numbers and
// doubles (nearly every amount) are kept without a QVariant.
class StoredMoney
{
public:
    StoredMoney() = default;
    explicit StoredMoney(const QVariant& value);
    static StoredMoney Integer(qint64 iValue) { return StoredMoney(Kind::Integer, iValue); }
    static StoredMoney Real(double dValue)
    {
        StoredMoney m(Kind::Real, 0);
        m.m_u.d = dValue;
        return m;
    }
    // Column iColumn of the current row of rows, as rows.Value gives it.
    static StoredMoney Read(const tessel::records::SqliteRows& rows, int iColumn)
    {
        using RowKind = tessel::records::SqliteRows::Kind;
        switch (rows.KindOf(iColumn)) {
        case RowKind::Integer: return Integer(rows.Integer(iColumn));
        case RowKind::Real: return Real(rows.Real(iColumn));
        case RowKind::Null: return StoredMoney(Kind::NullText, 0);
        default: return StoredMoney(rows.Value(iColumn));
        }
    }
    StoredMoney(const StoredMoney& other);
    StoredMoney(StoredMoney&& other) noexcept : m_kind(other.m_kind), m_u(other.m_u) { other.m_kind = Kind::Invalid; }
    StoredMoney& operator=(const StoredMoney& other);
    StoredMoney& operator=(StoredMoney&& other) noexcept
    {
        if (this != &other) {
            if (m_kind == Kind::Other)
                DeleteOther();
            m_kind = other.m_kind;
            m_u = other.m_u;
            other.m_kind = Kind::Invalid;
        }
        return *this;
    }
    ~StoredMoney()
    {
        if (m_kind == Kind::Other)
            DeleteOther();
    }

    // The value as read (a QVariant again).
    QVariant Value() const;
    QString Text() const { return MoneyText(Value()); }
    // The value as a number (tessel::records::ToReal).
    double Number() const;
    // Whether Text() read as a number gives one that is not zero; whole
    // numbers and whole cents answer without making the text.
    bool TextIsNonZero() const;

private:
    // Invalid: no value; NullText: a null string (SQL NULL).
    enum class Kind : unsigned char { Invalid, NullText, Integer, Real, Other };
    union Payload {
        qint64 i;
        double d;
        QVariant* p; // owned, for Other
    };
    StoredMoney(Kind kind, qint64 iValue) : m_kind(kind) { m_u.i = iValue; }
    void DeleteOther() noexcept;

    Kind m_kind = Kind::Invalid;
    Payload m_u = {0};
};

// The rows of one query as a tree shows them: the texts of a row's cells,
// made when asked for.
class QueryRows
{
public:
    virtual ~QueryRows() = default;
    virtual QString Text(int iRow, int iColumn) const = 0;
};

// A top-level row of a viewer's tree whose cell texts are made when they
// are read (a paint of the rows in view, the export, a sort) from the rows
// of its query, which all rows of the query share: a year of records fills
// the tree without the texts of the rows nobody looks at. A text set on the
// item itself holds over the made one; a clone is a plain item with the
// texts.
//
// The items of a query are made one after the other and are mostly deleted
// together (the tree's clear at the next query): they come from blocks of
// memory of their own; a block whose last item is deleted is kept for new
// items (up to a year of records' worth) until ReleaseSpareMemory.
class QueryRowItem final : public QTreeWidgetItem
{
public:
    static void* operator new(std::size_t nBytes);
    static void operator delete(void* p, std::size_t nBytes) noexcept;
    // Gives back the memory of the rows deleted so far that is kept for
    // new rows.
    static void ReleaseSpareMemory();

    QueryRowItem(std::shared_ptr<const QueryRows> rows, int iRow, int iColumns)
        : m_rows(std::move(rows)), m_iRow(iRow), m_iColumns(iColumns)
    {
    }
    QVariant data(int iColumn, int iRole) const override;
    QTreeWidgetItem* clone() const override;

private:
    std::shared_ptr<const QueryRows> m_rows;
    int m_iRow;
    int m_iColumns;
};

// Drops the handle held (the caller has no query left on it), registers the
// name again and opens it; a failed open shows "Open database fail!!".
void OpenViewerDatabase(QSqlDatabase& db, const QString& strName, const QString& strFile,
                        tessel::records::ConnectionSettings settings);

// A condition that holds for the rows whose date (the three columns with
// the prefix, e.g. "" or "Business_") lies between the two dates, both
// included; two bound values.
QString DateRangeCondition(const QString& strColumnPrefix);
QVariantList DateRangeValues(const QDate& start, const QDate& end);

// The statements, each with its bound values, in one write transaction;
// everything rolled back when one fails.
bool RunInTransaction(QSqlDatabase& db, const QStringList& statements, const QList<QVariantList>& values);

// Query's date range: with From chosen, a start after the end is refused
// (the editors go back to the stored range, where there is one) and false
// is returned; otherwise the editors' dates become the stored range.
bool AcceptDateRange(const QRadioButton* pDateRadio, QDateTimeEdit* pStart, QDateTimeEdit* pEnd, QDate& start,
                     QDate& end);

// Closes the connection, records the event in the kiosk program's
// database, and opens the connection again.
void RecordViewerEvent(QSqlDatabase& db, const QString& strName, const QString& strFile,
                       tessel::records::ConnectionSettings settings, int iCode);

// The save dialog: parent, caption "Save File", the start folder and the
// csv/txt filter (both texts through the context's translation); the name
// chosen, empty when cancelled.
QString AskExportFileName(QWidget* pParent, const char* pszContext, const QString& strStartFolder);

// The header and the top-level rows of the tree, every column (hidden ones
// too), joined by the separator, each line ended by "\r\n", in Latin-1 with
// "?" for other characters; the file replaced whole. False when it could not
// be written (then the earlier file, or none, stays).
bool ExportTree(const QTreeWidget* pTree, const QString& strFile, const QString& strSeparator);

// The export folder key as read (the home folder when missing), the
// separator, the chosen file, the key written back, the file written and,
// only when the file is complete, the event recorded. False when nothing
// was written.
bool ExportViewerTree(QWidget* pParent, const char* pszContext, const QTreeWidget* pTree,
                      const QString& strDataFolder, const QString& strSection, int iCode, QSqlDatabase& db,
                      const QString& strConnection, tessel::records::ConnectionSettings settings);

} // namespace tessel::logs

#endif
