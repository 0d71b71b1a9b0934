#ifndef TESSEL_PLACES_H
#define TESSEL_PLACES_H

// The station's places on this platform. Every component asks here instead
// of building paths of its own, so that data, diagnostics and plug-ins are
// found in one way everywhere and tests can move all of them at once.
//
//   program folder     TESSEL_PROGRAM_DIR, else the folder of the running program
//   data home          XDG_DATA_HOME, else ~/.local/share
//   user data folder   <data home>/Kelv/Tessel
//   kiosk folder       <data home>/Kelv/OXM
//   shared documents   TESSEL_SHARED_DOCS, else the data home
//   diagnostics        <user data folder>/Diagnostics (written only when enabled)

#include <QString>

namespace tessel {

QString ProgramFolder();
QString DataHome();
QString UserDataFolder();
QString KioskFolder();
QString SharedDocumentsFolder();
QString DiagnosticsFolder();

// Diagnostic files hold customers' photos and data: they are written only
// when switched on, by TESSEL_DIAGNOSTICS=1 or by the key "Enabled" of the
// section "Diagnostics" in the user's 837MiniLab.xml. Default off.
bool DiagnosticsEnabled();

// The data of a key of the user's 837MiniLab.xml (section/key form), read
// without the framework; empty when the file, the section or the key is
// missing.
QString StationSettingText(const QString& strSection, const QString& strKey);

// Maps a fixed file that the station would keep on a drive root
// ("c:/OXM_Debug.txt", "D:\\dump\\x.png") onto the diagnostics folder with the
// same file name. Creates the folder. Returns an empty string when the name
// has no file part.
QString DiagnosticsFile(const QString& strFixedPath);

// Appends one line, prefixed with a time stamp, to a diagnostic log file
// named like strFixedPath; does nothing while diagnostics are off.
void AppendDiagnosticLog(const QString& strFixedPath, const QString& strLine);

// Creates a folder and its parents; true when it exists afterwards.
bool EnsureFolder(const QString& strFolder);

} // namespace tessel

#endif
