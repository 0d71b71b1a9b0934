/*
 * Works out where a user's single-instance lock lives, holds that lock, and reports the default
 * screen's geometry. The constructor only builds the lock file's path; tryLock() creates the
 * folder and the QLockFile, so isLocked() stays false until a tryLock() has succeeded.
 */
#include "StationStart.h"

#include "TesselPlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QScreen>

namespace tessel {

QString SingleInstanceFolder()
{
    const QString strRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!strRuntime.isEmpty() && QDir(strRuntime).exists())
        return strRuntime;
    return UserDataFolder();
}

SingleInstanceLock::SingleInstanceLock(const QString& strName, const QString& strFolder)
{
    const QString strDir = strFolder.isEmpty() ? SingleInstanceFolder() : strFolder;
    m_strFile = QDir(strDir).filePath(strName + QStringLiteral(".lock"));
}

SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::tryLock()
{
    // A repeated call must return here: building a new QLockFile below would destroy the held one,
    // and its destructor gives the lock up.
    if (m_pLock && m_pLock->isLocked())
        return true;
    EnsureFolder(QFileInfo(m_strFile).absolutePath());
    m_pLock = std::make_unique<QLockFile>(m_strFile);
    // A running station never lets its lock go stale by age; only a dead
    // holder makes it stale.
    m_pLock->setStaleLockTime(0);
    return m_pLock->tryLock(0);
}

bool SingleInstanceLock::isLocked() const { return m_pLock && m_pLock->isLocked(); }

QRect PrimaryScreenGeometry()
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->geometry() : QRect();
}

} // namespace tessel
