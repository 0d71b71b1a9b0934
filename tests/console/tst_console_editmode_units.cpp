// Edit mode over an order folder whose units cannot all be rendered: a unit
// that cannot be read, or whose picture does not fit the SaveEdit folder,
// is told (a system row and the operator's message) and left as it is on
// disk, and every other unit keeps its own number: its picture, its copies
// and, when the work is saved back, its own file and row.

#include "C837MiniLab.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "PhotoFiles.h"
#include "PromptLayer.h"
#include "SqlRows.h"
#include "SystemDiagnosis.h"
#include "TesselPlaces.h"
#include "TestSupport.h"
#include "WorkPrintCounts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sys/mount.h>

#include <memory>

using tessel::test::QueryRows;

namespace {

constexpr int kUnits = 5;
constexpr int kDamaged = 2; // the third unit

int GreyOf(int k) { return 20 + 45 * k; }
int CopiesOf(int k) { return 3 * k + 2; }

bool RunSql(const QString& strFile, const QStringList& lstStatements)
{
    bool bOk = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_editmode_units"));
        db.setDatabaseName(strFile);
        bOk = db.open();
        for (const QString& strSql : lstStatements) {
            QSqlQuery query(db);
            bOk = bOk && query.exec(strSql);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst_editmode_units"));
    return bOk;
}

CKvMonScene5* NewScene()
{
    CKVTool5 tool;
    return static_cast<CKvMonScene5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + QStringLiteral("/CKvMonScene5")));
}

bool MakeSceneFile(const QString& strPath, const QImage& photo)
{
    CKvMonScene5* pScene = NewScene();
    if (!pScene)
        return false;
    pScene->InitialMont(300, 0, photo.width(), photo.height(), 0, 0);
    QImage copy = photo;
    pScene->CreateImageFromQImage(nullptr, &copy, 4, 0, 0, 0, 0x3F, QString(), 0);
    const int r = pScene->SaveFile(strPath, false, 0, true, false, 0);
    CKVTool5().ReleaseRZ7Class(&pScene);
    return r == 1;
}

// The grey in the middle of a picture, -1 when there is none.
int MiddleGrey(const QImage& image)
{
    return image.isNull() ? -1 : qGray(image.pixel(image.width() / 2, image.height() / 2));
}

// The grey of what a scene file shows.
int SceneGrey(const QString& strPath)
{
    CKvMonScene5* pScene = NewScene();
    if (!pScene)
        return -1;
    const int iGrey = pScene->LoadFile(strPath, 0) == 1 ? MiddleGrey(pScene->GetMonImage()) : -1;
    CKVTool5().ReleaseRZ7Class(&pScene);
    return iGrey;
}

QByteArray Digest(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

bool Near(int a, int b) { return qAbs(a - b) <= 8; }

// The station in edit mode, with its work and folders in reach.
class EditStation : public C837MiniLab
{
public:
    explicit EditStation(const QString& strOrder) : C837MiniLab(1, 7, strOrder) {}
    QList<MINILAB_WORK_INFO*>& EditWorks() { return m_lstEditWorks; }
    QString DataFolder() const { return m_strDataFolder; }
};

// A tmpfs of a few pages over a folder while the object lives.
class SmallDisk
{
public:
    SmallDisk(const QString& strFolder, int iKiB) : m_strFolder(strFolder)
    {
        QDir().mkpath(strFolder);
        const QByteArray options = "size=" + QByteArray::number(iKiB) + "k";
        m_bMounted = ::mount("tmpfs", QFile::encodeName(strFolder).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_bMounted)
            ::umount2(QFile::encodeName(m_strFolder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_bMounted; }

private:
    QString m_strFolder;
    bool m_bMounted = false;
};

} // namespace

class TestConsoleEditModeUnits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unitLeftOutKeepsTheOthers_data();
    void unitLeftOutKeepsTheOthers();

private:
    std::unique_ptr<tessel::test::TemporaryPlaces> m_places;
    std::unique_ptr<tessel::test::MessageRecorderScope> m_messages;
};

void TestConsoleEditModeUnits::init()
{
    m_places = std::make_unique<tessel::test::TemporaryPlaces>();
    // The scene's own box about a file that is no scene file is recorded.
    m_messages = std::make_unique<tessel::test::MessageRecorderScope>();
}

void TestConsoleEditModeUnits::cleanup()
{
    m_messages.reset();
    m_places.reset();
}

void TestConsoleEditModeUnits::unitLeftOutKeepsTheOthers_data()
{
    QTest::addColumn<bool>("fullSaveEdit");
    QTest::addColumn<QString>("why");
    // The third unit's file is no scene file.
    QTest::newRow("damaged unit") << false << QStringLiteral("cannot be read");
    // The third unit's picture does not fit the SaveEdit folder.
    QTest::newRow("full SaveEdit folder") << true << QStringLiteral("its picture cannot be written");
}

void TestConsoleEditModeUnits::unitLeftOutKeepsTheOthers()
{
    QFETCH(bool, fullSaveEdit);
    QFETCH(QString, why);
    // An order folder as production leaves it: unit k as "k.kvs", its row
    // ImageId k + 1 with its copies.
    const QString strOrder = m_places->root() + QStringLiteral("/order");
    QVERIFY(QDir().mkpath(strOrder));
    const QString strDb = strOrder + QStringLiteral("/ClientRecord.sqlite");
    QVERIFY(QFile::copy(tessel::ProgramFolder() + QStringLiteral("/Default/ClientRecord_Default.sqlite"), strDb));
    QFile::setPermissions(strDb, QFile::ReadOwner | QFile::WriteOwner);
    QStringList lstSql{QStringLiteral("INSERT INTO ServiceTable (ServiceId, PaperId, Matte) VALUES (7, 1, 0)")};
    for (int k = 0; k < kUnits; ++k) {
        const QString strPath = strOrder + QStringLiteral("/%1.kvs").arg(k);
        if (k == kDamaged && !fullSaveEdit) {
            QVERIFY(tessel::test::WriteBytes(strPath, QByteArray("this is no scene file").repeated(40)));
        } else if (k == kDamaged) {
            // Noise does not compress: its picture needs far more than the
            // small disk holds, the others' a few pages each.
            QVERIFY(MakeSceneFile(strPath, tessel::test::MakeNoisePicture(900, 600)));
        } else {
            QImage photo(60, 40, QImage::Format_RGB32);
            photo.fill(QColor(GreyOf(k), GreyOf(k), GreyOf(k)));
            QVERIFY(MakeSceneFile(strPath, photo));
        }
        lstSql << QStringLiteral("INSERT INTO ImageTable (ImageId, ServiceId, ImagePath, Copy) VALUES (%1, 7, '%2', %3)")
                      .arg(k + 1)
                      .arg(QStringLiteral("%1.kvs").arg(k))
                      .arg(CopiesOf(k));
    }
    QVERIFY(RunSql(strDb, lstSql));
    const QByteArray damagedBefore = Digest(strOrder + QStringLiteral("/%1.kvs").arg(kDamaged));
    const QStringList rowsBefore = QueryRows(strDb, QStringLiteral("SELECT ImageId, ImagePath, Copy FROM ImageTable "
                                                                   "ORDER BY ImageId"));
    QCOMPARE(rowsBefore.size(), kUnits);

    std::unique_ptr<SmallDisk> pDisk;
    if (fullSaveEdit) {
        pDisk = std::make_unique<SmallDisk>(tessel::UserDataFolder() + QStringLiteral("/SaveEdit"), 96);
        if (!pDisk->mounted())
            QSKIP("no tmpfs can be mounted here");
    }
    QStringList lstTold;
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
            lstTold << pBox->text();
            pBox->buttons().first()->click();
        }
    });

    // The station renders the units and loads the work.
    EditStation station(strOrder);
    QCOMPARE(station.EditWorks().size(), 1);
    MINILAB_WORK_INFO* pWork = station.EditWorks().first();
    QVERIFY(pWork->pItemList);
    QList<int> units;
    for (int k = 0; k < kUnits; ++k)
        if (k != kDamaged)
            units << k;
    QCOMPARE(pWork->pItemList->GetItemCnt(), int(units.size()));
    QList<QImage> pictures;
    for (int i = 0; i < units.size(); ++i) {
        const int k = units.at(i);
        QVariant path;
        QVERIFY(pWork->pItemList->GetItemAttribute(i, ITEM_ATTRI_PATH, &path));
        const QImage picture(path.toString());
        QVERIFY2(Near(MiddleGrey(picture), GreyOf(k)),
                 qPrintable(QStringLiteral("picture %1 shows grey %2, unit %3 is %4")
                                .arg(i)
                                .arg(MiddleGrey(picture))
                                .arg(k)
                                .arg(GreyOf(k))));
        MINILAB_IMAGE_INFO defaults;
        MINILAB_IMAGE_INFO* pInfo = &defaults;
        QVERIFY(!GetItemImageInfo(&pInfo, pWork, i));
        QVERIFY2(defaults.iPrintCount[0] == CopiesOf(k),
                 qPrintable(QStringLiteral("picture %1 reads %2 copies, unit %3 has %4")
                                .arg(i)
                                .arg(defaults.iPrintCount[0])
                                .arg(k)
                                .arg(CopiesOf(k))));
        pictures << picture;
    }
    // Told once: a system row and the operator's message, naming the unit.
    const QString strUnit = QStringLiteral("%1.kvs (%2)").arg(kDamaged).arg(why);
    QTRY_COMPARE_WITH_TIMEOUT(lstTold.size(), 1, 5000);
    QVERIFY2(lstTold.first().contains(strUnit), qPrintable(lstTold.first()));
    const QStringList notes = QueryRows(station.DataFolder() + QStringLiteral("/Record.sqlite"),
                                        QStringLiteral("SELECT SystemCodeId, Note FROM System_Diagnosis_Table"));
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().startsWith(QString::number(kSystemCodeEditUnitLeftOut) + QLatin1Char('|')) &&
                 notes.first().contains(strUnit),
             qPrintable(notes.first()));
    pDisk.reset();

    // Saving the work back puts each picture into its own unit's file and
    // row; the unit left out is not touched.
    MINILAB_JOB_INFO job;
    job.pWork = pWork;
    job.iSizeCode = 1;
    job.iCount = 1;
    job.iPrinterIndex = 0;
    station.createOrderFolder(&job);
    QVERIFY(!job.strOrderSN.isEmpty());
    for (int i = 0; i < units.size(); ++i) {
        QImage page = pictures.at(i);
        QVERIFY(station.SaveKvsFile(&job, i, CopiesOf(units.at(i)), &page));
    }
    for (int k : qAsConst(units)) {
        const int iGrey = SceneGrey(strOrder + QStringLiteral("/%1.kvs").arg(k));
        QVERIFY2(Near(iGrey, GreyOf(k)), qPrintable(QStringLiteral("unit %1 now shows grey %2").arg(k).arg(iGrey)));
    }
    QCOMPARE(Digest(strOrder + QStringLiteral("/%1.kvs").arg(kDamaged)), damagedBefore);
    QCOMPARE(QueryRows(strDb, QStringLiteral("SELECT ImageId, ImagePath, Copy FROM ImageTable ORDER BY ImageId")),
             rowsBefore);
}

QTEST_MAIN(TestConsoleEditModeUnits)
#include "tst_console_editmode_units.moc"
