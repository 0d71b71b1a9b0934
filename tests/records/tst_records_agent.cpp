// The saved-picture agent with a set clock, and the folder removal it uses.

#include "FolderRemoval.h"
#include "RecordsClock.h"
#include "RecordsFixture.h"
#include "SavePicAgent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>


using tessel::records::ScopedClock;

class TestRecordsAgent : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_base;
    QDateTime m_now;
    QScopedPointer<ScopedClock> m_clock;

    QString HistoryFile() const { return m_base + "/savePicHistory.ini"; }
    QString Slot(int i) const { return QSettings(HistoryFile(), QSettings::IniFormat).value(QString("History/%1").arg(i)).toString(); }
    int Sum() const { return QSettings(HistoryFile(), QSettings::IniFormat).value("History/Sum").toInt(); }
    QString Folder(CSavePicAgent& agent, const QString& key, int advanceMs = 1)
    {
        QString f;
        agent.GetPictureFolder(key, f);
        m_now = m_now.addMSecs(advanceMs);
        return f;
    }
    void MakeAgent(CSavePicAgent& agent)
    {
        agent.SetFolder(m_base);
        agent.LoadHistory();
    }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        m_base = m_dir->path() + "/SavePic";
        QVERIFY(QDir().mkpath(m_base));
        m_now = QDateTime(QDate(2024, 3, 15), QTime(14, 30, 5, 123));
        m_clock.reset(new ScopedClock([this] { return m_now; }));
    }
    void cleanup() { m_clock.reset(); }

    void firstKeyAndSameKeyTwice()
    {
        CSavePicAgent agent;
        MakeAgent(agent);
        const QString a = Folder(agent, "A");
        QCOMPARE(a, QString("240315143005123"));
        QVERIFY(QFileInfo(m_base + '/' + a).isDir());
        QCOMPARE(Slot(0), a);
        QCOMPARE(Sum(), 1);
        QCOMPARE(agent.HistorySlot(a), 0);
        const QByteArray before = fixture::ReadFile(HistoryFile());
        QCOMPARE(Folder(agent, "A"), a);
        QCOMPARE(fixture::ReadFile(HistoryFile()), before);
    }

    void abaMovesToANewSlot()
    {
        CSavePicAgent agent;
        MakeAgent(agent);
        const QString a = Folder(agent, "A");
        const QString b = Folder(agent, "B");
        QCOMPARE(Folder(agent, "A"), a);
        QCOMPARE(Slot(0), QString());
        QCOMPARE(Slot(1), b);
        QCOMPARE(Slot(2), a);
        QCOMPARE(Sum(), 3);
        QCOMPARE(agent.History(), (QStringList{b, a}));
    }

    void sameMillisecondGetsDistinctFolders()
    {
        CSavePicAgent agent;
        MakeAgent(agent);
        const QString a = Folder(agent, "A", 0);
        const QString b = Folder(agent, "B", 0);
        QVERIFY(a != b);
        QCOMPARE(b.size(), 15);
        QVERIFY(QFileInfo(m_base + '/' + b).isDir());
    }

    void clearSavedPictures()
    {
        CSavePicAgent agent;
        MakeAgent(agent);
        const QString a = Folder(agent, "A");
        QVERIFY(fixture::WriteFile(m_base + '/' + a + "/savePicLog.xml", "<Kelv/>"));
        QVERIFY(fixture::WriteFile(m_base + '/' + a + "/other.bin", "x"));
        const QByteArray before = fixture::ReadFile(HistoryFile());
        agent.ClearSavedPictures("unknown");
        QCOMPARE(fixture::ReadFile(HistoryFile()), before);
        QCOMPARE(agent.History().size(), 1);

        agent.ClearSavedPictures("A");
        QVERIFY(!QFileInfo::exists(m_base + '/' + a + "/savePicLog.xml"));
        QVERIFY(QFileInfo::exists(m_base + '/' + a + "/other.bin"));
        QVERIFY(agent.History().isEmpty());
        QCOMPARE(Slot(0), QString());
        QCOMPARE(Folder(agent, "A"), a);
        QCOMPARE(Slot(1), a);
        QCOMPARE(agent.HistorySlot(a), 1);
    }

    void evictionBeyond499Keys()
    {
        CSavePicAgent agent;
        MakeAgent(agent);
        QStringList folders;
        for (int i = 0; i < 500; ++i)
            folders << Folder(agent, QString("K%1").arg(i));
        QCOMPARE(agent.PictureCount(), 500);
        QVERIFY(fixture::WriteFile(m_base + '/' + folders[0] + "/savePicLog.xml", "x"));
        QVERIFY(fixture::WriteFile(m_base + '/' + folders[0] + "/.hidden", "x"));
        const QString fresh = Folder(agent, "new");
        QVERIFY(!QFileInfo::exists(m_base + '/' + folders[0]));
        QCOMPARE(Slot(0), QString());
        QCOMPARE(Slot(500), fresh);
        QCOMPARE(Sum(), 501);
        QCOMPARE(agent.History().first(), folders[1]);
        // The evicted key gets a new folder, not the deleted one's name.
        QCOMPARE(agent.PictureFolderOf("K0"), QString());
        const QString again = Folder(agent, "K0");
        QVERIFY(again != folders[0]);
        QVERIFY(QFileInfo(m_base + '/' + again).isDir());
        QVERIFY(!QFileInfo::exists(m_base + '/' + folders[1]));
    }

    void saveHistoryCompacts()
    {
        QStringList folders;
        {
            CSavePicAgent agent;
            MakeAgent(agent);
            for (const char* k : {"A", "B", "C"})
                folders << Folder(agent, k);
            Folder(agent, "A"); // slot 0 emptied, A at slot 3
            QVERIFY(QDir(m_base + '/' + folders[1]).removeRecursively());
        }
        QCOMPARE(Sum(), 2);
        QCOMPARE(Slot(0), folders[2]);
        QCOMPARE(Slot(1), folders[0]);
        QCOMPARE(Slot(2), QString());
    }

    void loadHistoryStartsEmptyAndTouchesNothingOutside()
    {
        // A picture folder left by the previous run and a history that names
        // a folder outside the saved-picture folder.
        QVERIFY(fixture::WriteFile(m_base + "/240101010101001/savePicLog.xml", "<Kelv/>"));
        QVERIFY(fixture::WriteFile(m_dir->path() + "/victim/keep.txt", "keep"));
        {
            QSettings h(HistoryFile(), QSettings::IniFormat);
            h.setValue("History/0", "../victim");
            h.setValue("History/1", "240101010101001");
            h.setValue("History/Sum", "2");
        }
        CSavePicAgent agent;
        MakeAgent(agent);
        QVERIFY(QFileInfo::exists(m_dir->path() + "/victim/keep.txt"));
        QVERIFY(!QFileInfo::exists(m_base + "/240101010101001"));
        QVERIFY(agent.History().isEmpty());
        QCOMPARE(Sum(), 0);
        QCOMPARE(Folder(agent, "A"), QString("240315143005123"));
        QCOMPARE(Slot(0), QString("240315143005123"));
    }

    void loadHistoryKeepsOnlyValidFolders()
    {
        const QString origin = m_dir->path() + "/photo.jpg";
        QVERIFY(fixture::WriteFile(origin, "jpg"));
        const auto makeLog = [&](const QString& name, const QString& key, const QString& originPath) {
            const QByteArray xml = QString("<?xml version=\"1.0\"?><Kelv><Section Name=\"Key\"><Key data=\"%1\">Path</Key></Section>"
                                           "<Section Name=\"%1\"><Key data=\"%2\">OriginFilePath</Key></Section></Kelv>")
                                       .arg(key, originPath).toUtf8();
            QVERIFY(fixture::WriteFile(m_base + '/' + name + "/savePicLog.xml", xml));
        };
        makeLog("good", "K1", origin);
        makeLog("gone", "K2", m_dir->path() + "/missing.jpg");
        QVERIFY(QDir().mkpath(m_base + "/nolog"));
        {
            QSettings h(HistoryFile(), QSettings::IniFormat);
            h.setValue("History/3", "good");
            h.setValue("History/Sum", "4");
        }
        // Logs that survived the deletion step.
        CSavePicAgent agent;
        agent.SetFolder(m_base);
        agent.LoadFolders();
        QCOMPARE(agent.PictureFolderOf("K1"), QString("good"));
        QCOMPARE(agent.PictureFolderOf("K2"), QString());
        QVERIFY(!QFileInfo::exists(m_base + "/gone"));
        QVERIFY(!QFileInfo::exists(m_base + "/nolog"));
        // The kept entry is renumbered to slot 0, so the next append takes slot 1.
        QCOMPARE(agent.History(), QStringList{"good"});
        QCOMPARE(agent.HistorySlot("good"), 0);
        QCOMPARE(Sum(), 1);
        QCOMPARE(Slot(0), QString("good"));
        const QString next = Folder(agent, "K3");
        QCOMPARE(Slot(1), next);
        QCOMPARE(Slot(0), QString("good"));
    }

    void removeFolderTree()
    {
        const QString f = m_dir->path() + "/job";
        QVERIFY(fixture::WriteFile(f + "/a.jpg", "a"));
        QVERIFY(fixture::WriteFile(f + "/b.xml", "b"));
        QVERIFY(fixture::WriteFile(f + "/.c.tmp", "c"));
        QVERIFY(fixture::WriteFile(m_dir->path() + "/job.xml", "x"));
        RemoveFolderTree(f, m_dir->path() + "/job.xml");
        QVERIFY(!QFileInfo::exists(f));
        QVERIFY(!QFileInfo::exists(m_dir->path() + "/job.xml"));

        QVERIFY(fixture::WriteFile(f + "/sub/x.jpg", "x"));
        QVERIFY(fixture::WriteFile(f + "/y.jpg", "y"));
        RemoveFolderTree(f, QString());
        QVERIFY(QFileInfo::exists(f + "/sub/x.jpg"));
        QVERIFY(!QFileInfo::exists(f + "/y.jpg"));

        QVERIFY(fixture::WriteFile(m_dir->path() + "/only.xml", "x"));
        RemoveFolderTree(QString(), m_dir->path() + "/only.xml");
        QVERIFY(!QFileInfo::exists(m_dir->path() + "/only.xml"));
        QVERIFY(QFileInfo::exists(f + "/sub/x.jpg"));
        QVERIFY(fixture::WriteFile(m_dir->path() + "/only.xml", "x"));
        RemoveFolderTree(m_dir->path() + "/nothing", m_dir->path() + "/only.xml");
        QVERIFY(!QFileInfo::exists(m_dir->path() + "/only.xml"));
    }
};

QTEST_GUILESS_MAIN(TestRecordsAgent)
#include "tst_records_agent.moc"
