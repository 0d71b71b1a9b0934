/*
 * Answers shell queries from scripted tables, counting the reads, and keeps the Computer listing
 * in step with the volumes.
 */
#include "FakeShellNamespace.h"

namespace tessel::test {

FakeShellNamespace::FakeShellNamespace(QString rootPath) : m_rootPath(std::move(rootPath))
{
    InstallShellNamespace(this);
}

FakeShellNamespace::~FakeShellNamespace() { InstallShellNamespace(nullptr); }

QList<ShellNode> FakeShellNamespace::children(const QString& strParsingName)
{
    // Counted for unknown names too, which give an empty list.
    ++m_reads[strParsingName];
    return m_children.value(strParsingName);
}

void FakeShellNamespace::setVolumes(const QList<ShellVolume>& volumes)
{
    m_volumes = volumes;
    QList<ShellNode> nodes;
    for (const ShellVolume& volume : volumes)
        nodes.append({volume.displayName, volume.mountPoint, false});
    m_children[QLatin1String(kShellComputerToken)] = nodes;
    // Comes last, so a directly connected slot reads the new state.
    emit volumesChanged();
}

} // namespace tessel::test
