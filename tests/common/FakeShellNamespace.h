#ifndef TESSEL_FAKE_SHELL_NAMESPACE_H
#define TESSEL_FAKE_SHELL_NAMESPACE_H

// A folder tree of scripted nodes for tests of the file dialogs: children
// per parsing name (counted when read), volumes, parse chains and the folders
// that may be copied. Installs itself as the current namespace for its
// lifetime.

#include "ShellNamespace.h"

#include <QHash>
#include <QSet>

namespace tessel::test {

class FakeShellNamespace : public IShellNamespace
{
    Q_OBJECT

public:
    explicit FakeShellNamespace(QString rootPath);
    ~FakeShellNamespace() override;

    QString rootDisplayName() override { return QStringLiteral("Desktop"); }
    QString rootPath() override { return m_rootPath; }
    QList<ShellNode> children(const QString& strParsingName) override;
    QStringList parse(const QString& strPath) override { return m_parse.value(strPath); }
    bool canCopy(const QString& strParsingName) override { return m_copyable.contains(strParsingName); }
    QList<ShellVolume> volumes() override { return m_volumes; }

    // Sets the volumes and what Computer lists, and signals the change.
    void setVolumes(const QList<ShellVolume>& volumes);

    QString m_rootPath;
    QHash<QString, QList<ShellNode>> m_children;
    QHash<QString, QStringList> m_parse;
    QSet<QString> m_copyable;
    QList<ShellVolume> m_volumes;
    QHash<QString, int> m_reads;
};

} // namespace tessel::test

#endif
