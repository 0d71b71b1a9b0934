// tessel_printers: the printers of the station's printer table, as the
// printer maker's configuration program would leave them.
//
//   tessel_printers list [--table]
//   tessel_printers add SERIAL --paper 4x6,6x8 [--model NAME] [--ribbon SIZE] [--disabled] [--table]
//   tessel_printers remove SERIAL [--table]
//   tessel_printers first-start [--table]
//
// Every command answers one JSON line (a table or a sentence with --table)
// and exits 0 on success, 1 when it was refused, 2 on a wrong command line.
// The table is changed only while no station of this user runs: the station
// reads it at its start. first-start registers the two stand-in printers
// when the table has no enabled printer (TESSEL_NO_STAND_IN_PRINTERS=1
// leaves it as it is).

#include "PrintJobManagerFiles.h"
#include "PrinterTable.h"
#include "SpecialFolders.h"
#include "StationStart.h"
#include "TesselPlaces.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>

namespace {

using tessel::PrinterEntry;
using tessel::PrinterTable;

const char kUsage[] =
    "usage: tessel_printers list [--table]\n"
    "       tessel_printers add SERIAL --paper SIZE[,SIZE...] [--model NAME] [--ribbon SIZE] [--disabled] [--table]\n"
    "       tessel_printers remove SERIAL [--table]\n"
    "       tessel_printers first-start [--table]\n"
    "sizes: 4x6, 5x7, 6x8, 6x9, 3.5x5, 8x10, 8x12\n";

// The text goes out through fputs, so a percent sign in a name or path is not taken for a format.
// The flush hands each line on at once when stdout is a pipe.
void PrintLine(const QString& strLine)
{
    std::fputs(qPrintable(strLine + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The codes are part of the JSON answer, so scripts can test them while the error text stays free
// to change. The switch has no default, which lets a compiler warn when a new result is not
// handled; Failed leaves it for the common return.
QString ResultCode(PrinterTable::Result result)
{
    switch (result) {
    case PrinterTable::Result::Ok: return QStringLiteral("ok");
    case PrinterTable::Result::BadSerial: return QStringLiteral("bad_serial");
    case PrinterTable::Result::BadPaper: return QStringLiteral("bad_paper");
    case PrinterTable::Result::BadModel: return QStringLiteral("bad_model");
    case PrinterTable::Result::DuplicateSerial: return QStringLiteral("duplicate_serial");
    case PrinterTable::Result::NoFreeSlot: return QStringLiteral("no_free_slot");
    case PrinterTable::Result::NotFound: return QStringLiteral("not_found");
    case PrinterTable::Result::Failed: break;
    }
    return QStringLiteral("failed");
}

// Where the station puts its order folders: the print-job folder it reads
// at its start, below the same shared documents folder.
QString OrderFolders()
{
    return ReadPrintJobFolder(tessel::CommonDocumentsOrDataHome()) + QStringLiteral("/clientdata/orderdata");
}

QJsonArray PrintersJson(const QList<PrinterEntry>& lst)
{
    QJsonArray array;
    for (const PrinterEntry& e : lst) {
        array.append(QJsonObject{{QStringLiteral("serial"), e.strSerial},
                                 {QStringLiteral("model"), e.strModel},
                                 {QStringLiteral("papers"), QJsonArray::fromStringList(e.lstPapers)},
                                 {QStringLiteral("ribbon"), e.strRibbon},
                                 {QStringLiteral("enabled"), e.bEnabled},
                                 {QStringLiteral("slot"), e.iSlot}});
    }
    return array;
}

// Prints a heading and one line for each printer. The cells of a row must not outnumber the
// widths, which are looked up by the same index.
void PrintTable(const QList<PrinterEntry>& lst)
{
    auto row = [&](const QStringList& cells) {
        const int widths[] = {20, 28, 26, 6, 7, 4};
        QString strLine;
        // leftJustified pads but does not cut: a 12-character serial is filled up to 20, while one
        // of 25 stays whole and pushes the rest of its row to the right. trimmed() then takes off
        // the padding after the last cell.
        for (int i = 0; i < cells.size(); ++i)
            strLine += (i ? QStringLiteral("  ") : QString()) + cells.at(i).leftJustified(widths[i]);
        PrintLine(strLine.trimmed());
    };
    row({QStringLiteral("SERIAL"), QStringLiteral("MODEL"), QStringLiteral("PAPERS"), QStringLiteral("RIBBON"),
         QStringLiteral("ENABLED"), QStringLiteral("SLOT")});
    // An empty ribbon and a negative slot are shown as a dash; PrintersJson passes both on as they
    // are.
    for (const PrinterEntry& e : lst)
        row({e.strSerial, e.strModel, e.lstPapers.join(QLatin1Char(',')), e.strRibbon.isEmpty() ? QStringLiteral("-") : e.strRibbon,
             e.bEnabled ? QStringLiteral("yes") : QStringLiteral("no"),
             e.iSlot < 0 ? QStringLiteral("-") : QString::number(e.iSlot)});
    if (lst.isEmpty())
        PrintLine(QStringLiteral("(no printer)"));
}

// Reports a refusal in the form the caller asked for, on stdout in both cases, and returns 1 so
// that callers can end with a single return. The code appears only in the JSON form.
int Refuse(bool bTable, const QString& strCode, const QString& strError)
{
    if (bTable)
        PrintLine(QStringLiteral("tessel_printers: ") + strError);
    else
        PrintLine(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("ok"), false},
                                                              {QStringLiteral("code"), strCode},
                                                              {QStringLiteral("error"), strError}})
                                        .toJson(QJsonDocument::Compact)));
    return 1;
}

// Reads the table afresh, so after an add or remove the answer shows what is stored, not what was
// asked for. If that reading fails, the command counts as refused, even though the change itself
// went through.
int Answer(bool bTable, const PrinterTable& table, QJsonObject extra = {}, const QString& strSentence = QString())
{
    QList<PrinterEntry> lst;
    QString strError;
    if (!table.list(&lst, &strError))
        return Refuse(bTable, QStringLiteral("failed"), strError);
    // A sentence takes the place of the table. Only first-start passes one, and it is not used in
    // the JSON form, where the same facts come in through extra.
    if (bTable) {
        if (!strSentence.isEmpty())
            PrintLine(strSentence);
        else
            PrintTable(lst);
        return 0;
    }
    // These keys are inserted last, so they replace any of the same name in extra.
    extra.insert(QStringLiteral("ok"), true);
    extra.insert(QStringLiteral("file"), table.file());
    extra.insert(QStringLiteral("printers"), PrintersJson(lst));
    PrintLine(QString::fromUtf8(QJsonDocument(extra).toJson(QJsonDocument::Compact)));
    return 0;
}

// For a wrong command line: the complaint and the usage go to stderr, so stdout carries no answer
// that a script could take for one.
int Usage(const QString& strComplaint)
{
    std::fprintf(stderr, "tessel_printers: %s\n%s", qPrintable(strComplaint), kUsage);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // --table is taken out first, wherever it stands, so the parsing below does not have to know
    // it. What matters is whether it was there; giving it twice changes nothing.
    const bool bTable = args.removeAll(QStringLiteral("--table")) > 0;
    if (args.isEmpty())
        return Usage(QStringLiteral("no command"));
    const QString strCommand = args.takeFirst();

    const QString strDataFolder = tessel::UserDataFolder();
    const PrinterTable table(tessel::PrinterTableFile(strDataFolder));

    if (strCommand == QLatin1String("list")) {
        if (!args.isEmpty())
            return Usage(QStringLiteral("list takes no arguments"));
        QString strError;
        // Listing also makes sure of the table before reading it, but does not take the station
        // lock below, so it works while a station runs.
        if (!tessel::EnsurePrinterTable(strDataFolder, &strError))
            return Refuse(bTable, QStringLiteral("failed"), strError);
        return Answer(bTable, table);
    }

    PrinterEntry entry;
    if (strCommand == QLatin1String("add") || strCommand == QLatin1String("remove")) {
        // A word starting with two dashes is taken for a forgotten serial, so add --paper 4x6 ends
        // with the usage text and not with a printer named --paper.
        if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
            return Usage(strCommand + QStringLiteral(" needs a serial number"));
        entry.strSerial = args.takeFirst();
        bool bPapers = false;
        while (!args.isEmpty()) {
            const QString strOption = args.takeFirst();
            // The options belong to add alone. For remove, anything after the serial falls through
            // to the unknown-option complaint.
            if (strCommand == QLatin1String("add") && strOption == QLatin1String("--disabled")) {
                entry.bEnabled = false;
                continue;
            }
            const bool bValued = strCommand == QLatin1String("add") &&
                                 (strOption == QLatin1String("--paper") || strOption == QLatin1String("--model") ||
                                  strOption == QLatin1String("--ribbon"));
            if (!bValued)
                return Usage(QStringLiteral("unknown option \"%1\" of %2").arg(strOption, strCommand));
            if (args.isEmpty())
                return Usage(strOption + QStringLiteral(" needs a value"));
            const QString strValue = args.takeFirst();
            if (strOption == QLatin1String("--paper")) {
                // Repeated --paper options add up, and empty parts are dropped: --paper 4x6,,6x8
                // gives the same two sizes as --paper 4x6 --paper 6x8. For --model and --ribbon
                // the last one given wins.
                entry.lstPapers << strValue.split(QLatin1Char(','), Qt::SkipEmptyParts);
                bPapers = true;
            } else if (strOption == QLatin1String("--model")) {
                entry.strModel = strValue;
            } else {
                entry.strRibbon = strValue;
            }
        }
        if (strCommand == QLatin1String("add") && !bPapers)
            return Usage(QStringLiteral("add needs --paper"));
    } else if (strCommand == QLatin1String("first-start")) {
        if (!args.isEmpty())
            return Usage(QStringLiteral("first-start takes no arguments"));
    } else {
        return Usage(QStringLiteral("unknown command \"%1\"").arg(strCommand));
    }

    // The station reads the table at its start: no change while one runs,
    // and none starts while the table is written.
    tessel::SingleInstanceLock lock(tessel::StationLockName());
    if (!lock.tryLock())
        return Refuse(bTable, QStringLiteral("station_running"),
                      QStringLiteral("a station of this user is running (it holds %1); end it before changing "
                                     "its printers")
                          .arg(lock.filePath()));
    QString strError;
    if (!tessel::EnsurePrinterTable(strDataFolder, &strError))
        return Refuse(bTable, QStringLiteral("failed"), strError);

    if (strCommand == QLatin1String("first-start")) {
        const QJsonObject where{{QStringLiteral("order_folders"), OrderFolders()}};
        bool bOk = false;
        const bool bHasPrinter = table.hasEnabledPrinter(&bOk);
        if (!bOk)
            return Refuse(bTable, QStringLiteral("failed"),
                          QStringLiteral("cannot read the printer table %1").arg(table.file()));
        // Only a value that reads as the number 1 keeps the table as it is; unset, 0 or a word
        // such as yes counts as 0 here.
        if (bHasPrinter || qEnvironmentVariableIntValue("TESSEL_NO_STAND_IN_PRINTERS") == 1) {
            QJsonObject extra = where;
            // The empty array keeps the registered key in the answer in both cases, so a script
            // need not test for it.
            extra.insert(QStringLiteral("registered"), QJsonArray());
            // Nothing to say on the terminal: the table stays the user's.
            if (bTable)
                return 0;
            return Answer(false, table, extra);
        }
        QStringList lstSaid;
        QJsonArray registered;
        for (const PrinterEntry& standIn : tessel::FirstStartPrinters()) {
            const PrinterTable::Result result = table.add(standIn, &strError);
            // The first refusal ends the command; printers added earlier in the loop are not taken
            // out again here.
            if (result != PrinterTable::Result::Ok)
                return Refuse(bTable, ResultCode(result), strError);
            registered.append(standIn.strSerial);
            lstSaid << QStringLiteral("%1 (%2)").arg(standIn.strSerial, standIn.lstPapers.join(QStringLiteral(", ")));
        }
        QJsonObject extra = where;
        extra.insert(QStringLiteral("registered"), registered);
        const QString strTool = QCoreApplication::applicationFilePath();
        return Answer(bTable, table, extra,
                      QStringLiteral("No printer was set up, so two stand-in printers were registered: %1; the "
                                     "order folders will appear in %2 (remove them with %3 remove SERIAL).")
                          .arg(lstSaid.join(QStringLiteral(" and ")), OrderFolders(), strTool));
    }

    // Both commands share the entry, but remove uses only its serial. strError is filled in by the
    // table and passed on as the text of the refusal.
    const PrinterTable::Result result =
        strCommand == QLatin1String("add") ? table.add(entry, &strError) : table.remove(entry.strSerial, &strError);
    if (result != PrinterTable::Result::Ok)
        return Refuse(bTable, ResultCode(result), strError);
    return Answer(bTable, table);
}
