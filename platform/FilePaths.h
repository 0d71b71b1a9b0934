#ifndef TESSEL_FILE_PATHS_H
#define TESSEL_FILE_PATHS_H

#include <QString>

namespace tessel {

// Resolves a file name as scene files and documents store it against the
// relative folder of the scene (for example a kiosk order folder).
//
// The stored forms keep their meaning:
//  - an empty relative folder leaves every name as it is;
//  - a name with a drive letter ("C:/x/a.jpg") or one that begins with "//"
//    is absolute and stays as it is;
//  - a name that begins with "/" or a backslash is joined to the folder
//    ("/a.jpg" -> "<folder>/a.jpg");
//  - a name that begins with "./" or ".\" is joined without its dot;
//  - any other name is joined with a separator ("a.jpg" -> "<folder>/a.jpg").
// Backslashes are separators in stored names; the names built from the
// relative folder use "/", this platform's separator.
//
// A native absolute path of this platform ("/home/lab/a.jpg") stays
// absolute as well: a name beginning with "/" is taken as native when it
// already lies inside the relative folder, or when it has a folder of its
// own ("/a.jpg" is always joined), holds no "." or ".." components, and the
// name joined to the folder neither exists nor has an
// existing folder while the name itself (or its folder) does.
//
// A name joined to the folder must stay inside it: when its ".." components
// lead above the folder the name is refused, the result is empty and
// *pboRefused (when given) is set.
QString ResolveStoredFileName(const QString& strRelativeFolder, const QString& strFile,
                              bool* pboRefused = nullptr);

} // namespace tessel

#endif
