/*
 * Derives the station's folders from environment variables with fixed fallbacks, reads single
 * settings from an XML file in the user data folder, and appends time-stamped lines to diagnostic
 * files. The variables and the settings file are read again on each call, so a change takes effect
 * at the next one. AppendDiagnosticLog() ties the parts together: it asks DiagnosticsEnabled()
 * first, then lets DiagnosticsFile() map the name and create the folder.
 */
#include "TesselPlaces.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTextStream>

namespace tessel {

namespace {
QString EnvFolder(const char* name)
{
    const QByteArray v = qgetenv(name);
    if (v.isEmpty())
        return QString();
    return QDir::cleanPath(QString::fromLocal8Bit(v));
}
} // namespace

QString ProgramFolder()
{
    const QString env = EnvFolder("TESSEL_PROGRAM_DIR");
    if (!env.isEmpty())
        return env;
    // applicationDirPath() needs an application object; before one exists, the /proc link to the
    // running executable leads to the folder.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.symLinkTarget()).absolutePath();
}

QString DataHome()
{
    const QString env = EnvFolder("XDG_DATA_HOME");
    // A relative value is ignored, since the data home would then change with the current
    // directory.
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return env;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString UserDataFolder() { return DataHome() + QStringLiteral("/Kelv/Tessel"); }

QString KioskFolder() { return DataHome() + QStringLiteral("/Kelv/OXM"); }

QString SharedDocumentsFolder()
{
    const QString env = EnvFolder("TESSEL_SHARED_DOCS");
    return env.isEmpty() ? DataHome() : env;
}

QString DiagnosticsFolder() { return UserDataFolder() + QStringLiteral("/Diagnostics"); }

bool DiagnosticsEnabled()
{
    const QByteArray v = qgetenv("TESSEL_DIAGNOSTICS");
    // A non-empty variable decides alone: with TESSEL_DIAGNOSTICS=0 the answer is false even if
    // the settings file says 1.
    if (!v.isEmpty())
        return v == "1" || v.toLower() == "true";
    return StationSettingText(QStringLiteral("Diagnostics"), QStringLiteral("Enabled")) == QLatin1String("1");
}

QString StationSettingText(const QString& strSection, const QString& strKey)
{
    // A plain DOM read keeps the platform layer free of the framework.
    QFile f(UserDataFolder() + QStringLiteral("/837MiniLab.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QDomDocument doc;
    if (!doc.setContent(&f))
        return QString();
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("Kelv"))
        return QString();
    for (QDomElement s = root.firstChildElement(QStringLiteral("Section")); !s.isNull();
         s = s.nextSiblingElement(QStringLiteral("Section"))) {
        if (s.attribute(QStringLiteral("Name")) != strSection)
            continue;
        for (QDomElement k = s.firstChildElement(QStringLiteral("Key")); !k.isNull();
             k = k.nextSiblingElement(QStringLiteral("Key"))) {
            if (k.text() == strKey)
                return k.attribute(QStringLiteral("data"));
        }
        // The first section with this name settles the search; a key that stands only in a later
        // duplicate is not found.
        return QString();
    }
    return QString();
}

bool EnsureFolder(const QString& strFolder)
{
    return !strFolder.isEmpty() && QDir().mkpath(strFolder);
}

QString DiagnosticsFile(const QString& strFixedPath)
{
    QString name = strFixedPath;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    // Text ending in a slash leaves an empty name, and the two dot names would denote folders, not
    // a file inside the diagnostics folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const QString folder = DiagnosticsFolder();
    EnsureFolder(folder);
    return folder + QLatin1Char('/') + name;
}

void AppendDiagnosticLog(const QString& strFixedPath, const QString& strLine)
{
    if (!DiagnosticsEnabled())
        return;
    // One mutex serves all logs of the process. The stream and the file are destroyed before the
    // lock, so the line is flushed while the mutex is still held.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const QString path = DiagnosticsFile(strFixedPath);
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&f);
    out << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) << ' '
        << strLine << '\n';
}

} // namespace tessel
