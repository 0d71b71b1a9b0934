#ifndef TESSEL_PLUGIN_PATH_H
#define TESSEL_PLUGIN_PATH_H

#include <QString>

namespace tessel {

// Callers name plug-in libraries as "<folder>/Name", "<folder>/Name.dll",
// "./Name.dll" or a bare "Name". All of them resolve to this platform's
// library file "<folder>/Name.so". "./" and bare names resolve against the
// program folder, never against the process's current folder, so a library
// planted in the current folder is never picked up.
QString ResolvePluginPath(const QString& strDllName);

// The platform's suffix of a loadable library, with its dot (".so").
QString PluginSuffix();

} // namespace tessel

#endif
