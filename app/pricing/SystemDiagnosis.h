#ifndef TESSEL_SYSTEM_DIAGNOSIS_H
#define TESSEL_SYSTEM_DIAGNOSIS_H

// System events in the station's records database: a Diagnosis_Table row
// of type 2 stamped with the local time to the minute, and its
// System_Diagnosis_Table row with the event's code and note, written
// together or not at all. Usable from any thread: every call opens and
// removes a connection of its own.

#include <QString>
#include <QStringList>

// System codes of the events that the station records.
enum SystemDiagnosisCode
{
    kSystemCodeTransactionLogExported = 1005,
    kSystemCodeOldRecordsPurged = 1006,
    kSystemCodeOldExportFilesRemoved = 1007,
    // A kiosk order whose numbers cannot be recorded (not finite, or out of
    // range): the note names the kiosk and the value.
    kSystemCodeKioskOrderRefused = 1020,
    // An enabled printer beyond the four printer slots: the note names it.
    kSystemCodePrinterNotBound = 1021,
    // The folder where kiosk order files arrive was made again (it went, or
    // something else had its name), or cannot be: the note says which.
    kSystemCodeIncomingFolderRepaired = 1026,
    // The kiosk file server did not start (its port in use, a port that
    // needs a right, its folder missing): the note names the port and why.
    kSystemCodeFileServerNotStarted = 1027,
    // Prints of a job that no photo could give any more (passed over or
    // unreadable since the job was made): the note names the order, the
    // size and how many of the job's prints were skipped.
    kSystemCodePrintsSkipped = 1022,
    // A file of an order folder for the print-job manager could not be
    // written (a full disk): the note names the order, the path and why.
    kSystemCodeOrderNotWritten = 1023,
    // Units of an order opened with "-Edit" that could not be read, or
    // whose pictures could not be written: left out of the work and not
    // changed. The note names the order and the units.
    kSystemCodeEditUnitLeftOut = 1030,
    // A settings file that could not be written (a full or read-only data
    // folder): it keeps its former values. The note names the files.
    kSystemCodeSettingsNotSaved = 1031,
    // The station ended while it was at work: the note names what the end
    // stopped (a print pass at the end of its unit, the jobs left queued for
    // the next start, a log export between files) and any thread that did
    // not end in time and was left.
    kSystemCodeStationEndStopped = 1032,
    // 1024: orders of Record.sqlite that the daily export leaves out, their
    // stored date or time being no real one (written by the records
    // library as tessel::records::kSystemCodeOrderNotExported).
    kSystemCodePrintError = 2007,
};

// Writes one system event into strRecordFolder + "/Record.sqlite". False
// when it is not written now: the database is missing, or it does not take
// the row (it does not open or a statement fails). A row that the database
// does not take for lack of space (a full disk) is held, with the time of
// its event, and written before that database's next row, or by
// WriteHeldDiagnosis, once the disk takes it again; rows held for a
// database go in in the order of their events.
bool InsertSystemDiagnosis(const QString& strRecordFolder, int iSystemCode, const QString& strNote);

// Writes the held rows (print errors and system events) that their
// databases take now; the number still held. Any thread.
int WriteHeldDiagnosis();
int HeldDiagnosisCount();

// Names for a note, joined by ", ": the first iShown of them and, when there
// are more, "and N more", so that a note stays short whatever an order holds.
QString DiagnosisNameList(const QStringList& lstNames, int iShown = 5);

#endif
