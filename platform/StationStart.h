#ifndef TESSEL_STATION_START_H
#define TESSEL_STATION_START_H

// What the station program needs of the platform to start: one running
// station per user, and the size of the screen it covers.

#include <QRect>
#include <QString>

#include <memory>

class QLockFile;

namespace tessel {

// The folder that holds the single-instance lock: the user's runtime folder
// (XDG_RUNTIME_DIR) when there is one, else the user data folder.
QString SingleInstanceFolder();

// The name of the running station's lock: held while a station runs, and by
// the printer tool while it writes the printer table.
inline QString StationLockName() { return QStringLiteral("Tessel"); }

// A per-user lock that a second station of the same user cannot take. The
// lock file names the holder's process: a lock left behind by a station that
// crashed is stale and taken over, so a crash never blocks the next start.
class SingleInstanceLock
{
public:
    // strName is the lock's name ("Tessel"); strFolder empty means
    // SingleInstanceFolder().
    explicit SingleInstanceLock(const QString& strName, const QString& strFolder = QString());
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock without waiting; false when another running process
    // holds it (or the folder cannot hold a lock file).
    bool tryLock();
    bool isLocked() const;
    QString filePath() const { return m_strFile; }

private:
    QString m_strFile;
    std::unique_ptr<QLockFile> m_pLock;
};

// The geometry of the default screen; an empty rectangle without a screen.
QRect PrimaryScreenGeometry();

// The station covers at least 1024 x 768 pixels.
inline bool ScreenLargeEnough(const QRect& rc)
{
    return rc.right() - rc.left() > 1022 && rc.bottom() - rc.top() > 766;
}

} // namespace tessel

#endif
