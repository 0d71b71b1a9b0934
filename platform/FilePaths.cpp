/*
 * Maps a stored name to a path by a chain of cases in which the first match wins. Names taken as
 * absolute return unchanged; the others lose their leading separator or "./" and pass through
 * NormaliseRelative() before they are joined to the folder. The file system is consulted only to
 * tell a native absolute path from a name that merely begins with "/".
 */
#include "FilePaths.h"

#include <QFileInfo>
#include <QStringList>

namespace tessel {

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The name with backslashes read as separators; false when its ".."
// components climb above the folder it is relative to.
bool NormaliseRelative(const QString& strName, QString* pstrOut)
{
    QString strNative = strName;
    strNative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    int iDepth = 0;
    const QStringList parts = strNative.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part == QLatin1String("..")) {
            // Checked at each step, not just at the end: "a/../../b/c" goes 1, 0, -1 and is
            // refused, although its later parts would bring the depth back up to 1. "a/../b"
            // passes, and its ".." stays in the result.
            if (--iDepth < 0)
                return false;
        } else if (!part.isEmpty() && part != QLatin1String(".")) {
            ++iDepth;
        }
    }
    *pstrOut = strNative;
    return true;
}

bool HasDotComponents(const QString& strName)
{
    const QStringList parts = strName.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return true;
    }
    return false;
}

bool ExistsOrHasFolder(const QString& strPath)
{
    // An existing parent folder is enough, so a file that has not been made yet can still be
    // placed.
    QFileInfo info(strPath);
    return info.exists() || QFileInfo(info.absolutePath()).isDir();
}

QString Refuse(bool* pboRefused)
{
    if (pboRefused)
        *pboRefused = true;
    return QString();
}

} // namespace

QString ResolveStoredFileName(const QString& strRelativeFolder, const QString& strFile, bool* pboRefused)
{
    if (pboRefused)
        *pboRefused = false;
    if (strRelativeFolder.isEmpty())
        return strFile;
    if (strFile.size() >= 2 && strFile.at(1) == QLatin1Char(':'))
        return strFile;
    if (strFile.startsWith(QLatin1String("//")))
        return strFile;

    QString strFolder = strRelativeFolder;
    // Stops at one character, so that a folder of "/" does not become empty.
    while (strFolder.size() > 1 && IsSeparator(strFolder.back()))
        strFolder.chop(1);

    QString strRest;  // the name below the folder, without a leading separator
    if (!strFile.isEmpty() && IsSeparator(strFile.at(0))) {
        strRest = strFile.mid(1);
        if (strFile.at(0) == QLatin1Char('/')) {
            // A native absolute path of this platform?
            if (strFile.startsWith(strFolder + QLatin1Char('/')))
                return strFile;
            if (strFile.indexOf(QLatin1Char('/'), 1) > 0 && !HasDotComponents(strFile)) {
                const QString strJoined = strFolder + strFile;
                // The joined path has precedence: when both places exist, the name is read as
                // relative to the folder.
                if (!ExistsOrHasFolder(strJoined) && ExistsOrHasFolder(strFile))
                    return strFile;
            }
        }
    } else if (strFile.startsWith(QLatin1String("./")) || strFile.startsWith(QLatin1String(".\\"))) {
        // Only one "./" is cut here; "./../a.jpg" becomes "../a.jpg" and is refused below.
        strRest = strFile.mid(2);
    } else {
        strRest = strFile;
    }

    QString strNative;
    if (!NormaliseRelative(strRest, &strNative))
        return Refuse(pboRefused);
    return strFolder + QLatin1Char('/') + strNative;
}

} // namespace tessel
