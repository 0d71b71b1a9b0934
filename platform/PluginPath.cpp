#include "PluginPath.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QVariant>

#include <dlfcn.h>

namespace tessel {

namespace {
const char* const kPin = "tesselLibraryPin";
}

bool LoadPluginLibrary(QLibrary* pLib)
{
    if (!pLib || !pLib->load())
        return false;
    void* h = dlopen(QFile::encodeName(pLib->fileName()).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    pLib->setProperty(kPin, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(h)));
    return true;
}

void UnloadPluginLibrary(QLibrary* pLib)
{
    if (!pLib)
        return;
    // Test-only: programs that watch the plug-ins' code from outside (the
    // fuzz targets' coverage counters live in the mapped libraries) keep
    // every library mapped for the life of the process.
    static const bool boKeepLoaded = qEnvironmentVariableIntValue("TESSEL_TEST_KEEP_PLUGINS_LOADED") == 1;
    if (boKeepLoaded)
        return;
    pLib->unload();
    void* h = reinterpret_cast<void*>(pLib->property(kPin).value<quintptr>());
    pLib->setProperty(kPin, QVariant());
    if (h)
        dlclose(h);
}

QString PluginSuffix() { return QStringLiteral(".so"); }

QString ResolvePluginPath(const QString& strDllName)
{
    QString name = strDllName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        name.chop(4);
    else if (name.endsWith(PluginSuffix()))
        name.chop(PluginSuffix().size());

    QString folder;
    QString base;
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        folder = ProgramFolder();
        base = name;
    } else {
        folder = name.left(slash);
        base = name.mid(slash + 1);
        // An empty working folder gives "/Name": nothing of ours lives in
        // the file system root, so that means the program folder too.
        if (folder.isEmpty())
            folder = ProgramFolder();
        else if (folder == QLatin1String("."))
            folder = ProgramFolder();
        else if (folder.startsWith(QLatin1String("./")))
            folder = ProgramFolder() + folder.mid(1);
        else if (QDir::isRelativePath(folder))
            folder = ProgramFolder() + QLatin1Char('/') + folder;
    }
    if (base.isEmpty())
        return QString();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return QDir::cleanPath(folder + base + PluginSuffix());
}

} // namespace tessel
