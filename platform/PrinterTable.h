#ifndef TESSEL_PRINTER_TABLE_H
#define TESSEL_PRINTER_TABLE_H

// The printer table of Printer.sqlite as the printer maker's configuration
// program leaves it: one row per printer with its serial number, model name,
// the paper sizes and the ribbon it holds, and whether it is enabled. The
// station only reads this table (and binds its enabled printers to the four
// printer slots in row order); this layer stands in for the configuration
// program, for the printer tool and the headless road alike, so that there
// is one writer of the table.

#include <QList>
#include <QString>
#include <QStringList>

namespace tessel {

// The station drives up to four printers; a fifth enabled one gets no slot.
inline constexpr int kPrinterTableSlots = 4;

// A paper size of the table: its key ("4x6"), its column ("P4x6") and the
// ribbon type the printer reports for a ribbon of that size (0: no ribbon
// of its own).
struct PrinterPaper
{
    const char* pszKey;
    const char* pszColumn;
    int iRibbonType;
};

// Every paper size of the table, in its column order.
const QList<PrinterPaper>& PrinterPapers();
const PrinterPaper* FindPrinterPaper(const QString& strKey);
// The paper key of a ribbon type; empty for an unknown type.
QString RibbonPaperKey(int iRibbonType);

struct PrinterEntry
{
    QString strSerial;
    QString strModel;        // the table's PrinterName
    QStringList lstPapers;   // paper keys in column order
    QString strRibbon;       // a paper key; empty: the largest of lstPapers
    bool bEnabled = true;
    int iSlot = -1;          // list(): the slot the station binds it to, -1 none
};

// A serial number the table takes: 1 to 40 characters of letters, digits,
// '-', '_' and '.'.
bool IsValidPrinterSerial(const QString& strSerial);

// "<data folder>/Printer.sqlite".
QString PrinterTableFile(const QString& strDataFolder);

// Makes sure the data folder holds a writable printer database: a missing or
// empty one becomes a copy of the program folder's default, as the station's
// own first start would copy it (an existing one is never replaced).
bool EnsurePrinterTable(const QString& strDataFolder, QString* pstrError);

class PrinterTable
{
public:
    enum class Result
    {
        Ok,
        BadSerial,       // not a serial number the table takes
        BadPaper,        // an unknown paper size, or none, or a bad ribbon
        BadModel,        // an empty model name or one with control characters
        DuplicateSerial, // the table has a printer of that serial already
        NoFreeSlot,      // four enabled printers already hold the slots
        NotFound,        // remove: no printer of that serial
        Failed,          // the database could not be read or written
    };

    explicit PrinterTable(QString strFile) : m_strFile(std::move(strFile)) {}
    QString file() const { return m_strFile; }

    // Every row in the table's order (the order the station binds in).
    bool list(QList<PrinterEntry>* pList, QString* pstrError) const;
    // Adds one row; an enabled printer needs a free slot.
    Result add(const PrinterEntry& entry, QString* pstrError) const;
    // Removes every row of the serial number.
    Result remove(const QString& strSerial, QString* pstrError) const;
    // Empties the table and adds the printers in order (every add's checks);
    // on any refusal the table is left as it was.
    Result replace(const QList<PrinterEntry>& lstEntries, QString* pstrError) const;
    // Whether the table has an enabled printer; false also when it cannot be
    // read (pbOk then false).
    bool hasEnabledPrinter(bool* pbOk) const;

private:
    QString m_strFile;
};

// The two stand-in printers of a first start: one with 4x6 and 6x8 paper,
// one with 6x8 and 6x9.
QList<PrinterEntry> FirstStartPrinters();

} // namespace tessel

#endif
