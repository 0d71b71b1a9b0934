#ifndef TESSEL_PLUGIN_PATH_H
#define TESSEL_PLUGIN_PATH_H

#include <QString>
#include <QtGlobal>

class QLibrary;

namespace tessel {

// Callers name plug-in libraries as "<folder>/Name", "<folder>/Name.dll",
// "./Name.dll" or a bare "Name". All of them resolve to this platform's
// library file "<folder>/Name.so". "./" and bare names resolve against the
// program folder, never against the process's current folder, so a library
// planted in the current folder is never picked up.
QString ResolvePluginPath(const QString& strDllName);

// Loads and unloads a plug-in library, the library object naming the file.
// Every loaded library object holds a reference of its own on the mapped
// library, so unloading one object never unmaps a library that other library
// objects still use, whichever threads load and unload them at once.
bool LoadPluginLibrary(QLibrary* pLib);
// Why the object's last load or symbol lookup failed, as a message for the
// operator.
QString PluginLibraryError(const QLibrary* pLib);
// A symbol of a library loaded by LoadPluginLibrary, or null.
QFunctionPointer ResolvePluginSymbol(QLibrary* pLib, const char* pszSymbol);
// With TESSEL_TEST_KEEP_PLUGINS_LOADED=1 in the environment (tests only)
// UnloadPluginLibrary leaves every library mapped.
void UnloadPluginLibrary(QLibrary* pLib);

// The platform's suffix of a loadable library, with its dot (".so").
QString PluginSuffix();

} // namespace tessel

#endif
