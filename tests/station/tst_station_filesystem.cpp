// File attributes and listings as the station's callers read them, and the
// special folders.

#include "FileAttributes.h"
#include "SpecialFolders.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace tessel;

// Builds a temporary folder with one sample of each kind of entry, then checks attribute look-ups
// and folder listings against it. The fixture is made once and shared by the tests, which read it
// without changing it, so the table of expected attributes and the expected name list must both
// match what the set-up creates. The special folder test stands apart: it works on places of its
// own and on an environment variable.
class TestStationFilesystem : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots as tests, except the reserved set-up and clean-up names and the
    // _data slots. A _data slot is paired by name with its test and supplies the rows, so the two
    // must be renamed together.
    void initTestCase();
    void cleanupTestCase();
    void attributes_data();
    void attributes();
    void listingSkipsNothingAndKeepsOrder();
    void unlistableFolder();
    void specialFolders();

private:
    QTemporaryDir m_dir;
    QString path(const QString& strRel) const { return m_dir.path() + QLatin1Char('/') + strRel; }
};

void TestStationFilesystem::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile file(path(QStringLiteral("photo.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // These five bytes are the size that the "file" row expects.
    file.write("12345");
    file.close();
    QFile dot(path(QStringLiteral(".hidden")));
    QVERIFY(dot.open(QIODevice::WriteOnly));
    dot.close();
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral(".dotfolder"))));
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600), 0);
    // The target comes first and the link name second. Nothing creates "gone", which is what
    // leaves this link dangling.
    QVERIFY(QFile::link(path(QStringLiteral("gone")), path(QStringLiteral("dangling"))));
    QVERIFY(QFile::link(path(QStringLiteral("photo.jpg")), path(QStringLiteral("good-link"))));
    QVERIFY(QFile::link(path(QStringLiteral("folder")), path(QStringLiteral("folder-link"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("locked"))));
    QFile inner(path(QStringLiteral("locked/inner.jpg")));
    QVERIFY(inner.open(QIODevice::WriteOnly));
    inner.close();
    // Locking has to come last: with mode 0 an ordinary user can no longer create inner.jpg inside
    // the folder.
    QCOMPARE(::chmod(QFile::encodeName(path(QStringLiteral("locked"))).constData(), 0), 0);
}

void TestStationFilesystem::cleanupTestCase()
{
    // Let the temporary folder remove what it holds.
    ::chmod(QFile::encodeName(path(QStringLiteral("locked"))).constData(), 0700);
}

void TestStationFilesystem::attributes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("bits"); // without the read-only bit
    QTest::addColumn<quint64>("size");
    QTest::newRow("file") << "photo.jpg" << true << uint(kFileAttrArchive) << quint64(5);
    QTest::newRow("dot file") << ".hidden" << true << uint(kFileAttrArchive | kFileAttrHidden) << quint64(0);
    QTest::newRow("folder") << "folder" << true << uint(kFileAttrDirectory) << quint64(0);
    QTest::newRow("dot folder") << ".dotfolder" << true << uint(kFileAttrDirectory | kFileAttrHidden) << quint64(0);
    QTest::newRow("FIFO") << "pipe" << true << uint(kFileAttrSystem) << quint64(0);
    QTest::newRow("dangling link") << "dangling" << true << uint(kFileAttrSystem) << quint64(0);
    // A link is never a folder or a file of its own: not system, not archive.
    QTest::newRow("link to a file") << "good-link" << true << 0u << quint64(0);
    QTest::newRow("link to a folder") << "folder-link" << true << 0u << quint64(0);
    // A look-up that fails is expected to give all bits set and size 0. The three rows fail
    // differently: a path running through a regular file, a missing name, and an existing file
    // whose parent folder may not be searched.
    QTest::newRow("below a file") << "photo.jpg/inner" << false << 0xFFFFFFFFu << quint64(0);
    QTest::newRow("vanished") << "nothing-here" << false << 0xFFFFFFFFu << quint64(0);
    QTest::newRow("unreadable") << "locked/inner.jpg" << false << 0xFFFFFFFFu << quint64(0);
}

void TestStationFilesystem::attributes()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QFETCH(uint, bits);
    QFETCH(quint64, size);
    // Permission bits do not stop the super-user, so the look-up would succeed there. The skip
    // ends this row only; the other rows still run.
    if (name.startsWith(QLatin1String("locked/")) && ::geteuid() == 0)
        QSKIP("the super-user reads every folder");
    const FileAttr attr = fileAttributes(path(name));
    QCOMPARE(attr.valid, valid);
    const quint32 uiBits = windowsAttributeBits(attr);
    // The read-only bit is masked out for valid entries only. Masking the failure value too would
    // clear a bit of 0xFFFFFFFF and the comparison would fail.
    QCOMPARE(valid ? (uiBits & ~quint32(kFileAttrReadOnly)) : uiBits, quint32(bits));
    QCOMPARE(attr.size, size);
    QCOMPARE(attr.lastWriteUtc.isValid(), valid);
    if (valid) {
        QCOMPARE(attr.lastWriteUtc.timeSpec(), Qt::UTC);
        // A system entry is what Qt's own System filter means on this platform.
        const QDir::Filters filter = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        const QStringList withoutSystem = QDir(m_dir.path()).entryList(filter);
        const QStringList withSystem = QDir(m_dir.path()).entryList(filter | QDir::System);
        // True only for a name that shows up once the System filter is added. "pipe" and
        // "dangling" do; "photo.jpg" is in both lists, so the left side is false, as isSystem must
        // be.
        QCOMPARE(withSystem.contains(name) && !withoutSystem.contains(name), attr.isSystem);
    }
}

void TestStationFilesystem::listingSkipsNothingAndKeepsOrder()
{
    const QList<DirEntry> entries = listEntries(m_dir.path());
    QStringList names;
    for (const DirEntry& e : entries)
        names.append(e.name);
    // Direct children only: "locked" is listed although its content cannot be read, and inner.jpg
    // is absent. An entry added to the set-up must be added here too.
    QStringList expected{QStringLiteral("photo.jpg"), QStringLiteral(".hidden"), QStringLiteral("folder"),
                         QStringLiteral(".dotfolder"), QStringLiteral("pipe"), QStringLiteral("dangling"),
                         QStringLiteral("good-link"), QStringLiteral("folder-link"), QStringLiteral("locked")};
    // A copy is sorted because the unsorted names are needed again for the order check at the end.
    QStringList sortedNames = names;
    sortedNames.sort();
    expected.sort();
    QCOMPARE(sortedNames, expected); // no "." or "..", hidden and system entries included
    // The attributes of an entry are those of the single look-up.
    for (const DirEntry& e : entries)
        QCOMPARE(windowsAttributeBits(e.attr), windowsAttributeBits(fileAttributes(path(e.name))));
    // The file system's own order, as a second listing gives it again.
    QStringList again;
    // The trailing slash also checks that this spelling of the path yields the same names.
    for (const DirEntry& e : listEntries(m_dir.path() + QLatin1Char('/')))
        again.append(e.name);
    QCOMPARE(again, names);
}

void TestStationFilesystem::unlistableFolder()
{
    QVERIFY(listEntries(path(QStringLiteral("photo.jpg"))).isEmpty());
    QVERIFY(listEntries(path(QStringLiteral("nothing-here"))).isEmpty());
    // An empty path must give nothing, whereas QDir would take it as the current folder.
    QVERIFY(listEntries(QString()).isEmpty());
    // Placed after the checks that do not depend on permissions, so those run for the super-user
    // as well.
    if (::geteuid() == 0)
        QSKIP("the super-user lists every folder");
    QVERIFY(listEntries(path(QStringLiteral("locked"))).isEmpty());
}

void TestStationFilesystem::specialFolders()
{
    test::TemporaryPlaces places;
    const QString strShared = places.root() + QStringLiteral("/shared");
    // A missing result becomes an empty string, which cannot equal the expected path, so the
    // comparison fails instead of reading an empty optional.
    QCOMPARE(CommonDocumentsFolder().value_or(QString()), strShared);
    QCOMPARE(CommonDocumentsOrDataHome(), strShared);
    QCOMPARE(Orrery2Folder(), places.root() + QStringLiteral("/data/Kelv/Orrery2"));
    QCOMPARE(DefaultBrowseFolder(), QDir::homePath());
    // A shared folder that does not exist is no common documents folder, and
    // nothing is then built on the root folder.
    QVERIFY(QDir(strShared).removeRecursively());
    QVERIFY(!CommonDocumentsFolder());
    // With the shared folder gone the answer falls back to the data folder. The checks that need
    // the shared folder therefore come before its removal.
    QCOMPARE(CommonDocumentsOrDataHome(), places.root() + QStringLiteral("/data"));

    // qgetenv returns a null array for an unset variable and a non-null one for a variable set to
    // nothing, so the restore at the end can tell the two apart.
    const QByteArray saved = qgetenv("TESSEL_DESKTOP");
    // The value ends in a slash while the expected folder does not, so the trailing slash has to
    // be dropped.
    qputenv("TESSEL_DESKTOP", places.root().toLocal8Bit() + "/desk/");
    QCOMPARE(DesktopFolder(), places.root() + QStringLiteral("/desk"));
    qunsetenv("TESSEL_DESKTOP");
    // Without the variable the folder depends on the machine, so only a non-empty answer is
    // required.
    QVERIFY(!DesktopFolder().isEmpty());
    if (!saved.isNull())
        qputenv("TESSEL_DESKTOP", saved);
}

// Runs the tests under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestStationFilesystem)
#include "tst_station_filesystem.moc"
