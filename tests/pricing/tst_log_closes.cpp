// Interrupted closes: a child process runs a close and is killed at a fault
// point, or runs out of file size; the parent checks what it left and runs
// the close again. No record is lost, none is flagged without being in a
// file, no file is half-written, and the business day advances once.

#include "CN480Thread.h"
#include "KVTool5.h"
#include "LogFixture.h"
#include "SqlRows.h"
#include "TesselPlaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace tessel::test::logs;
using tessel::test::QueryRows;

namespace {

constexpr int kDiagnosis = 300;
constexpr int kOrders = 100;

QString DayFile(const QString& folder, char kind) { return folder + QStringLiteral("/%1-Shop00110032010.txt").arg(kind); }

struct ChildResult
{
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
};

ChildResult RunChild(const QStringList& args, qint64 fileSizeLimit = 0)
{
    QProcess p;
    p.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/business_day_child"));
    p.setArguments(args);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    if (fileSizeLimit > 0)
        p.setChildProcessModifier([fileSizeLimit] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit r{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &r);
        });
    p.start();
    p.waitForFinished(120000);
    return {p.exitStatus(), p.exitCode()};
}

// Every line of the file: the header first, the separator count of a
// line, and a line feed at the end.
bool Complete(const QByteArray& bytes, const QByteArray& header, int separators)
{
    if (!bytes.startsWith(header) || !bytes.endsWith('\n'))
        return false;
    const QList<QByteArray> lines = bytes.left(bytes.size() - 1).split('\n');
    for (const QByteArray& l : lines)
        if (l.count(',') != separators)
            return false;
    return true;
}

// How often each fixture record appears in the day's files: diagnosis by
// their note "d<id>", orders by their total price <id>.
QHash<QString, int> Appearances(const QString& folder)
{
    QHash<QString, int> seen;
    for (const QByteArray& l : ReadBytes(DayFile(folder, 'S')).split('\n')) {
        const QList<QByteArray> f = l.split(',');
        if (f.size() == 4 && f[3].startsWith('d'))
            ++seen[QStringLiteral("D") + QString::fromLatin1(f[3].mid(1))];
    }
    for (const QByteArray& l : ReadBytes(DayFile(folder, 'T')).split('\n')) {
        const QList<QByteArray> f = l.split(',');
        if (f.size() == 17 && f[4] == "103")
            ++seen[QStringLiteral("O") + QString::fromLatin1(f[16])];
    }
    return seen;
}

QStringList Flagged()
{
    QStringList out;
    for (const QString& id : QueryRows(RecordDb(), QStringLiteral("Select DiagnosisId from Diagnosis_Table where Export "
                                                                  "= 1 and DiagnosisId <= %1")
                                                       .arg(kDiagnosis)))
        out << "D" + id;
    for (const QString& id :
         QueryRows(RecordDb(), QStringLiteral("Select OrderId from OrderTable where Export = 1 and OrderId <= %1")
                                   .arg(kOrders)))
        out << "O" + id;
    return out;
}

QString StoredDay()
{
    QString v;
    CKVTool5().ReadProfile("GeneralDlg", "BusinessDay", v, "", SettingsFile());
    return v;
}

} // namespace

class TestLogCloses : public QObject
{
    Q_OBJECT

    QTemporaryDir m_export;

private slots:
    void init()
    {
        QVERIFY(!FreshRecordDb().isEmpty());
        QDir(m_export.path()).removeRecursively();
        QDir().mkpath(m_export.path());
        QStringList sql;
        for (int i = 1; i <= kDiagnosis; ++i)
            sql << QStringLiteral("Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day, Hour, "
                                  "Minute) Values(%1, 2, 2010, 3, 8, 10, 0)")
                       .arg(i)
                << QStringLiteral("Insert Into System_Diagnosis_Table (DiagnosisId, SystemCodeId, Note) "
                                  "Values(%1, 1005, 'd%1')")
                       .arg(i);
        for (int i = 1; i <= kOrders; ++i) {
            sql << QStringLiteral("Insert Into OrderTable (OrderId, Year, Month, Day, Hour, Minute, Business_Year, "
                                  "Business_Month, Business_Day, Tax1, Tax1Name, Price) Values(%1, 2010, 3, 9, 12, 0, "
                                  "2010, 3, 9, 0.5, 'VAT', %1)")
                       .arg(i);
            for (int s = 0; s < 2; ++s)
                sql << QStringLiteral("Insert Into ServiceTable (OrderId, ApplicationId, PaperId, Quantity, Price) "
                                      "Values(%1, 1, 1, 1, 1)")
                           .arg(i);
        }
        // Old exported history for the purge, and an old file.
        sql << "Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day, Export) "
               "Values(5000, 2, 2009, 1, 1, 1)"
            << "Insert Into OrderTable (OrderId, Year, Month, Day, Export) Values(5000, 2009, 1, 1, 1)";
        QVERIFY(Exec(sql));
        QFile old(m_export.path() + "/S-Shop00101012009.txt");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("Date,Code,Code Description,Note\n");
        old.close();
        QVERIFY(WriteProfileFile(SettingsFile(), {{"GeneralDlg", "BusinessDay", "2010/3/10"}}));
        QVERIFY(WriteProfileFile(CN480Thread::StateFile(), {{"BusinessDayThread", "LastRollOver", "2010-03-09 08:00:00"},
                                                            {"BusinessDayThread", "RollOverText", "2010/3/10"}}));
    }

    void killed_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<bool>("twice"); // the lines of unflagged records may come twice
        QTest::newRow("system file in place") << "SystemLogFileInPlace" << true;
        QTest::newRow("system flags committed") << "SystemLogFlagsCommitted" << false;
        QTest::newRow("transaction file in place") << "TransactionLogFileInPlace" << true;
        QTest::newRow("transaction flags committed") << "TransactionLogFlagsCommitted" << false;
        QTest::newRow("file removal") << "FileRemoval" << false;
        QTest::newRow("record purge commit") << "RecordPurgeCommit" << false;
        QTest::newRow("between the roll-over's writes") << "RollOverSettingsWritten" << false;
    }

    void killed()
    {
        QFETCH(QString, point);
        QFETCH(bool, twice);
        const ChildResult r = RunChild({"pass", m_export.path(), point});
        QCOMPARE(r.status, QProcess::CrashExit);

        // What the kill left: complete files, and every flagged record in one.
        for (char kind : {'S', 'T'}) {
            const QString f = DayFile(m_export.path(), kind);
            if (QFile::exists(f))
                QVERIFY2(Complete(ReadBytes(f), kind == 'S' ? "Date," : "System Date,", kind == 'S' ? 3 : 16),
                         qPrintable(f));
        }
        const QHash<QString, int> afterKill = Appearances(m_export.path());
        for (const QString& id : Flagged())
            QVERIFY2(afterKill.value(id) == 1, qPrintable(id));

        // The close again, as the start-up run of a restarted station, and a
        // later pass that must not roll over again.
        QCOMPARE(RunChild({"export", m_export.path()}).code, 0);
        QCOMPARE(RunChild({"pass", m_export.path()}).code, 0);
        const QHash<QString, int> seen = Appearances(m_export.path());
        QCOMPARE(Flagged().size(), kDiagnosis + kOrders);
        for (int i = 1; i <= kDiagnosis; ++i) {
            const int n = seen.value(QStringLiteral("D%1").arg(i));
            QVERIFY2(n == 1 || (twice && n == 2), qPrintable(QStringLiteral("D%1 seen %2 times").arg(i).arg(n)));
        }
        for (int i = 1; i <= kOrders; ++i) {
            const int n = seen.value(QStringLiteral("O%1").arg(i));
            QVERIFY2(n == 1 || (twice && n == 2), qPrintable(QStringLiteral("O%1 seen %2 times").arg(i).arg(n)));
        }
        const QStringList left = QDir(m_export.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, (QStringList{"S-Shop00110032010.txt", "T-Shop00110032010.txt"}));
        QCOMPARE(StoredDay(), QStringLiteral("2010/3/11"));
        QCOMPARE(QueryRows(RecordDb(), "Select count(*) from OrderTable where OrderId = 5000"), QStringList{"0"});
    }

    // A full disk: the day's files stay as they were and nothing is flagged;
    // a run with room then exports everything.
    void fullDisk()
    {
        const QByteArray earlier = "Date,Code,Code Description,Note\nearlier,1,,x\n";
        QFile f(DayFile(m_export.path(), 'S'));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
        f.close();
        RunChild({"pass", m_export.path()}, 4096);
        QCOMPARE(ReadBytes(DayFile(m_export.path(), 'S')), earlier);
        QVERIFY(!QFile::exists(DayFile(m_export.path(), 'T')));
        QCOMPARE(Flagged(), QStringList());

        QCOMPARE(RunChild({"export", m_export.path()}).code, 0);
        QCOMPARE(Flagged().size(), kDiagnosis + kOrders);
        QVERIFY(ReadBytes(DayFile(m_export.path(), 'S')).startsWith(earlier));
        const QHash<QString, int> seen = Appearances(m_export.path());
        QCOMPARE(seen.size(), kDiagnosis + kOrders);
    }
};

QTEST_MAIN(TestLogCloses)
#include "tst_log_closes.moc"
