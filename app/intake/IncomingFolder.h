#ifndef INCOMING_FOLDER_H
#define INCOMING_FOLDER_H

// The folder of the incoming folder where kiosks put their order files
// ("xml"): the station's own, which must be there, and be a folder, for any
// order to arrive.

#include <QString>

namespace tessel::intake {

enum class FolderRepair {
    WasThere,  // a folder already
    Made,      // missing: made
    MovedAside, // something else (a file, a link) had its name: moved aside, the folder made
    Failed     // it cannot be made
};

// Makes strFolder a folder again: a missing one is made with its parents;
// a file or a symbolic link under its name is moved aside (beside it, under
// its name followed by ".not-a-folder", numbered when that is taken: its
// bytes are kept) and the folder made. *pstrAside names what was moved
// aside, *pstrWhy says why the folder cannot be made.
FolderRepair MakeOrderFileFolder(const QString& strFolder, QString* pstrAside = nullptr, QString* pstrWhy = nullptr);

} // namespace tessel::intake

#endif
