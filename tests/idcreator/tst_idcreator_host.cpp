// The ID-creator host program as scripts and screenshots drive it: it ends
// on its own whatever boxes the creator, the framework or the scene show,
// answers them, and lists them in "boxes" (a failed save with its reason).

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

struct HostRun
{
    bool boEnded = false;
    int iExit = -1;
    QJsonObject out;
    QString strError;
};

HostRun RunHost(const QStringList& args)
{
    HostRun r;
    QProcess host;
    host.setProgram(tessel::test::BuiltProgramFolder() + "/IDCreatorHost");
    host.setArguments(args);
    host.start();
    if (!host.waitForStarted(30000)) {
        r.strError = host.errorString();
        return r;
    }
    r.boEnded = host.waitForFinished(120000);
    if (!r.boEnded) {
        host.kill();
        host.waitForFinished(30000);
        return r;
    }
    r.iExit = host.exitCode();
    r.strError = QString::fromUtf8(host.readAllStandardError());
    const QList<QByteArray> lines = host.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith('{'))
            r.out = QJsonDocument::fromJson(line).object();
    return r;
}

QStringList Boxes(const QJsonObject& out)
{
    QStringList texts;
    for (const QJsonValue& v : out.value("boxes").toArray())
        texts << v.toString();
    return texts;
}

} // namespace

class TestIdCreatorHost : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void endsAndListsEveryBox_data();
    void endsAndListsEveryBox();
};

void TestIdCreatorHost::endsAndListsEveryBox_data()
{
    QVERIFY(m_dir.isValid());
    const QString strEmpty = m_dir.filePath("empty");
    QVERIFY(QDir().mkpath(strEmpty));
    // A layout saved by the host, then cut short: the scene cannot read it.
    const HostRun saved = RunHost({"--record", "strFolder=" + m_dir.path(), "--set", "ID1Width=35", "--set",
                                   "ID1Height=45", "--click", "SaveBttn"});
    QVERIFY2(saved.boEnded && saved.out.value("result").toBool(), qPrintable(saved.strError));
    const QString strWhole = m_dir.filePath(saved.out.value("record").toObject().value("strFileName").toString());
    QFile whole(strWhole);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(m_dir.filePath("cut.kvs"));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    // The same layout whose split line (100, a float) is no number: the
    // scene refuses the file with a box of its own.
    const QByteArray hundred("\x00\x00\xc8\x42", 4), notANumber("\x00\x00\xc0\x7f", 4);
    QCOMPARE(bytes.count(hundred), 1);
    QFile nan(m_dir.filePath("nan.kvs"));
    QVERIFY(nan.open(QIODevice::WriteOnly));
    nan.write(QByteArray(bytes).replace(hundred, notANumber));
    nan.close();

    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("plain exit") << QStringList{"--click", "ExitBttn"} << QStringList{};
    // The framework's boxes name the library and the loader's reason.
    QTest::newRow("a working folder without the plug-ins")
        << QStringList{"--record", "strWorkingFolder=" + strEmpty, "--click", "ExitBttn"}
        << QStringList{"Cannot load library " + strEmpty + "/CKvMonView5.so*",
                       "Cannot load library " + strEmpty + "/CKvMonScene5.so*"};
    QTest::newRow("a layout file cut short")
        << QStringList{"--record", "bOpenMode=1", "--record", "strIDFile=" + cut.fileName(), "--click", "ExitBttn"}
        << QStringList{"Initial info error!"};
    QTest::newRow("a layout file with a split that is no number")
        << QStringList{"--record", "bOpenMode=1", "--record", "strIDFile=" + nan.fileName(), "--click", "ExitBttn"}
        << QStringList{"MonScene: File format error!", "Initial info error!"};
    // A save that fails says why.
    const QString strSaveFailed = "The ID layout file could not be saved!\n";
    const QStringList save{"--set", "ID1Width=35", "--set", "ID1Height=45", "--click", "SaveBttn", "--click",
                           "ExitBttn"};
    const QString strMissing = m_dir.filePath("missing/layouts");
    QTest::newRow("saved into a folder that does not exist")
        << (QStringList{"--record", "strFolder=" + strMissing} + save)
        << QStringList{strSaveFailed + "The folder " + strMissing + " does not exist."};
    QTest::newRow("saved into a file's place") << (QStringList{"--record", "strFolder=" + strWhole} + save)
                                               << QStringList{strSaveFailed + strWhole + " is not a folder."};
    // Without the right to write (a user's, not the superuser's, who has
    // every right).
    if (geteuid() != 0) {
        const QString strLocked = m_dir.filePath("locked");
        QVERIFY(QDir().mkpath(strLocked));
        QVERIFY(QFile::setPermissions(strLocked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QTest::newRow("saved into a folder without the right to write")
            << (QStringList{"--record", "strFolder=" + strLocked} + save)
            << QStringList{strSaveFailed + "There is no right to write in the folder " + strLocked + "."};
    }
}

void TestIdCreatorHost::endsAndListsEveryBox()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, boxes);
    const HostRun r = RunHost(args);
    QVERIFY2(r.boEnded, "IDCreatorHost did not end");
    QVERIFY2(r.iExit == 0, qPrintable(r.strError));
    QVERIFY2(r.out.contains("result"), qPrintable(r.strError));
    QVERIFY(!r.out.value("result").toBool());
    // An expected text ending in "*" is a beginning.
    const QStringList shown = Boxes(r.out);
    QVERIFY2(shown.size() == boxes.size(), qPrintable(shown.join(" | ")));
    for (int i = 0; i < boxes.size(); ++i) {
        const QString& want = boxes.at(i);
        const bool boOk = want.endsWith('*') ? shown.at(i).startsWith(want.chopped(1)) : shown.at(i) == want;
        QVERIFY2(boOk, qPrintable(shown.at(i) + " / " + want));
    }
}

QTEST_MAIN(TestIdCreatorHost)
#include "tst_idcreator_host.moc"
