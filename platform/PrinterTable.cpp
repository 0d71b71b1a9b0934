/*
 * Keeps the station's printers in an SQLite file and checks each entry before it is written. Reads
 * and writes open a connection of their own through WithDatabase. The writing calls add a
 * transaction through InTransaction, which commits only on Ok, so a refused change leaves the
 * table as it was. Papers, their columns and their ribbon types come from the one list in
 * PrinterPapers. EnsurePrinterTable puts the file in place and has to run before the rest when
 * there is none yet.
 */
#include "PrinterTable.h"

#include "TesselPlaces.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <functional>

namespace tessel {

namespace {

// Largest first: the ribbon a printer is given when none is named.
const char* const kLargestFirst[] = {"8x12", "8x10", "6x9", "6x8", "5x7", "4x6"};

// Qt registers connections by name for the whole process, and adding a name again replaces the
// earlier connection. A new number for each call keeps calls that overlap apart.
QString ConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("tessel_printer_table_%1").arg(counter.fetchAndAddRelaxed(1));
}

// Runs fn on an open connection to strFile and removes the connection after.
bool WithDatabase(const QString& strFile, QString* pstrError, const std::function<bool(QSqlDatabase&)>& fn)
{
    // SQLite would create a missing file on opening it, and the caller would then fail on an empty
    // database without a Printer table.
    if (!QFileInfo::exists(strFile)) {
        *pstrError = QStringLiteral("there is no printer database %1").arg(strFile);
        return false;
    }
    const QString strConnection = ConnectionName();
    bool bOk = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConnection);
        db.setDatabaseName(strFile);
        // Waits up to 5 seconds for a lock held by another connection before a statement fails as
        // busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            *pstrError = QStringLiteral("cannot open %1: %2").arg(strFile, db.lastError().text());
        } else {
            // A false result from fn comes with its own error text; this function sets one only
            // when the file is missing or does not open.
            bOk = fn(db);
            db.close();
        }
    }
    // Has to stay outside the block above: Qt wants every handle and query of a connection gone
    // before it is removed. For the same reason fn must not let a query outlive its call.
    QSqlDatabase::removeDatabase(strConnection);
    return bOk;
}

// The serial number serves as the name when no model is given, so the name written to the table is
// not empty.
QString ModelOf(const PrinterEntry& entry)
{
    return entry.strModel.isEmpty() ? entry.strSerial : entry.strModel;
}

// Judges the entry by itself, without the database, and reports the first fault found.
// RibbonTypeOf relies on it having passed.
PrinterTable::Result Check(const PrinterEntry& entry, QString* pstrError)
{
    if (!IsValidPrinterSerial(entry.strSerial)) {
        *pstrError = QStringLiteral("\"%1\" is not a serial number: 1 to 40 letters, digits, '-', '_' or '.'")
                         .arg(entry.strSerial);
        return PrinterTable::Result::BadSerial;
    }
    const QString strModel = ModelOf(entry);
    // Control characters such as tabs and line breaks are refused; letters of any script are
    // allowed.
    if (strModel.size() > 100 || std::any_of(strModel.cbegin(), strModel.cend(), [](QChar c) {
            return c.category() == QChar::Other_Control;
        })) {
        *pstrError = QStringLiteral("the model name of printer %1 is not a plain name of up to 100 characters")
                         .arg(entry.strSerial);
        return PrinterTable::Result::BadModel;
    }
    if (entry.lstPapers.isEmpty()) {
        *pstrError = QStringLiteral("printer %1 needs at least one paper size").arg(entry.strSerial);
        return PrinterTable::Result::BadPaper;
    }
    for (const QString& strPaper : entry.lstPapers) {
        if (!FindPrinterPaper(strPaper)) {
            *pstrError = QStringLiteral("unknown paper size \"%1\" of printer %2 (known: 4x6, 5x7, 6x8, 6x9, "
                                        "3.5x5, 8x10, 8x12)")
                             .arg(strPaper, entry.strSerial);
            return PrinterTable::Result::BadPaper;
        }
    }
    if (!entry.strRibbon.isEmpty()) {
        const PrinterPaper* pRibbon = FindPrinterPaper(entry.strRibbon);
        // "3.5x5" is a known paper but has ribbon type 0, so it may stand among the papers and is
        // refused as a ribbon.
        if (!pRibbon || pRibbon->iRibbonType == 0) {
            *pstrError = QStringLiteral("unknown ribbon \"%1\" of printer %2 (known: 4x6, 5x7, 6x8, 6x9, 8x10, 8x12)")
                             .arg(entry.strRibbon, entry.strSerial);
            return PrinterTable::Result::BadPaper;
        }
    }
    return PrinterTable::Result::Ok;
}

int RibbonTypeOf(const PrinterEntry& entry)
{
    // The lookup cannot give null here, because Check has already refused unknown ribbon names.
    if (!entry.strRibbon.isEmpty())
        return FindPrinterPaper(entry.strRibbon)->iRibbonType;
    // With papers 4x6 and 6x8 and no ribbon named, 6x8 comes first in the list and gives type 4. A
    // printer with only 3.5x5 paper matches nothing and gets 0.
    for (const char* pszKey : kLargestFirst)
        if (entry.lstPapers.contains(QLatin1String(pszKey)))
            return FindPrinterPaper(QLatin1String(pszKey))->iRibbonType;
    return 0;
}

// One insert inside the caller's transaction: the duplicate and slot checks
// see what the transaction has written so far.
PrinterTable::Result Insert(QSqlDatabase& db, const PrinterEntry& entry, QString* pstrError)
{
    // Needed although add() checks beforehand: replace() hands its entries over unchecked.
    const PrinterTable::Result check = Check(entry, pstrError);
    if (check != PrinterTable::Result::Ok)
        return check;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM Printer WHERE SerialNum_40 = ?"));
    query.addBindValue(entry.strSerial);
    if (!query.exec() || !query.next()) {
        *pstrError = QStringLiteral("cannot read the printer table: %1").arg(query.lastError().text());
        return PrinterTable::Result::Failed;
    }
    // Disabled rows count as well, so a serial number cannot be added a second time while its old
    // row is merely switched off.
    if (query.value(0).toInt() > 0) {
        *pstrError = QStringLiteral("the table has a printer %1 already").arg(entry.strSerial);
        return PrinterTable::Result::DuplicateSerial;
    }
    // A disabled printer takes no slot and can be added however many are enabled.
    if (entry.bEnabled) {
        // As the station counts: one printer per enabled serial number.
        if (!query.exec(QStringLiteral("SELECT COUNT(DISTINCT SerialNum_40) FROM Printer WHERE Enable='1'")) ||
            !query.next()) {
            *pstrError = QStringLiteral("cannot read the printer table: %1").arg(query.lastError().text());
            return PrinterTable::Result::Failed;
        }
        if (query.value(0).toInt() >= kPrinterTableSlots) {
            *pstrError = QStringLiteral("four enabled printers hold the station's four printer slots; remove or "
                                        "disable one before adding %1")
                             .arg(entry.strSerial);
            return PrinterTable::Result::NoFreeSlot;
        }
    }
    // The order of these columns is the order of the bound values below: five fixed ones, then one
    // per paper. With seven papers that makes twelve marks. A column added here needs its value
    // bound at the same place.
    QStringList lstColumns{QStringLiteral("PrinterName"), QStringLiteral("Enable"), QStringLiteral("SerialNum_40"),
                           QStringLiteral("RibbonType"), QStringLiteral("PrintMode")};
    for (const PrinterPaper& paper : PrinterPapers())
        lstColumns << QString::fromLatin1(paper.pszColumn);
    QStringList lstMarks;
    for (int i = 0; i < lstColumns.size(); ++i)
        lstMarks << QStringLiteral("?");
    query.prepare(QStringLiteral("INSERT INTO Printer (%1) VALUES (%2)")
                      .arg(lstColumns.join(QLatin1Char(',')), lstMarks.join(QLatin1Char(','))));
    query.addBindValue(ModelOf(entry));
    query.addBindValue(entry.bEnabled ? 1 : 0);
    query.addBindValue(entry.strSerial);
    query.addBindValue(RibbonTypeOf(entry));
    query.addBindValue(1);
    // Walks the same list as the column loop above, so each 1 or 0 lands in the column of its own
    // paper.
    for (const PrinterPaper& paper : PrinterPapers())
        query.addBindValue(entry.lstPapers.contains(QLatin1String(paper.pszKey)) ? 1 : 0);
    if (!query.exec()) {
        *pstrError = QStringLiteral("cannot write printer %1: %2").arg(entry.strSerial, query.lastError().text());
        return PrinterTable::Result::Failed;
    }
    return PrinterTable::Result::Ok;
}

// Runs fn inside one write transaction, committed only when fn gives Ok.
PrinterTable::Result InTransaction(const QString& strFile, QString* pstrError,
                                   const std::function<PrinterTable::Result(QSqlDatabase&)>& fn)
{
    // Stays Failed when the file cannot be opened or the transaction cannot begin, since fn never
    // runs then. The bool of WithDatabase can be ignored for that reason.
    PrinterTable::Result result = PrinterTable::Result::Failed;
    WithDatabase(strFile, pstrError, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        // Taken for writing at once, so that two writers never both pass the
        // slot check.
        if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            *pstrError = QStringLiteral("cannot write %1: %2").arg(strFile, query.lastError().text());
            return false;
        }
        result = fn(db);
        // A failed COMMIT can leave the transaction open; turning the result into Failed sends it
        // through the ROLLBACK below.
        if (result == PrinterTable::Result::Ok && !query.exec(QStringLiteral("COMMIT"))) {
            *pstrError = QStringLiteral("cannot write %1: %2").arg(strFile, query.lastError().text());
            result = PrinterTable::Result::Failed;
        }
        // Undoes what fn wrote before it gave up, such as the emptied table in replace().
        if (result != PrinterTable::Result::Ok)
            query.exec(QStringLiteral("ROLLBACK"));
        return result == PrinterTable::Result::Ok;
    });
    return result;
}

} // namespace

// The list is built once and stays unchanged, so pointers into it remain valid while the process
// runs. Its order is also the order in which list() reports a printer's papers.
const QList<PrinterPaper>& PrinterPapers()
{
    // The ribbon types are those the printers report: 3 is the 6x9 ribbon,
    // 4 the 6x8 one.
    static const QList<PrinterPaper> papers{{"4x6", "P4x6", 1},   {"5x7", "P5x7", 2},   {"6x8", "P6x8", 4},
                                            {"6x9", "P6x9", 3},   {"3.5x5", "P35x5", 0}, {"8x10", "P8x10", 6},
                                            {"8x12", "P8x12", 7}};
    return papers;
}

// The key must match exactly, case included: "4X6" gives null.
const PrinterPaper* FindPrinterPaper(const QString& strKey)
{
    for (const PrinterPaper& paper : PrinterPapers())
        if (strKey == QLatin1String(paper.pszKey))
            return &paper;
    return nullptr;
}

QString RibbonPaperKey(int iRibbonType)
{
    // Without this test, type 0 would find the 3.5x5 entry and name it as a ribbon. A type that no
    // entry has, such as 5, gives an empty string at the end.
    if (iRibbonType == 0)
        return QString();
    for (const PrinterPaper& paper : PrinterPapers())
        if (paper.iRibbonType == iRibbonType)
            return QString::fromLatin1(paper.pszKey);
    return QString();
}

bool IsValidPrinterSerial(const QString& strSerial)
{
    // The empty case needs its own test, as all_of is true for an empty string.
    if (strSerial.isEmpty() || strSerial.size() > 40)
        return false;
    return std::all_of(strSerial.cbegin(), strSerial.cend(), [](QChar c) {
        // Compares plain ranges rather than asking QChar for letters, which would let accented and
        // other non-ASCII letters through.
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_') ||
               c == QLatin1Char('.');
    });
}

QString PrinterTableFile(const QString& strDataFolder)
{
    return strDataFolder + QStringLiteral("/Printer.sqlite");
}

// Leaves a file that has content in place and makes sure its owner can read and write it. Safe to
// call again on a folder that is already set up.
bool EnsurePrinterTable(const QString& strDataFolder, QString* pstrError)
{
    const QString strFile = PrinterTableFile(strDataFolder);
    if (!EnsureFolder(strDataFolder)) {
        *pstrError = QStringLiteral("cannot create %1").arg(strDataFolder);
        return false;
    }
    const QFileInfo info(strFile);
    // The station's start replaces an empty file by the default too.
    if (info.exists() && info.size() == 0)
        QFile::remove(strFile);
    // Asks the file system anew, since info may still hold the state from before the removal.
    // QFile::copy does not overwrite, so the empty file had to go first.
    if (!QFileInfo::exists(strFile) &&
        !QFile::copy(ProgramFolder() + QStringLiteral("/Printer_Default.sqlite"), strFile)) {
        *pstrError = QStringLiteral("cannot copy the default printer database %1 into %2")
                         .arg(ProgramFolder() + QStringLiteral("/Printer_Default.sqlite"), strDataFolder);
        return false;
    }
    // The default is installed read-only; the user's copy is the user's.
    QFile::setPermissions(strFile, QFile::permissions(strFile) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool PrinterTable::list(QList<PrinterEntry>* pList, QString* pstrError) const
{
    // Cleared before the file is opened, so a failed open or SELECT leaves an empty list, not the
    // caller's old entries.
    pList->clear();
    return WithDatabase(m_strFile, pstrError, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT * FROM Printer"))) {
            *pstrError = QStringLiteral("cannot read the printer table: %1").arg(query.lastError().text());
            return false;
        }
        QStringList lstBound;
        while (query.next()) {
            PrinterEntry entry;
            entry.strSerial = query.value(QStringLiteral("SerialNum_40")).toString();
            entry.strModel = query.value(QStringLiteral("PrinterName")).toString();
            entry.bEnabled = query.value(QStringLiteral("Enable")).toString() == QLatin1String("1");
            for (const PrinterPaper& paper : PrinterPapers())
                if (query.value(QString::fromLatin1(paper.pszColumn)).toInt() == 1)
                    entry.lstPapers << QString::fromLatin1(paper.pszKey);
            // The ribbon comes back as a paper key: a stored 4 reads as "6x8", while 0 or an
            // unknown type leaves it empty.
            entry.strRibbon = RibbonPaperKey(query.value(QStringLiteral("RibbonType")).toInt());
            // The station's binding: enabled serial numbers in row order,
            // at most four.
            if (entry.bEnabled) {
                // Rows with the same enabled serial number share a slot: enabled rows A, B, A, C
                // get slots 0, 1, 0, 2. A serial number past the last slot gets -1 but is still
                // listed. Disabled rows keep the entry's initial iSlot.
                int i = int(lstBound.indexOf(entry.strSerial));
                if (i < 0) {
                    lstBound << entry.strSerial;
                    i = int(lstBound.size()) - 1;
                }
                entry.iSlot = i < kPrinterTableSlots ? i : -1;
            }
            pList->append(entry);
        }
        return true;
    });
}

PrinterTable::Result PrinterTable::add(const PrinterEntry& entry, QString* pstrError) const
{
    // Checked before the file is opened, so a bad entry is refused without taking the write lock.
    const Result check = Check(entry, pstrError);
    if (check != Result::Ok)
        return check;
    return InTransaction(m_strFile, pstrError, [&](QSqlDatabase& db) { return Insert(db, entry, pstrError); });
}

PrinterTable::Result PrinterTable::remove(const QString& strSerial, QString* pstrError) const
{
    if (!IsValidPrinterSerial(strSerial)) {
        *pstrError = QStringLiteral("\"%1\" is not a serial number").arg(strSerial);
        return Result::BadSerial;
    }
    // Deletes every row with this serial number, should the table hold several.
    return InTransaction(m_strFile, pstrError, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("DELETE FROM Printer WHERE SerialNum_40 = ?"));
        query.addBindValue(strSerial);
        if (!query.exec()) {
            *pstrError = QStringLiteral("cannot remove printer %1: %2").arg(strSerial, query.lastError().text());
            return Result::Failed;
        }
        // A DELETE that matches nothing still succeeds in SQL, so the row count is what tells an
        // unknown printer.
        if (query.numRowsAffected() < 1) {
            *pstrError = QStringLiteral("the table has no printer %1").arg(strSerial);
            return Result::NotFound;
        }
        return Result::Ok;
    });
}

// All or nothing: the old rows go first, so the new entries are tested for duplicates and slots
// only against each other. If one is refused, the rollback brings the old rows back. An empty list
// empties the table.
PrinterTable::Result PrinterTable::replace(const QList<PrinterEntry>& lstEntries, QString* pstrError) const
{
    return InTransaction(m_strFile, pstrError, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("DELETE FROM Printer"))) {
            *pstrError = QStringLiteral("cannot empty the printer table: %1").arg(query.lastError().text());
            return Result::Failed;
        }
        for (const PrinterEntry& entry : lstEntries) {
            const Result result = Insert(db, entry, pstrError);
            if (result != Result::Ok)
                return result;
        }
        return Result::Ok;
    });
}

// False means either that no printer is enabled or that the table could not be read; *pbOk tells
// the two apart. The error text is dropped.
bool PrinterTable::hasEnabledPrinter(bool* pbOk) const
{
    QList<PrinterEntry> lst;
    QString strError;
    *pbOk = list(&lst, &strError);
    return std::any_of(lst.cbegin(), lst.cend(), [](const PrinterEntry& e) { return e.bEnabled; });
}

// No ribbon is named, so if these entries are inserted RibbonTypeOf picks the larger paper of
// each: 6x8, type 4, for the first and 6x9, type 3, for the second.
QList<PrinterEntry> FirstStartPrinters()
{
    PrinterEntry first;
    first.strSerial = QStringLiteral("STANDIN-1");
    first.strModel = QStringLiteral("Stand-in printer 4x6 6x8");
    first.lstPapers = QStringList{QStringLiteral("4x6"), QStringLiteral("6x8")};
    PrinterEntry second;
    second.strSerial = QStringLiteral("STANDIN-2");
    second.strModel = QStringLiteral("Stand-in printer 6x8 6x9");
    second.lstPapers = QStringList{QStringLiteral("6x8"), QStringLiteral("6x9")};
    return {first, second};
}

} // namespace tessel
