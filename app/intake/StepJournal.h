#ifndef TESSEL_STEP_JOURNAL_H
#define TESSEL_STEP_JOURNAL_H

// The journal of a step that renames several files: a re-send's copy put
// in place, a loaded upload taken out of the incoming folder, an earlier
// backup replaced. Its journal is written and synced before the step's
// first rename and removed once its last change is done, so that a station
// stopped in between (a kill, a power cut) finds it at its next start and
// finishes the step or undoes it: every order is then the earlier one or the
// new one, whole.
//
// Journals lie in a folder of the station's own (below its data folder),
// never in a folder that kiosks write. A journal names only paths inside
// the station's folders (the incoming, print-job and processing folders),
// and a start does nothing for a journal that names another.

#include <QList>
#include <QString>
#include <QStringList>

namespace tessel::intake {

// The folder of the journals (the station's start sets it); empty: steps
// keep no journal.
void SetStepJournalFolder(const QString& strFolder);
QString StepJournalFolder();

// One step's journal. Begin writes it (kind and lines, each line a list of
// fields) and syncs it and its folder; End removes it. A journal not ended
// stays for the next start, or for the next step on the same files (Pending).
class StepJournal
{
public:
    StepJournal() = default;
    StepJournal(StepJournal&& other) noexcept;
    StepJournal& operator=(StepJournal&& other) noexcept;
    StepJournal(const StepJournal&) = delete;
    StepJournal& operator=(const StepJournal&) = delete;
    // Leaves the journal where it is (a step that could not be finished or
    // undone: the next start tries again).
    ~StepJournal() = default;

    // False when a journal folder is set and the journal cannot be written
    // there: the step must not begin then. With no folder set, true (and no
    // journal is kept).
    bool Begin(const QString& strKind, const QList<QStringList>& lstLines);
    // The step is done (finished or undone): the journal goes.
    void End();
    QString Path() const { return m_strPath; }

private:
    QString m_strPath;
};

// A journal read back: its kind and lines.
struct StepJournalEntry
{
    QString strPath;
    QString strKind;
    QList<QStringList> lstLines;
};

// The journals left in the folder, oldest first; unreadable ones are left out
// (and listed in *plstUnreadable).
QList<StepJournalEntry> ReadStepJournals(const QString& strFolder, QStringList* plstUnreadable = nullptr);

// The named fields of a journal whose every line is a name and a value
// (xml, folder, aside: the order file, its data folder and where the step
// sets them aside): false when a line is of another form. Names not given
// are left empty.
struct StepJournalPlaces
{
    QString strXml;
    QString strFolder;
    QString strAside;
};
bool ReadStepJournalPlaces(const QList<QStringList>& lstLines, StepJournalPlaces* pPlaces);

// What a start did with a journal it found: the step named, finished
// (forward) or undone, or left (it could not be done; the journal stays).
struct StepRecovery
{
    QString strKind;
    QString strWhat;   // the order file or folder the step was about
    enum Outcome { Finished, Undone, Left, Refused } outcome = Left;
    QString strWhy;    // Left, Refused: why
};

// Finishes or undoes every step whose journal lies in strFolder; a journal
// naming a path outside lstRoots is refused (and left). Called at the
// station's start, before the intake's threads run.
QList<StepRecovery> FinishInterruptedSteps(const QString& strFolder, const QStringList& lstRoots);

// The station's start: its journals are kept in strDataFolder +
// "/StepJournal" from now on, and the steps a stop left there are finished
// or undone (FinishInterruptedSteps over the station's folders lstRoots),
// each told in a system row.
void FinishInterruptedStationSteps(const QString& strDataFolder, const QStringList& lstRoots);

// Finishes or undoes the steps of this run's journals (a step that could not
// be undone when it failed) that name strPath; true when none is left. A step
// on the same files calls this first, so that it never takes what waits set
// aside for a file that was not put back.
bool FinishPendingStepsOn(const QString& strPath);
// Keeps the journal of a step that could be neither finished nor undone
// when it failed, for this run's later steps on its files (FinishPendingStepsOn);
// the next start finds it too.
void KeepStepJournalPending(const QString& strJournal);

// The journal kinds.
inline constexpr const char* kPlacementJournal = "placement";
inline constexpr const char* kUploadRemovalJournal = "upload-removal";
inline constexpr const char* kBackupRemovalJournal = "backup-removal";

} // namespace tessel::intake

#endif
