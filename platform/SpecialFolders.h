#ifndef TESSEL_SPECIAL_FOLDERS_H
#define TESSEL_SPECIAL_FOLDERS_H

// The machine's special folders in the station's terms, beside the places of
// TesselPlaces.h:
//
//   common documents   the shared documents folder (TESSEL_SHARED_DOCS, else
//                      the data home) when it exists; none otherwise
//   desktop            TESSEL_DESKTOP, else the user's desktop folder, else home
//   browse start       the folder file choosers open first: the home folder
//   second data folder <data home>/Kelv/Orrery2
//
// This platform has no folder shared by all users; a deployment points
// TESSEL_SHARED_DOCS at a group-writable folder so that the station and the
// print-job manager meet there. Tests move every folder by the environment.

#include <QString>

#include <optional>

namespace tessel {

std::optional<QString> CommonDocumentsFolder();
// The common documents folder, or the data home when there is none, so that
// no path is ever built on the root folder.
QString CommonDocumentsOrDataHome();
QString DesktopFolder();
QString DefaultBrowseFolder();
QString Orrery2Folder();

} // namespace tessel

#endif
