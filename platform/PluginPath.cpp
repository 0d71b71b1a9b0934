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
const char* const kLoadError = "tesselLibraryLoadError";
}

bool LoadPluginLibrary(QLibrary* pLib)
{
    if (!pLib)
        return false;
    // The library is mapped through the system loader, not through the
    // library object: Qt keeps one shared count per file for all its library
    // objects, and one thread unloading the last of them while another loads
    // one leaves the other with a library object that is not loaded. The
    // system loader counts every reference by itself, on any thread.
    const QString strFile = pLib->fileName();
    void* h = dlopen(QFile::encodeName(strFile).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!h) {
        const char* pszWhy = dlerror();
        pLib->setProperty(kLoadError, QStringLiteral("Cannot load library %1: (%2)")
                                          .arg(strFile, pszWhy ? QString::fromLocal8Bit(pszWhy)
                                                               : QStringLiteral("Unknown error")));
        return false;
    }
    pLib->setProperty(kLoadError, QVariant());
    pLib->setProperty(kPin, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(h)));
    return true;
}

QString PluginLibraryError(const QLibrary* pLib)
{
    return pLib ? pLib->property(kLoadError).toString() : QString();
}

QFunctionPointer ResolvePluginSymbol(QLibrary* pLib, const char* pszSymbol)
{
    if (!pLib)
        return nullptr;
    void* h = reinterpret_cast<void*>(pLib->property(kPin).value<quintptr>());
    void* pSymbol = h ? dlsym(h, pszSymbol) : nullptr;
    if (!pSymbol) {
        const char* pszWhy = h ? dlerror() : "the library is not loaded";
        pLib->setProperty(kLoadError, QStringLiteral("Cannot resolve symbol \"%1\" in %2: %3")
                                          .arg(QLatin1String(pszSymbol), pLib->fileName(),
                                               pszWhy ? QString::fromLocal8Bit(pszWhy)
                                                      : QStringLiteral("Unknown error")));
    }
    return reinterpret_cast<QFunctionPointer>(pSymbol);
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
