// The station's small files written through a new file renamed over the
// old one, on a disk that takes only part of the new text: the write fails
// and the old file stays byte for byte (never a cut-off file under the
// name). The new text is far below the save file's buffer, so it reaches
// the disk only when the file is committed.

#include "FileReplace.h"
#include "FileSizeLimit.h"
#include "KVTool5.h"
#include "LogExportRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestWholeFileWrites : public QObject
{
    Q_OBJECT

private slots:
    void cutShortWriteKeepsTheOldFile_data();
    void cutShortWriteKeepsTheOldFile();
};

void TestWholeFileWrites::cutShortWriteKeepsTheOldFile_data()
{
    QTest::addColumn<int>("writer");
    QTest::newRow("text of a profile file") << 0;
    QTest::newRow("keys of a profile file") << 1;
    QTest::newRow("a log export's day file") << 2;
}

void TestWholeFileWrites::cutShortWriteKeepsTheOldFile()
{
    QFETCH(int, writer);
    QTemporaryDir dir;
    const QString strFile = dir.filePath(QStringLiteral("file.xml"));
    const QByteArray old = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n    <Section Name=\"A\">\n"
                           "        <Key data=\"1\">K</Key>\n    </Section>\n</Kelv>\n";
    QVERIFY(WriteAll(strFile, old));
    bool bWritten = true;
    {
        tessel::test::FileSizeLimit limit(rlim_t(old.size() + 200));
        QVERIFY(limit.isSet());
        switch (writer) {
        case 0:
            bWritten = tessel::WriteFileText(strFile, old + QByteArray(2000, ' ')) != tessel::FileTextWrite::Failed;
            break;
        case 1: {
            QList<QStringList> lstEntries;
            for (int i = 0; i < 60; ++i)
                lstEntries << QStringList{QStringLiteral("B"), QStringLiteral("Key%1").arg(i), QStringLiteral("value")};
            bWritten = CKVTool5().WriteProfiles(lstEntries, strFile);
            break;
        }
        default:
            bWritten = tessel::pricing::ReplaceFileWhole(strFile, QByteArray(3000, 'x'));
            break;
        }
    }
    QVERIFY(!bWritten);
    QCOMPARE(ReadAll(strFile), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.xml")});
}

QTEST_MAIN(TestWholeFileWrites)
#include "tst_whole_file_writes.moc"
