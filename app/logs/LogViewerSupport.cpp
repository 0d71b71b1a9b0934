// Pieces shared by the transaction and the system log viewer.

#include "LogViewerSupport.h"

#include "KVTool5.h"
#include "LogExportRun.h"
#include "PromptLayer.h"
#include "RecordDatabase.h"
#include "SqlStatement.h"
#include "SpecialFolders.h"
#include "StoredValueText.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QDateTimeEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTreeWidget>

#if defined(__SANITIZE_ADDRESS__)
#define TESSEL_ITEMS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a preprocessor without __has_feature could not parse the call inside
// one combined condition.
#define TESSEL_ITEMS_CHECKED 1
#endif
#endif
#if defined(TESSEL_ITEMS_CHECKED)
#include <sanitizer/asan_interface.h>
#endif

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace tessel::logs {

namespace {

// A double that is the nearest one to a number of whole cents under 10^13
// in size prints, with 15 significant digits and the zeros after the point
// dropped, as that number of cents: the integer part and up to two
// decimals, no exponent. False for anything else (and -0), which goes the
// general way.
bool WholeCents(double d, qint64* pCents)
{
    // Rounding to cents and dividing back tells whether d is the nearest double: 12.34 gives 1234
    // and returns to 12.34, while 0.125 gives 12 cents, returns 0.12 and is refused. The bound of
    // 10^15 cents keeps the amount within 15 significant digits.
    const double dCents = std::nearbyint(d * 100.0);
    if (!std::isfinite(d) || std::fabs(dCents) >= 1e15 || dCents / 100.0 != d || (dCents == 0 && std::signbit(d)))
        return false;
    *pCents = qint64(dCents);
    return true;
}

} // namespace

QString MoneyText(const QVariant& value)
{
    qint64 iCents = 0;
    if (value.typeId() != QMetaType::Double || value.isNull() || !WholeCents(value.toDouble(), &iCents))
        return StoredValueText(value);
    // The digits are taken from the size alone, so that division and remainder stay non-negative.
    const qint64 iAbs = iCents < 0 ? -iCents : iCents;
    QString strText = QString::number(iAbs / 100);
    const int iFraction = int(iAbs % 100);
    if (iFraction != 0) {
        strText += QLatin1Char('.');
        // The tens digit is written even when it is 0, the units digit only when it is not: 1205
        // cents give "12.05", 1250 give "12.5" and 1200 give "12".
        strText += QLatin1Char(char('0' + iFraction / 10));
        if (iFraction % 10 != 0)
            strText += QLatin1Char(char('0' + iFraction % 10));
    }
    // The sign goes on last, since -5 cents have the integer part 0, which could not carry it; the
    // result is "-0.05".
    if (iCents < 0)
        strText.prepend(QLatin1Char('-'));
    return strText;
}

StoredMoney::StoredMoney(const QVariant& value)
{
    if (!value.isValid())
        return;
    switch (value.typeId()) {
    case QMetaType::LongLong:
        m_kind = Kind::Integer;
        m_u.i = value.toLongLong();
        return;
    case QMetaType::Double:
        m_kind = Kind::Real;
        m_u.d = value.toDouble();
        return;
    case QMetaType::QString:
        // Only a null string becomes NullText; an empty but non-null one is kept as a QVariant, so
        // that Value gives back the same distinction.
        if (value.isNull()) {
            m_kind = Kind::NullText;
            return;
        }
        break;
    default:
        break;
    }
    m_kind = Kind::Other;
    m_u.p = new QVariant(value);
}

// The payload is first copied bit for bit; for Other the pointer is then replaced by a QVariant of
// its own, or both objects would delete the same one.
StoredMoney::StoredMoney(const StoredMoney& other) : m_kind(other.m_kind), m_u(other.m_u)
{
    if (m_kind == Kind::Other)
        m_u.p = new QVariant(*other.m_u.p);
}

StoredMoney& StoredMoney::operator=(const StoredMoney& other)
{
    // The copy is finished before the move assignment frees the old payload, so an allocation that
    // throws leaves this object as it was.
    if (this != &other)
        *this = StoredMoney(other);
    return *this;
}

// Valid only while the kind is Other. It resets neither kind nor pointer, so the caller must
// overwrite both or be the destructor.
void StoredMoney::DeleteOther() noexcept { delete m_u.p; }

QVariant StoredMoney::Value() const
{
    switch (m_kind) {
    case Kind::Invalid: return QVariant();
    case Kind::NullText: return QVariant(QMetaType::fromType<QString>());
    case Kind::Integer: return QVariant(qlonglong(m_u.i));
    case Kind::Real: return QVariant(m_u.d);
    case Kind::Other: return *m_u.p;
    }
    return QVariant();
}

double StoredMoney::Number() const
{
    switch (m_kind) {
    case Kind::Invalid:
    case Kind::NullText: return 0.0;
    case Kind::Integer: return double(m_u.i);
    // An infinity or a NaN counts as 0.
    case Kind::Real: return std::isfinite(m_u.d) ? m_u.d : 0.0;
    case Kind::Other: return tessel::records::ToReal(*m_u.p);
    }
    return 0.0;
}

bool StoredMoney::TextIsNonZero() const
{
    // A whole number's text is its decimal digits; a null value's text is
    // empty.
    switch (m_kind) {
    case Kind::Invalid:
    case Kind::NullText: return false;
    case Kind::Integer: return m_u.i != 0;
    case Kind::Real: {
        qint64 iCents = 0;
        // Amounts such as 0.004 or -0.0 are not whole cents and go on to the text below.
        if (WholeCents(m_u.d, &iCents))
            return iCents != 0;
        break;
    }
    case Kind::Other: break;
    }
    // Text that does not parse as a number counts as zero, as does a text like "0.00".
    bool ok = false;
    const double v = Text().toDouble(&ok);
    return ok && v != 0.0;
}

#if defined(TESSEL_ITEMS_CHECKED)
#define TESSEL_POISON_ITEM(p, n) __asan_poison_memory_region((p), (n))
#define TESSEL_UNPOISON_ITEM(p, n) __asan_unpoison_memory_region((p), (n))
#else
// The casts keep the arguments used, so builds without the address checker get no warnings about
// them.
#define TESSEL_POISON_ITEM(p, n) ((void)(p), (void)(n))
#define TESSEL_UNPOISON_ITEM(p, n) ((void)(p), (void)(n))
#endif

namespace {

// A block of row items: its header, then the items one after the other.
// The count holds one for each item and one while new items still go into
// the block.
constexpr std::size_t kItemBlockBytes = std::size_t(1) << 20;
// The first item starts at this offset, so it must stay a multiple of the strictest alignment and
// no smaller than ItemBlock; operator new asserts the size.
constexpr std::size_t kItemBlockHeader = 64;

struct ItemBlock
{
    // With three items in an open block the count is 4. Closing the block makes it 3, and deleting
    // the last item takes it to 0. The extra one keeps a block from being recycled while its
    // thread still fills it.
    std::atomic<std::size_t> count{1};
};

// Emptied blocks kept for the next query's rows (a year of records fills
// some forty), until the viewers give them back.
constexpr std::size_t kSpareItemBlocks = 64;

struct SpareItemBlocks
{
    std::mutex mutex;
    std::vector<void*> blocks;
};

SpareItemBlocks& Spares()
{
    // Never destroyed: rows may be deleted while the program ends.
    static auto* pSpares = new SpareItemBlocks;
    return *pSpares;
}

void ReleaseItemBlock(ItemBlock* pBlock) noexcept
{
    // Release and acquire order makes what other threads did with their items complete before the
    // thread that drops the last count reuses the memory.
    if (pBlock->count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    pBlock->~ItemBlock();
    SpareItemBlocks& spares = Spares();
    {
        const std::lock_guard<std::mutex> lock(spares.mutex);
        // At 1 MiB a block, the spare list holds at most 64 MiB; further empty blocks go straight
        // back to the heap.
        if (spares.blocks.size() < kSpareItemBlocks) {
            spares.blocks.push_back(pBlock);
            return;
        }
    }
    std::free(pBlock);
}

void* NewItemBlockMemory()
{
    SpareItemBlocks& spares = Spares();
    {
        const std::lock_guard<std::mutex> lock(spares.mutex);
        if (!spares.blocks.empty()) {
            void* p = spares.blocks.back();
            spares.blocks.pop_back();
            return p;
        }
    }
    // The alignment equals the block size because operator delete finds the header by clearing the
    // low address bits. The caller handles a null result.
    return std::aligned_alloc(kItemBlockBytes, kItemBlockBytes);
}

// The block that a thread's new items go into.
struct OpenItemBlock
{
    ItemBlock* pBlock = nullptr;
    std::size_t nUsed = 0;
    // When a thread ends, only its own count is dropped; rows still alive keep the block until the
    // last is deleted.
    ~OpenItemBlock()
    {
        if (pBlock)
            ReleaseItemBlock(pBlock);
    }
};

// Each thread fills its own block, so the lock is needed only when a block is fetched or given up.
thread_local OpenItemBlock t_openItemBlock;

} // namespace

static std::size_t ItemBytes(std::size_t nBytes)
{
    // Rounds up to the strictest alignment: with 16, 40 bytes become 48. New and delete both use
    // it, so the ranges marked for the address checker match.
    constexpr std::size_t kAlign = alignof(std::max_align_t);
    return (nBytes + kAlign - 1) / kAlign * kAlign;
}

void* QueryRowItem::operator new(std::size_t nBytes)
{
    nBytes = ItemBytes(nBytes);
    static_assert(sizeof(ItemBlock) <= kItemBlockHeader);
    if (nBytes > kItemBlockBytes - kItemBlockHeader)
        throw std::bad_alloc();
    OpenItemBlock& open = t_openItemBlock;
    // The new memory is obtained before the old block is let go, so a failed allocation leaves the
    // open block usable.
    if (!open.pBlock || open.nUsed + nBytes > kItemBlockBytes) {
        void* pMemory = NewItemBlockMemory();
        if (!pMemory)
            throw std::bad_alloc();
        if (open.pBlock)
            ReleaseItemBlock(open.pBlock);
        open.pBlock = new (pMemory) ItemBlock;
        open.nUsed = kItemBlockHeader;
    }
    void* p = reinterpret_cast<char*>(open.pBlock) + open.nUsed;
    open.nUsed += nBytes;
    // Relaxed order is enough here: the open block's own count keeps the total above zero.
    open.pBlock->count.fetch_add(1, std::memory_order_relaxed);
    TESSEL_UNPOISON_ITEM(p, nBytes);
    return p;
}

// The block size is a power of two, so the mask clears the low 20 bits: an item at 0x7A345670
// belongs to the block at 0x7A300000.
void QueryRowItem::operator delete(void* p, std::size_t nBytes) noexcept
{
    if (!p)
        return;
    // A deleted row stays out of bounds for the address checker until its
    // place is given to a new row.
    TESSEL_POISON_ITEM(p, ItemBytes(nBytes));
    // Blocks lie on their own size: the item's address names its block.
    ReleaseItemBlock(reinterpret_cast<ItemBlock*>(reinterpret_cast<std::uintptr_t>(p) & ~(kItemBlockBytes - 1)));
}

void QueryRowItem::ReleaseSpareMemory()
{
    std::vector<void*> blocks;
    {
        SpareItemBlocks& spares = Spares();
        const std::lock_guard<std::mutex> lock(spares.mutex);
        // The list is swapped out under the lock and freed after it, so other threads wait only
        // briefly. Blocks with living rows, or still being filled, are not in it.
        blocks.swap(spares.blocks);
    }
    for (void* p : blocks)
        std::free(p);
}

QVariant QueryRowItem::data(int iColumn, int iRole) const
{
    if ((iRole == Qt::DisplayRole || iRole == Qt::EditRole) && iColumn >= 0 && iColumn < m_iColumns) {
        // The base class is asked first so that a text set on the item wins. The made text is not
        // stored, so each read makes it again.
        const QVariant set = QTreeWidgetItem::data(iColumn, iRole);
        return set.isValid() ? set : QVariant(m_rows->Text(m_iRow, iColumn));
    }
    // A cell narrower than its text shows it whole when pointed at.
    if (iRole == Qt::ToolTipRole && iColumn >= 0 && iColumn < m_iColumns) {
        const QVariant set = QTreeWidgetItem::data(iColumn, iRole);
        return set.isValid() ? set : QVariant(text(iColumn));
    }
    return QTreeWidgetItem::data(iColumn, iRole);
}

QTreeWidgetItem* QueryRowItem::clone() const
{
    // The base clone copies only stored data, so the made texts are written into it; the copy then
    // no longer needs the shared rows.
    auto* pCopy = QTreeWidgetItem::clone();
    for (int c = 0; c < m_iColumns; ++c)
        pCopy->setText(c, text(c));
    return pCopy;
}

void OpenViewerDatabase(QSqlDatabase& db, const QString& strName, const QString& strFile,
                        tessel::records::ConnectionSettings settings)
{
    // The older registration goes only once nothing holds it.
    if (db.isOpen())
        db.close();
    db = QSqlDatabase();
    db = tessel::records::RegisterConnection(strName, strFile, settings);
    // After a failed open, db keeps the registered but closed connection, and only isOpen tells
    // the caller.
    if (db.open())
        return;
    QMessageBox box;
    box.setText(QStringLiteral("Open database fail!!"));
    tessel::RunModalDialog(&box);
}

QString DateRangeCondition(const QString& strColumnPrefix)
{
    // The weights turn a date into one number in calendar order: 5 March 2024 becomes 20240305.
    // The prefix becomes part of the SQL text, so it must be a plain column prefix.
    return QStringLiteral("(%1Year * 10000 + %1Month * 100 + %1Day) BETWEEN ? AND ?").arg(strColumnPrefix);
}

QVariantList DateRangeValues(const QDate& start, const QDate& end)
{
    auto number = [](const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); };
    // The order matches the two placeholders of DateRangeCondition, start first.
    return {number(start), number(end)};
}

bool RunInTransaction(QSqlDatabase& db, const QStringList& statements, const QList<QVariantList>& values)
{
    QSqlQuery q(db);
    // IMMEDIATE takes the write lock at once, so a busy database fails here, before any statement
    // has run. The connection must not already be in a transaction, since the ROLLBACK below would
    // end that one.
    bool bOk = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    for (int i = 0; bOk && i < statements.size(); ++i) {
        bOk = q.prepare(statements.at(i));
        // A missing entry gives an empty list, so trailing statements without parameters need no
        // values.
        const QVariantList bound = values.value(i);
        for (int v = 0; bOk && v < bound.size(); ++v)
            q.bindValue(v, bound.at(v));
        bOk = bOk && q.exec();
    }
    bOk = bOk && q.exec(QStringLiteral("COMMIT"));
    if (!bOk)
        q.exec(QStringLiteral("ROLLBACK"));
    return bOk;
}

bool AcceptDateRange(const QRadioButton* pDateRadio, QDateTimeEdit* pStart, QDateTimeEdit* pEnd, QDate& start,
                     QDate& end)
{
    // With all dates chosen, the stored range stays untouched and the query may go on.
    if (!pDateRadio->isChecked())
        return true;
    const QDate from = pStart->date();
    const QDate to = pEnd->date();
    if (from > to) {
        if (start.isValid())
            pStart->setDate(start);
        if (end.isValid())
            pEnd->setDate(end);
        return false;
    }
    start = from;
    end = to;
    return true;
}

void RecordViewerEvent(QSqlDatabase& db, const QString& strName, const QString& strFile,
                       tessel::records::ConnectionSettings settings, int iCode)
{
    // The connection is closed while the event is written, so no query on db may be in use across
    // this call.
    if (db.isOpen())
        db.close();
    tessel::records::CRecordDatabase().WriteSystemDiagnosis(iCode, QString());
    OpenViewerDatabase(db, strName, strFile, settings);
}

QString AskExportFileName(QWidget* pParent, const char* pszContext, const QString& strStartFolder)
{
    QFileDialog dialog(pParent, QCoreApplication::translate(pszContext, "Save File"), strStartFolder,
                       QCoreApplication::translate(pszContext, "csv files (*.csv);;txt files (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (tessel::RunModalDialog(&dialog) != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

bool ExportTree(const QTreeWidget* pTree, const QString& strFile, const QString& strSeparator)
{
    const QTreeWidgetItem* pHeader = pTree->headerItem();
    const int n = pTree->columnCount();
    auto line = [&](const QTreeWidgetItem* pItem) {
        QStringList cells;
        for (int c = 0; c < n; ++c)
            cells << pItem->text(c);
        return Latin1WithQuestionMarks(cells.join(strSeparator)) + "\r\n";
    };
    // The whole content is built before the file is touched. Rows come in the tree's present
    // order, and reading their cells makes the texts of rows never shown.
    QByteArray content = line(pHeader);
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        content += line(pTree->topLevelItem(i));
    return tessel::pricing::ReplaceFileWhole(strFile, content);
}

bool ExportViewerTree(QWidget* pParent, const char* pszContext, const QTreeWidget* pTree,
                      const QString& strDataFolder, const QString& strSection, int iCode, QSqlDatabase& db,
                      const QString& strConnection, tessel::records::ConnectionSettings settings)
{
    const QString strSettings = strDataFolder + QStringLiteral("/N480BackendSet.xml");
    CKVTool5 tool;
    QString folder, separator;
    tool.ReadProfile(strSection, QStringLiteral("ExportFolder"), folder, tessel::DefaultBrowseFolder(), strSettings);
    tool.ReadProfile(QStringLiteral("LogData"), QStringLiteral("DataIntervalSymbol"), separator, QStringLiteral(","),
                     strSettings);
    // The dialog hands back a whole path; the name of four characters or
    // fewer that ends the export is the file's own name ("a.cs", or nothing
    // when the dialog was cancelled).
    const QString strFile = AskExportFileName(pParent, pszContext, folder);
    // "log.csv" has seven characters and passes.
    if (QFileInfo(strFile).fileName().size() <= 4)
        return false;
    tool.WriteProfile(strSection, QStringLiteral("ExportFolder"), folder, strSettings);
    if (!ExportTree(pTree, strFile, separator))
        return false;
    // This replaces the caller's connection. The true that follows speaks for the written file,
    // not for the reopening.
    RecordViewerEvent(db, strConnection, strDataFolder + QStringLiteral("/Record.sqlite"), settings, iCode);
    return true;
}

} // namespace tessel::logs
