// The work of the edit mode: the pictures rendered from an existing order
// folder become one work with the order's paper and finish.

#include "C837MiniLab.h"
#include "CKvListItem5.h"
#include "CMonitorThread.h"
#include "MinilabWork.h"
#include "PhotoFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace tessel::test;

using ServiceRows = QList<QPair<int, int>>;

namespace {

class EditStation : public C837MiniLab
{
public:
    explicit EditStation(const QString& strOrderFolder) : C837MiniLab(1, 5, strOrderFolder)
    {
        if (m_pMonitorThread)
            m_pMonitorThread->Stop();
    }
    ~EditStation() override
    {
        qDeleteAll(m_lstEditWorks);
        m_lstEditWorks.clear();
    }
    QString SaveEdit() const { return m_strSaveEditFolder; }
    const QList<MINILAB_WORK_INFO*>& Works() const { return m_lstEditWorks; }
};

// ServiceTable rows (PaperId, Matte) of an order's client records.
bool WriteServiceRows(const QString& strDb, const ServiceRows& rows)
{
    bool bOk = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "editmode_rows");
        db.setDatabaseName(strDb);
        if (db.open()) {
            QSqlQuery q(db);
            bOk = q.exec("CREATE TABLE ServiceTable (ServiceId INTEGER PRIMARY KEY, OrderId INTEGER, PaperId INTEGER, "
                         "Quantity INTEGER, Matte INTEGER)");
            for (const auto& row : rows)
                bOk = bOk && q.exec(QString("INSERT INTO ServiceTable (OrderId, PaperId, Quantity, Matte) VALUES "
                                            "(1, %1, 1, %2)").arg(row.first).arg(row.second));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("editmode_rows");
    return bOk;
}

} // namespace

class TestIntakeEditMode : public QObject
{
    Q_OBJECT
    // Error boxes (a plug-in that does not load) are recorded, never shown.
    MessageRecorderScope m_messages;

private slots:
    void editWork_data();
    void editWork();
    void picturesKeepTheOrderOfTheirNumbers();
    void noPictureNoWork();
};

void TestIntakeEditMode::editWork_data()
{
    QTest::addColumn<ServiceRows>("rows");
    QTest::addColumn<int>("paperId");
    QTest::addColumn<int>("sizeClass"); // -1: none
    QTest::addColumn<bool>("matte");
    QTest::newRow("5x7 matte") << ServiceRows{{2, 3}} << 2 << 1 << true;
    QTest::newRow("last row holds") << ServiceRows{{1, 2}, {17, 1}} << 17 << 6 << true;
    QTest::newRow("8x10 has no size") << ServiceRows{{5, 0}} << 5 << -1 << false;
    QTest::newRow("no rows") << ServiceRows{} << 0 << -1 << false;
}

void TestIntakeEditMode::editWork()
{
    QFETCH(ServiceRows, rows);
    QFETCH(int, paperId);
    QFETCH(int, sizeClass);
    QFETCH(bool, matte);
    QTemporaryDir dir;
    const QString order = dir.filePath("order");
    QVERIFY(QDir().mkpath(order));
    QVERIFY(WriteServiceRows(order + "/ClientRecord.sqlite", rows));
    EditStation station(order);
    // The three scenes of the order, rendered as the console leaves them.
    for (int k = 0; k < 3; ++k)
        QVERIFY(MakePicture(60, 40, Qt::red).save(station.SaveEdit() + QString("/%1.jpg").arg(k)));
    station.loadFiles_Edit_Mode({station.SaveEdit()}, false);
    QCOMPARE(station.Works().size(), 1);
    MINILAB_WORK_INFO* pWork = station.Works().first();
    QCOMPARE(pWork->pItemList->GetItemCnt(), 3);
    QVariant selected;
    QVERIFY(pWork->pItemList->GetItemAttribute(0, ITEM_ATTRI_SELECT, &selected) && selected.toBool());
    QCOMPARE(pWork->iPaperCode, paperId);
    for (int i = 0; i < MINILAB_SIZE_CLASSES; ++i)
        QCOMPARE(pWork->boSize[i], i == sizeClass);
    QCOMPARE(pWork->boMatte, matte);
    QCOMPARE(pWork->iCopies[2], 10);
    QCOMPARE(pWork->iRunMode, 1);
    QVERIFY(pWork->strKioskName.isEmpty());
    QCOMPARE(pWork->strClientRecordFolder, order);
    QCOMPARE(pWork->lstPrinters.size(), 1);
    QCOMPARE(pWork->lstPrinters.first().strPrinterKey, QString("5RT908172634409"));
    // The order's records were only read.
    QVERIFY(!QFileInfo::exists(order + "/ClientRecord.sqlite-journal"));
}

void TestIntakeEditMode::picturesKeepTheOrderOfTheirNumbers()
{
    QTemporaryDir dir;
    EditStation station(dir.path());
    // The console renders the order's scenes under zero-padded numbers.
    for (int k = 0; k < 12; ++k)
        QVERIFY(MakePicture(30, 20, Qt::blue).save(station.SaveEdit() + QString("/%1.jpg").arg(k, 4, 10, QChar('0'))));
    station.loadFiles_Edit_Mode({station.SaveEdit()}, false);
    QCOMPARE(station.Works().size(), 1);
    CKvListItem5* pList = station.Works().first()->pItemList;
    QCOMPARE(pList->GetItemCnt(), 12);
    // Position k is the order's picture k + 1: 0010.jpg after 0009.jpg.
    for (int k = 0; k < 12; ++k) {
        QVariant path;
        QVERIFY(pList->GetItemAttribute(k, ITEM_ATTRI_PATH, &path));
        QCOMPARE(QFileInfo(path.toString()).fileName(), QString("%1.jpg").arg(k, 4, 10, QChar('0')));
    }
    // Without a client records file none is made.
    QVERIFY(!QFileInfo::exists(dir.filePath("ClientRecord.sqlite")));
}

void TestIntakeEditMode::noPictureNoWork()
{
    QTemporaryDir dir;
    EditStation station(dir.path());
    station.loadFiles_Edit_Mode({station.SaveEdit()}, false);
    QVERIFY(station.Works().isEmpty());
}

QTEST_MAIN(TestIntakeEditMode)
#include "tst_intake_editmode.moc"
