#ifndef TESSEL_UPLOAD_REMOVAL_H
#define TESSEL_UPLOAD_REMOVAL_H

// The removal of a kiosk upload (its order file in the incoming folder's
// "xml" and its data folder) once its order was loaded, only as it was when
// the load compared it with its copy. A kiosk may send the order again at
// any moment, also while the load runs: an upload that changed since the
// comparison (a file added, replaced, rewritten or renamed, an upload in
// progress) is not the one the copy holds, and stays whole, to be looked at
// as a re-send.
//
// The upload's state is taken before the comparison: the order file and
// every entry of the data folder (hidden uploads in progress included) by
// name, size, times and inode. At the removal the state is taken again; only
// when it is the same are the files set aside one by one (renamed into a
// hidden folder beside the data folder, so that each is checked to be the
// file compared), then the data folder and the order file. A file that is
// not the one compared, or anything that lands in the data folder
// meanwhile, puts everything set aside back (a newer file of a name keeps
// its place) and the upload stays. What was set aside is deleted only once
// all of it was.
//
// The removal's journal (StepJournal) is written before its first rename: a
// station stopped between two renames finishes the removal at its next start
// when the order file was set aside (the last rename), else puts every file
// back in the upload.

#include "StepJournal.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace tessel::intake {

// The state of an upload as the removal compares it; "-" entries for what is
// not there.
QByteArray UploadState(const QString& strUploadXml, const QString& strUploadFolder);

enum class UploadRemoval {
    Removed,    // the upload is gone (a sub-folder of its data folder keeps that folder)
    Changed,    // it is not as it was compared: it stays
    InProgress, // an upload into its data folder is in progress: it stays
};

// Removes the upload (strUploadXml may be empty: a data folder only) when
// it is still in the state stateCompared (UploadState). *pstrWhy names the
// change when it stays.
UploadRemoval RemoveUploadAsCompared(const QString& strUploadXml, const QString& strUploadFolder,
                                     const QByteArray& stateCompared, QString* pstrWhy = nullptr);

// Where the removal of an upload sets its files aside.
QString RemovalAsidePathOf(const QString& strUploadXml, const QString& strUploadFolder);

// A removal's journal read back at a start: finished (its order file was set
// aside) or undone (its files put back). *pstrWhat: its data folder.
StepRecovery::Outcome RecoverUploadRemoval(const QList<QStringList>& lstLines, QString* pstrWhat, QString* pstrWhy);

// The other order files in the incoming folder that a copy took in as its
// order (its "OtherUploads"), each still as it was taken in, with its state
// (UploadState) taken before its bytes were compared: the removal removes
// each only in that state.
struct OtherUploadState
{
    QString strXml;
    QByteArray state;
};
QList<OtherUploadState> OtherUploadsAsTakenIn(const QString& strCopyXml, const QString& strIncomingFolder);

// The points of a load's removal of an upload: its upload compared with its
// copy (in the load's worker), the removal about to look at it again (after
// the works were made and the copies' locks let go), one file set aside (or
// the data folder gone), an upload's state about to be taken. A test hook is
// called there (strWhat: the data folder, the file set aside, or the order
// file or folder whose state is taken), in the thread that runs that step.
enum class UploadRemovalStep { Compared, Removing, SetAside, Stating };
using UploadRemovalHook = std::function<void(UploadRemovalStep step, const QString& strWhat)>;
void SetUploadRemovalHook(UploadRemovalHook hook);
void UploadRemovalStepReached(UploadRemovalStep step, const QString& strWhat);

} // namespace tessel::intake

#endif
