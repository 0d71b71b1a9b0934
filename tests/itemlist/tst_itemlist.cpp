// The item list plug-in through its virtual interface: the model (folder
// tree, attributes, user data, modes, sorting, signals), thumbnails (EXIF
// thumbnails, orientation, fitting, the quality estimate, the reading
// thread) and folder insertion on the insertion thread.

#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "JpegQuality.h"
#include "KVTool5.h"
#include "PhotoFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTransform>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <mutex>

using tessel::test::EncodeJpeg;
using tessel::test::ExifMirror;
using tessel::test::ExifTurn;
using tessel::test::GradientPicture;
using tessel::test::MakeExifJpeg;
using tessel::test::MakePicture;
using tessel::test::WriteBytes;

namespace {

// Records the list's signals in the order they are emitted. They are taken
// on the emitting thread (direct connections) under a lock of its own, so
// the test never depends on the toolkit's event queue between threads.
class SignalLog : public QObject
{
    Q_OBJECT
public:
    // Connected by signature, as other libraries connect to the list.
    explicit SignalLog(CKvListItem5* pList)
    {
        connect(pList, SIGNAL(sendReadImageIndex(int)), this, SLOT(onRead(int)), Qt::DirectConnection);
        connect(pList, SIGNAL(itemPreChange(int)), this, SLOT(onPre(int)), Qt::DirectConnection);
        connect(pList, SIGNAL(itemAdd(int)), this, SLOT(onAdd(int)), Qt::DirectConnection);
        connect(pList, SIGNAL(itemDel(int)), this, SLOT(onDel(int)), Qt::DirectConnection);
        connect(pList, SIGNAL(itemModify(int)), this, SLOT(onModify(int)), Qt::DirectConnection);
        connect(pList, SIGNAL(insertFileStatus(int,int)), this, SLOT(onStatus(int,int)), Qt::DirectConnection);
    }
    QList<QPair<QByteArray, int>> Events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Copy(m_events);
    }
    QList<int> Read() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Copy(m_read);
    }
    QList<QPair<int, int>> Status() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Copy(m_status);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
        m_read.clear();
        m_status.clear();
    }
public slots:
    void onRead(int i) { Add(m_read, i); }
    void onPre(int i) { Add(m_events, qMakePair(QByteArray("pre"), i)); }
    void onAdd(int i) { Add(m_events, qMakePair(QByteArray("add"), i)); }
    void onDel(int i) { Add(m_events, qMakePair(QByteArray("del"), i)); }
    void onModify(int i) { Add(m_events, qMakePair(QByteArray("mod"), i)); }
    void onStatus(int s, int p) { Add(m_status, qMakePair(s, p)); }

private:
    // An element-wise copy: the caller's list shares no buffer with the
    // recorder's, which the emitting thread goes on growing.
    template <class T>
    static QList<T> Copy(const QList<T>& from)
    {
        QList<T> to;
        to.reserve(from.size());
        for (const T& v : from)
            to.append(v);
        return to;
    }
    template <class T, class V>
    void Add(QList<T>& list, const V& v)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        list.append(v);
    }
    mutable std::mutex m_mutex;
    QList<QPair<QByteArray, int>> m_events;
    QList<int> m_read;
    QList<QPair<int, int>> m_status;
};

typedef QList<QPair<QByteArray, int>> Events;

QString Attr(CKvListItem5* p, int i, int key)
{
    QVariant v;
    p->GetItemAttribute(i, key, &v);
    return v.toString();
}

bool SetFileDate(const QString& strPath, const QDate& date)
{
    QFile f(strPath);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.setFileTime(QDateTime(date, QTime(12, 0), Qt::UTC), QFileDevice::FileModificationTime);
}

// The stored pixels as an item sees them: mirrored left to right when the
// item says so, then turned by its angle.
QImage AsItemSees(const QImage& stored, bool bMirror, double dAngle)
{
    return (bMirror ? stored.mirrored(true, false) : stored).transformed(QTransform().rotate(dAngle),
                                                                          Qt::SmoothTransformation);
}

bool Mirrored(CKvListItem5* p, int i)
{
    QVariant v;
    return p->GetItemAttribute(i, ITEM_ATTRI_MIRROR, &v) && v.toBool();
}

// The mean difference per channel of b against a brought to b's size; -1
// when their shapes differ by more than a pixel's rounding.
double PictureDifference(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || qAbs(double(a.width()) / a.height() - double(b.width()) / b.height()) > 0.05)
        return -1;
    return tessel::test::MeanChannelDifference(
        a.convertToFormat(QImage::Format_RGB32).scaled(b.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), b);
}

} // namespace

class TestItemList : public QObject
{
    Q_OBJECT
    CKVTool5 m_tool;
    QTemporaryDir m_dir;

    CKvListItem5* NewList()
    {
        return static_cast<CKvListItem5*>(
            m_tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKVListItem5")));
    }
    void Release(CKvListItem5*& p) { m_tool.ReleaseRZ7Class(&p); }

    // A photo edited after it was taken that kept the camera's thumbnail of
    // the picture as taken: painted over (a blue block), or cropped to a
    // square off its centre. *pStored receives the pixels; empty when the
    // file cannot be written.
    QString EditedPhoto(const QString& strName, bool bCropped, int iOrientation, QImage* pStored)
    {
        const QImage taken = GradientPicture(900, 600);
        QImage stored;
        if (bCropped) {
            stored = taken.copy(480, 100, 400, 400);
        } else {
            stored = taken;
            QPainter painter(&stored);
            painter.fillRect(QRect(180, 120, 540, 360), QColor(20, 40, 220));
        }
        *pStored = stored;
        const QString strPath = m_dir.filePath(strName);
        const QImage thumb = taken.scaled(160, 107, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return WriteBytes(strPath, MakeExifJpeg(stored, iOrientation, thumb, 95)) ? strPath : QString();
    }

    // A list of the photo with EXIF on and full-image thumbnails, its
    // reading thread not started.
    CKvListItem5* FullImageList(const QString& strPath)
    {
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        p->Initial(m_dir.path(), tessel::test::BuiltProgramFolder() + "/CKvImgRW5");
        p->SetThumbSize(120, 120);
        p->SetUseExif(true);
        p->AddFile(strPath);
        p->SetFullImageThumb(true);
        return p;
    }

    QString Photo(const QString& strName, int w, int h, int iOrientation = 0, QSize thumb = QSize())
    {
        const QString strPath = m_dir.filePath(strName);
        const QImage picture = MakePicture(w, h, Qt::darkCyan);
        QByteArray bytes;
        if (iOrientation || thumb.isValid())
            bytes = MakeExifJpeg(picture, iOrientation, thumb.isValid() ? MakePicture(thumb.width(), thumb.height(), Qt::red) : QImage());
        else
            bytes = EncodeJpeg(picture);
        return WriteBytes(strPath, bytes) ? strPath : QString();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Callers name the library "CKVListItem5"; it loads by exactly that name.
    void loadsByItsName()
    {
        CKvListItem5* p = NewList();
        QVERIFY(p);
        QCOMPARE(p->GetItemCnt(), 0);
        Release(p);
        QVERIFY(!p);
    }

    // AddFile builds the folder tree: root, folder with up-level entry and
    // file, and the sub-folder entry in the root; its result says whether
    // the reading thread could be started.
    void addFileBuildsTree()
    {
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        QVERIFY(!p->AddFile("C:/photos/a.JPG"));
        QCOMPARE(p->GetItemCnt(), 1);
        SignalLog log(p);
        QVERIFY(!p->AddFile("C:/photos/a.txt"));
        QVERIFY(log.Events().isEmpty());
        QVERIFY(p->SetListMode(2, nullptr));
        QCOMPARE(p->GetItemCnt(), 1); // root: the entry "photos"
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_PATH), QString("photos"));
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_KIND).toInt(), int(LIST_ITEM_FOLDER));
        QVERIFY(p->EnterFolder(0));
        QCOMPARE(p->GetItemCnt(), 2);
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_PATH), QString("UP_LEVEL"));
        QCOMPARE(Attr(p, 1, ITEM_ATTRI_PATH), QString("C:/photos/a.JPG"));
        // Up to the root: the root handle, which the by-item forms refuse.
        tagLIST_ITEM* pRoot = p->EnterFolder(0);
        QVERIFY(pRoot);
        QVariant v;
        QVERIFY(!p->GetItemAttribute(pRoot, ITEM_ATTRI_PATH, &v));
        QVERIFY(!p->SetItemAttribute(pRoot, ITEM_ATTRI_MARK, true));
        Release(p);

        p = NewList();
        p->SetAutoReadThumb(true);
        QVERIFY(p->AddFile("C:/photos/a.JPG"));
        QVERIFY(p->StopReadThumb());
        Release(p);
    }

    void subFoldersComeBeforeFiles()
    {
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        p->AddFile("C:/x/y/1.jpg");
        p->AddFile("C:/x/y/2.jpg");
        p->AddFile("C:/x/3.jpg");
        p->SetListMode(2, nullptr);
        QVERIFY(p->EnterFolder(0)); // x
        QCOMPARE(p->GetItemCnt(), 3);
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_PATH), QString("UP_LEVEL"));
        QCOMPARE(Attr(p, 1, ITEM_ATTRI_PATH), QString("y"));
        QCOMPARE(Attr(p, 2, ITEM_ATTRI_PATH), QString("C:/x/3.jpg"));
        QVERIFY(p->EnterFolder(1)); // y
        QCOMPARE(p->GetItemCnt(), 3);
        QCOMPARE(Attr(p, 1, ITEM_ATTRI_PATH), QString("C:/x/y/1.jpg"));
        QCOMPARE(Attr(p, 2, ITEM_ATTRI_PATH), QString("C:/x/y/2.jpg"));
        // The folder entry of C:/x in the root's list.
        tagLIST_ITEM* pEntry = p->FindFolderItem("C:/x", true);
        QVERIFY(pEntry);
        QVariant v;
        QVERIFY(p->GetItemAttribute(pEntry, ITEM_ATTRI_PATH, &v));
        QCOMPARE(v.toString(), QString("x"));
        // Deleting a file leaves no entry for it in its folder.
        QVERIFY(p->DeleteItem(1));
        QCOMPARE(p->GetItemCnt(), 2);
        QCOMPARE(Attr(p, 1, ITEM_ATTRI_PATH), QString("C:/x/y/2.jpg"));
        p->SetListMode(0, nullptr);
        QCOMPARE(p->GetItemCnt(), 2);
        Release(p);
    }

    void filesOutsideTheRootStayFlat()
    {
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        QVERIFY(p->SetRootFolder("D:/work"));
        QVERIFY(!p->SetRootFolder("E:/"));
        p->AddFile("C:/other/b.jpg");
        QCOMPARE(p->GetItemCnt(), 1);
        p->SetListMode(2, nullptr);
        QCOMPARE(p->GetItemCnt(), 0);
        Release(p);
    }

    void changeSignals()
    {
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        SignalLog log(p);
        QVERIFY(!p->ClearAll());
        QVERIFY(log.Events().isEmpty());
        p->AddFile("C:/x/a.jpg");
        p->AddFile("C:/x/b.jpg");
        p->AddFile("C:/x/c.jpg");

        log.clear();
        p->SwapItems(0, 99);
        QCOMPARE(log.Events(), Events({{"pre", -1}}));
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_PATH), QString("C:/x/a.jpg"));

        log.clear();
        p->SwapItems(0, 2);
        QCOMPARE(log.Events(), Events({{"pre", -1}, {"mod", -1}}));
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_PATH), QString("C:/x/c.jpg"));

        // A refused write still brackets itself with both signals; keys 5
        // and 256 are refused before anything is emitted.
        p->SetListMode(2, nullptr);
        log.clear();
        QVERIFY(!p->SetItemAttribute(0, ITEM_ATTRI_SELECT, true)); // the entry "x"
        QCOMPARE(log.Events(), Events({{"pre", 0}, {"mod", 0}}));
        log.clear();
        QVERIFY(!p->SetItemAttribute(0, ITEM_ATTRI_FILESIZE, 5));
        QVERIFY(!p->SetItemAttribute(0, ITEM_ATTRI_QUALITY, 5.0));
        QVERIFY(log.Events().isEmpty());
        p->SetListMode(0, nullptr);

        QVariant v(QStringLiteral("unchanged"));
        QVERIFY(p->GetItemAttribute(0, ITEM_ATTRI_RENAME, &v));
        QCOMPARE(v.toString(), QString("unchanged"));

        // Sort emits around itself even with change signals off.
        p->SetChangeNotify(false);
        log.clear();
        QVERIFY(p->Sort(1, true));
        QCOMPARE(log.Events(), Events({{"pre", -1}, {"mod", -2}}));
        p->SetChangeNotify(true);

        log.clear();
        QVERIFY(p->ClearAll());
        QCOMPARE(log.Events(), Events({{"pre", -1}, {"del", -1}}));
        QCOMPARE(p->GetItemCnt(), 0);
        Release(p);
    }

    void attributesAndUserData()
    {
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        p->AddFile("C:/x/a.jpg");
        QVERIFY(p->SetItemAttribute(0, ITEM_ATTRI_COPIES, 3));
        QVERIFY(p->SetItemAttribute(0, ITEM_ATTRI_SELECT, true));
        QVERIFY(p->SetItemAttribute(0, ITEM_ATTRI_SHOWNAME, "A"));
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_COPIES).toInt(), 3);
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_SELECT).toInt(), 1);
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_SHOWNAME), QString("A"));
        QVERIFY(p->SetItemAttribute(0, ITEM_ATTRI_RENAME, "C:/x/b.jpg"));
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_PATH), QString("C:/x/b.jpg"));
        QCOMPARE(p->GetTotalCopies(true), 3);
        QCOMPARE(p->GetTotalCopies(false), 1);
        QCOMPARE(p->GetCopiesState(), 2);

        QVariant v(QStringLiteral("untouched"));
        QVERIFY(!p->GetItemUserData(0, 33, &v)); // no user data at all
        QCOMPARE(v.toString(), QString("untouched"));
        QVERIFY(!p->SetItemUserData(0, 33, QVariant()));
        QVERIFY(p->SetItemUserData(0, 81, QString("Job1")));
        QVERIFY(!p->GetItemUserData(0, 33, &v));
        QCOMPARE(v, QVariant(int(0)));
        QVERIFY(p->GetItemUserData(0, 81, &v));
        QCOMPARE(v.toString(), QString("Job1"));

        int iData = 7;
        QVERIFY(p->SetItemData(0, &iData));
        void* pData = nullptr;
        QVERIFY(p->GetItemData(0, &pData));
        QCOMPARE(pData, static_cast<void*>(&iData));
        QVERIFY(!p->GetItemData(1, &pData));

        // Print sizes start at the end of the stored ones.
        p->SetItemPrintSize(5, 5, 1800, 1200);
        QCOMPARE(p->GetItemPrintSize(0), QSize(1800, 1200));
        QCOMPARE(p->GetItemPrintSize(5), QSize(-1, -1));
        Release(p);

        p = NewList();
        QCOMPARE(p->GetCopiesState(), 0);
        const int iDay = int(QDate(2026, 1, 1).toJulianDay());
        QVERIFY(!p->SetListMode(1, nullptr));
        QVERIFY(p->SetListMode(1, &iDay));
        QCOMPARE(p->GetCopiesState(), 2);
        Release(p);
    }

    // The date filter counts the leading items on or after the day.
    void dateFilter_data()
    {
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<int>("count");
        QTest::newRow("newest first") << QList<int>{5, 4, 3, 1} << 3;
        QTest::newRow("older first") << QList<int>{1, 5, 4} << 0;
    }
    void dateFilter()
    {
        QFETCH(QList<int>, days);
        QFETCH(int, count);
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        for (int i = 0; i < days.size(); ++i) {
            const QString f = m_dir.filePath(QString("day%1_%2.jpg").arg(QTest::currentDataTag()).arg(i));
            QVERIFY(WriteBytes(f, "x"));
            QVERIFY(SetFileDate(f, QDate(2026, 3, days[i])));
            p->AddFile(f);
        }
        const int iDay = int(QDate(2026, 3, 3).toJulianDay());
        p->SetListMode(1, &iDay);
        QCOMPARE(p->GetItemCnt(), count);
        Release(p);
    }

    // Sorting by name (case-insensitive), date and size, both directions.
    void sort_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QString>("order");
        QTest::newRow("name up") << 1 << true << "abc";
        QTest::newRow("name down") << 1 << false << "cba";
        QTest::newRow("date up") << 2 << true << "bca";
        QTest::newRow("date down") << 2 << false << "acb";
        QTest::newRow("size up") << 3 << true << "cab";
        QTest::newRow("size down") << 3 << false << "bac";
    }
    void sort()
    {
        QFETCH(int, key);
        QFETCH(bool, ascending);
        QFETCH(QString, order);
        // a: newest, 20 bytes; B: oldest, 30 bytes; c: middle, 10 bytes.
        const struct { const char* name; int day; int size; } files[] = {
            {"a", 9, 20}, {"B", 1, 30}, {"c", 5, 10}};
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        QDir().mkpath(m_dir.filePath("sort"));
        for (const auto& f : files) {
            const QString path = m_dir.filePath(QString("sort/%1.jpg").arg(f.name));
            QVERIFY(WriteBytes(path, QByteArray(f.size, 'x')));
            QVERIFY(SetFileDate(path, QDate(2026, 4, f.day)));
            p->AddFile(path);
        }
        QVERIFY(p->Sort(key, ascending));
        QString got;
        for (int i = 0; i < p->GetItemCnt(); ++i)
            got += QFileInfo(Attr(p, i, ITEM_ATTRI_PATH)).baseName().toLower();
        QCOMPARE(got, order);
        int k = 0;
        bool up = false;
        p->GetSortMode(&k, &up);
        QCOMPARE(k, key);
        QCOMPARE(up, ascending);
        p->ReverseOrder();
        std::reverse(order.begin(), order.end());
        got.clear();
        for (int i = 0; i < p->GetItemCnt(); ++i)
            got += QFileInfo(Attr(p, i, ITEM_ATTRI_PATH)).baseName().toLower();
        QCOMPARE(got, order);
        Release(p);
    }

    // Sizes are read with the thumbnail; the minimum resolution compares the
    // long and the short side.
    void goodResolution_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<bool>("good");
        QTest::newRow("landscape passes") << 3000 << 2000 << 1800 << 2400 << true;
        QTest::newRow("portrait passes") << 2000 << 3000 << 1200 << 2500 << true;
        QTest::newRow("short side too small") << 1000 << 3000 << 1200 << 2500 << false;
        QTest::newRow("not read yet") << 0 << 0 << 1200 << 2500 << true;
    }
    void goodResolution()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(bool, good);
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        if (w > 0) {
            p->AddFile(Photo(QString("res%1x%2.jpg").arg(w).arg(h), w, h));
            QVERIFY(!p->LoadItemThumb(0).isNull());
            int iW = 0, iH = 0;
            QVERIFY(p->GetItemImageSize(0, &iW, &iH, true));
            QCOMPARE(QSize(iW, iH), QSize(w, h));
        } else {
            p->AddFile("C:/never/read.jpg");
        }
        p->SetMinResolution(a, b);
        QVariant v;
        QVERIFY(p->GetItemAttribute(0, ITEM_ATTRI_GOODRES, &v));
        QCOMPARE(v.toBool(), good);
        Release(p);
    }

    void rotatedImageSize()
    {
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        p->SetThumbSize(80, 80);
        p->AddFile(Photo("rot.jpg", 3000, 2000));
        QVERIFY(!p->LoadItemThumb(0).isNull());
        QCOMPARE(p->GetItemThumb(0).size(), QSize(80, 53));
        QVERIFY(p->SetItemAttribute(0, ITEM_ATTRI_ROTATE, 90.0));
        // The cached thumbnail turns with the item.
        QCOMPARE(p->GetItemThumb(0).size(), QSize(53, 80));
        int w = 0, h = 0;
        QVERIFY(p->GetItemImageSize(0, &w, &h, false));
        QCOMPARE(QSize(w, h), QSize(2000, 3000));
        QVERIFY(p->GetItemImageSize(0, &w, &h, true));
        QCOMPARE(QSize(w, h), QSize(3000, 2000));
        Release(p);
    }

    // Embedded thumbnails: cropped to the picture, mirrored and turned by
    // the EXIF orientation, fitted; the whole file is decoded without EXIF.
    void exifThumbnail_data()
    {
        QTest::addColumn<bool>("useExif");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("thumb");
        QTest::addColumn<double>("rotate");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<bool>("replaceable");
        QTest::newRow("orientation 6") << true << 6 << QSize(60, 80) << 90.0 << false << true;
        QTest::newRow("orientation 3") << true << 3 << QSize(80, 60) << 180.0 << false << true;
        QTest::newRow("orientation 8") << true << 8 << QSize(60, 80) << 270.0 << false << true;
        QTest::newRow("orientation 1") << true << 1 << QSize(80, 60) << 0.0 << false << true;
        QTest::newRow("orientation 2") << true << 2 << QSize(80, 60) << 0.0 << true << true;
        QTest::newRow("orientation 4") << true << 4 << QSize(80, 60) << 180.0 << true << true;
        QTest::newRow("orientation 5") << true << 5 << QSize(60, 80) << 270.0 << true << true;
        QTest::newRow("orientation 7") << true << 7 << QSize(60, 80) << 90.0 << true << true;
        QTest::newRow("exif off") << false << 6 << QSize(80, 60) << 0.0 << false << false;
        QTest::newRow("exif off, orientation 5") << false << 5 << QSize(80, 60) << 0.0 << false << false;
    }
    void exifThumbnail()
    {
        QFETCH(bool, useExif);
        QFETCH(int, orientation);
        QFETCH(QSize, thumb);
        QFETCH(double, rotate);
        QFETCH(bool, mirror);
        QFETCH(bool, replaceable);
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        QVERIFY(p->Initial(m_dir.path(), tessel::test::BuiltProgramFolder() + "/CKvImgRW5"));
        p->SetThumbSize(80, 80);
        p->SetUseExif(useExif);
        // A 640 x 480 photo whose 160 x 128 thumbnail carries bars.
        p->AddFile(Photo(QString("exif%1%2.jpg").arg(orientation).arg(useExif), 640, 480, orientation, QSize(160, 128)));
        SignalLog log(p);
        const QPixmap pix = p->LoadItemThumb(0);
        QCOMPARE(pix.size(), thumb);
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_ROTATE).toDouble(), rotate);
        QCOMPARE(Mirrored(p, 0), mirror);
        QCOMPARE(log.Read(), QList<int>({0}));
        p->LoadItemThumb(0);
        QCOMPARE(log.Read(), QList<int>({0}));
        // Only an embedded thumbnail gives way to one the owner supplies.
        QPixmap other(40, 40);
        other.fill(Qt::blue);
        QVERIFY(p->SetItemThumb(0, other));
        QCOMPARE(p->GetItemThumb(0).size() == QSize(80, 80), replaceable);
        Release(p);
    }

    // A cell shows the picture turned by the item's own angle, whatever
    // the EXIF block, the embedded thumbnail, the landscape turn or an
    // angle the item had before its thumbnail was read; so does the
    // display image, made before or after the thumbnail. With EXIF on the
    // angle starts at the EXIF turn, with or without an embedded
    // thumbnail, and a mirrored orientation (2, 4, 5, 7) mirrors the
    // picture before the angle turns it, so the picture lies upright before
    // the landscape turn; with EXIF off nothing is mirrored.
    void thumbnailCarriesTheItemAngle_data()
    {
        QTest::addColumn<bool>("useExif");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<double>("before");
        for (bool useExif : {false, true})
            for (int o : {1, 3, 6, 8, 2, 4, 5, 7})
                for (bool portrait : {false, true})
                    for (bool embedded : {false, true})
                        QTest::addRow("exif %s, o%d, %s, %s", useExif ? "on" : "off", o,
                                      portrait ? "portrait" : "landscape", embedded ? "thumb" : "plain")
                            << useExif << o << portrait << embedded << 0.0;
        // The operator turned the item before its thumbnail was (re)read.
        QTest::newRow("turned before, landscape") << false << 1 << false << false << 90.0;
        QTest::newRow("turned before, portrait") << false << 1 << true << true << 180.0;
    }
    void thumbnailCarriesTheItemAngle()
    {
        QFETCH(bool, useExif);
        QFETCH(int, orientation);
        QFETCH(bool, portrait);
        QFETCH(bool, embedded);
        QFETCH(double, before);
        const QImage stored = portrait ? GradientPicture(300, 400) : GradientPicture(400, 300);
        const QString strPath = m_dir.filePath(QString("%1.jpg").arg(QTest::currentDataTag()).replace(' ', '_').remove(','));
        QVERIFY(WriteBytes(strPath, MakeExifJpeg(stored, orientation,
                                                 embedded ? stored.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                                          : QImage(), 95)));
        for (int iOrder : {0, 1, 2}) {
            const bool bDisplayFirst = iOrder == 1;
            CKvListItem5* p = NewList();
            p->SetAutoReadThumb(false);
            QVERIFY(p->Initial(m_dir.path(), tessel::test::BuiltProgramFolder() + "/CKvImgRW5"));
            p->SetThumbSize(120, 120);
            p->SetUseExif(useExif);
            p->SetAutoRotate(true, 0, 0);
            p->AddFile(strPath);
            if (before != 0.0)
                p->SetItemAttribute(0, ITEM_ATTRI_ROTATE, before);
            const QImage display = bDisplayFirst ? p->GetItemImageAsImage(0, QSize(400, 400)) : QImage();
            const QImage thumb = p->LoadItemThumb(0).toImage();
            const QImage displayAfter = iOrder == 2 ? p->GetItemImageAsImage(0, QSize(400, 400)) : QImage();
            const double dAngle = Attr(p, 0, ITEM_ATTRI_ROTATE).toDouble();
            if (before == 0.0) {
                const double dExif = useExif ? ExifTurn(orientation) : 0.0;
                const bool bUprightPortrait = portrait != (dExif == 90.0 || dExif == 270.0);
                const double dWant = dExif + (bUprightPortrait ? 90.0 : 0.0);
                QVERIFY2(std::fmod(dAngle, 360.0) == std::fmod(dWant, 360.0),
                         qPrintable(QString("item angle %1, want %2").arg(dAngle).arg(dWant)));
            }
            const bool bMirror = useExif && ExifMirror(orientation);
            const QImage want = AsItemSees(stored, bMirror, dAngle);
            const double d = PictureDifference(want, thumb);
            QVERIFY2(d >= 0 && d < 12, qPrintable(QString("%1 thumbnail %2 x %3 at angle %4: difference %5")
                                                      .arg(bDisplayFirst ? "after the display image," : "")
                                                      .arg(thumb.width()).arg(thumb.height()).arg(dAngle).arg(d)));
            if (iOrder == 2) {
                const double e = PictureDifference(want, displayAfter);
                QVERIFY2(e >= 0 && e < 12, qPrintable(QString("display image after the thumbnail %1 x %2 at angle %3: "
                                                              "difference %4")
                                                          .arg(displayAfter.width()).arg(displayAfter.height())
                                                          .arg(dAngle).arg(e)));
            }
            if (bDisplayFirst) {
                const double e = PictureDifference(want, display);
                QVERIFY2(e >= 0 && e < 12, qPrintable(QString("display image %1 x %2 at angle %3: difference %4")
                                                          .arg(display.width()).arg(display.height()).arg(dAngle).arg(e)));
            }
            // Whoever reads the item's file itself learns the mirror here.
            QCOMPARE(Mirrored(p, 0), bMirror);
            Release(p);
        }
    }

    // A file read again after it grew (a photo still arriving in the
    // watched folder) gets the angle and the thumbnail a first load of the
    // whole file gives, plus the turn the operator made since: its EXIF
    // turn is counted once. The first read saw either the whole file or
    // only its first part.
    void refreshAgreesWithTheFirstLoad_data()
    {
        QTest::addColumn<bool>("useExif");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<double>("turn");
        for (int o : {1, 3, 6, 8, 2, 4, 5, 7})
            for (bool portrait : {false, true})
                for (bool embedded : {false, true})
                    for (bool cut : {false, true})
                        QTest::addRow("o%d, %s, %s, %s", o, portrait ? "portrait" : "landscape",
                                      embedded ? "thumb" : "plain", cut ? "cut" : "whole")
                            << true << o << portrait << embedded << cut << 0.0;
        for (int o : {1, 3, 6, 8, 2, 4, 5, 7})
            QTest::addRow("o%d, turned by the operator", o) << true << o << false << true << false << 90.0;
        // A kiosk's list reads pictures as stored, a refresh too.
        for (int o : {1, 3, 6, 8, 2, 4, 5, 7})
            QTest::addRow("exif off, o%d", o) << false << o << false << true << false << 0.0;
    }
    void refreshAgreesWithTheFirstLoad()
    {
        QFETCH(bool, useExif);
        QFETCH(int, orientation);
        QFETCH(bool, portrait);
        QFETCH(bool, embedded);
        QFETCH(bool, cut);
        QFETCH(double, turn);
        const QImage stored = portrait ? GradientPicture(300, 400) : GradientPicture(400, 300);
        const QByteArray whole = MakeExifJpeg(
            stored, orientation,
            embedded ? stored.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation) : QImage(), 95);
        const QString strName = QString("refresh_%1").arg(QTest::currentDataTag()).replace(' ', '_').remove(',');
        const QString strWhole = m_dir.filePath(strName + "_whole.jpg");
        const QString strGrowing = m_dir.filePath(strName + ".jpg");
        QVERIFY(WriteBytes(strWhole, whole));
        // The first part holds the headers and some of the picture; the
        // whole file follows, or the same file with bytes after its end.
        QVERIFY(WriteBytes(strGrowing, cut ? whole.left(whole.size() * 3 / 4) : whole));
        auto newList = [&](const QString& strPath) {
            CKvListItem5* p = NewList();
            p->SetAutoReadThumb(false);
            p->Initial(m_dir.path(), tessel::test::BuiltProgramFolder() + "/CKvImgRW5");
            p->SetThumbSize(120, 120);
            p->SetUseExif(useExif);
            p->SetAutoRotate(true, 0, 0);
            p->AddFile(strPath);
            return p;
        };
        CKvListItem5* pFirst = newList(strWhole);
        const QImage firstThumb = pFirst->LoadItemThumb(0).toImage();
        const double dFirst = Attr(pFirst, 0, ITEM_ATTRI_ROTATE).toDouble();
        Release(pFirst);
        QVERIFY(!firstThumb.isNull());

        CKvListItem5* p = newList(strGrowing);
        QVERIFY(!p->LoadItemThumb(0).isNull());
        if (turn != 0.0)
            QVERIFY(p->SetItemAttribute(0, ITEM_ATTRI_ROTATE, Attr(p, 0, ITEM_ATTRI_ROTATE).toDouble() + turn));
        QVERIFY(WriteBytes(strGrowing, cut ? whole : whole + QByteArray(64, '\0')));
        QVERIFY(p->RefreshItem(0));
        const double dAngle = Attr(p, 0, ITEM_ATTRI_ROTATE).toDouble();
        const QImage thumb = p->GetItemThumb(0).toImage();
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_FILESIZE).toLongLong(), QFileInfo(strGrowing).size());
        const bool bItemMirror = Mirrored(p, 0);
        Release(p);
        const bool bMirror = useExif && ExifMirror(orientation);
        QVERIFY2(std::fmod(dAngle, 360.0) == std::fmod(dFirst + turn, 360.0),
                 qPrintable(QString("item angle %1 after the refresh, a first load gives %2, the operator turned %3")
                                .arg(dAngle).arg(dFirst).arg(turn)));
        const QImage want = firstThumb.transformed(QTransform().rotate(turn), Qt::SmoothTransformation);
        const double d = PictureDifference(want, thumb);
        QVERIFY2(d >= 0 && d < 12, qPrintable(QString("refreshed thumbnail %1 x %2 against the first load's %3 x %4 "
                                                      "turned by %5: difference %6")
                                                  .arg(thumb.width()).arg(thumb.height()).arg(want.width())
                                                  .arg(want.height()).arg(turn).arg(d)));
        const double e = PictureDifference(AsItemSees(stored, bMirror, dAngle), thumb);
        QVERIFY2(e >= 0 && e < 12, qPrintable(QString("refreshed thumbnail at angle %1: difference %2").arg(dAngle).arg(e)));
        QCOMPARE(bItemMirror, bMirror);
    }

    // The mirror of a chosen photo's read goes with its item: a copy in
    // another list (as the page print and the edit dialog's print make
    // them) shows its display image and its whole picture mirrored alike,
    // whatever that list's EXIF switch. No caller sets the mirror; a new
    // path forgets it.
    void mirrorTravelsWithTheItem()
    {
        const QImage stored = GradientPicture(400, 300);
        const QString strPath = m_dir.filePath("travel_o5.jpg");
        QVERIFY(WriteBytes(strPath, MakeExifJpeg(stored, 5, QImage(), 95)));
        const QString strOther = m_dir.filePath("travel_other.jpg");
        QVERIFY(WriteBytes(strOther, MakeExifJpeg(stored, 1, QImage(), 95)));
        auto newList = [&](bool useExif) {
            CKvListItem5* p = NewList();
            p->SetAutoReadThumb(false);
            p->Initial(m_dir.path(), tessel::test::BuiltProgramFolder() + "/CKvImgRW5");
            p->SetThumbSize(120, 120);
            p->SetUseExif(useExif);
            return p;
        };
        CKvListItem5* p = newList(true);
        p->AddFile(strPath);
        QVERIFY(!p->LoadItemThumb(0).isNull());
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_ROTATE).toDouble(), 270.0);
        const QImage want = AsItemSees(stored, true, 270.0);
        CKvListItem5* pCopy = newList(false);
        QVERIFY(pCopy->AppendItemFrom(p, 0));
        Release(p);
        const QImage display = pCopy->GetItemImageAsImage(0, QSize(400, 400));
        const double d = PictureDifference(want, display);
        QVERIFY2(d >= 0 && d < 12, qPrintable(QString("the copy's display image %1 x %2: difference %3")
                                                  .arg(display.width()).arg(display.height()).arg(d)));
        pCopy->SetFullImageThumb(true);
        const QImage whole = pCopy->LoadItemThumb(0).toImage();
        const double e = PictureDifference(want, whole);
        QVERIFY2(e >= 0 && e < 12, qPrintable(QString("the copy's whole picture %1 x %2: difference %3")
                                                  .arg(whole.width()).arg(whole.height()).arg(e)));
        pCopy->SetFullImageThumb(false);
        QVERIFY(Mirrored(pCopy, 0));
        QVERIFY(!pCopy->SetItemAttribute(0, ITEM_ATTRI_MIRROR, false));
        QVERIFY(Mirrored(pCopy, 0));
        QVERIFY(pCopy->SetItemAttribute(0, ITEM_ATTRI_PATH, strOther));
        QVERIFY(!Mirrored(pCopy, 0));
        Release(pCopy);
    }

    // Full-image thumbnails: a photo edited after it was taken keeps the
    // camera's thumbnail of the picture as it was (another picture; the
    // whole frame of a cropped photo). Read on the GUI thread that
    // thumbnail is a placeholder; the reading thread puts the photo's own
    // pixels in its place, upright as the placeholder was, with a turn
    // the operator made meanwhile on top, and tells the pool.
    void fullImageThumbnailsReplaceTheCameras_data()
    {
        QTest::addColumn<bool>("cropped");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<double>("turn");
        QTest::newRow("painted over") << false << 1 << 0.0;
        QTest::newRow("painted over, turned meanwhile") << false << 1 << 90.0;
        QTest::newRow("cropped") << true << 1 << 0.0;
        QTest::newRow("cropped, orientation 6") << true << 6 << 0.0;
        QTest::newRow("cropped, orientation 5") << true << 5 << 0.0;
    }
    void fullImageThumbnailsReplaceTheCameras()
    {
        QFETCH(bool, cropped);
        QFETCH(int, orientation);
        QFETCH(double, turn);
        QImage stored;
        const QString strPath =
            EditedPhoto(QString("edited_%1_%2_%3.jpg").arg(cropped).arg(orientation).arg(turn), cropped, orientation,
                        &stored);
        QVERIFY(!strPath.isEmpty());
        CKvListItem5* p = FullImageList(strPath);
        QVERIFY(!p->LoadItemThumb(0).isNull());
        QVERIFY(p->IsItemThumbReplaceable(0));
        const double dFirst = Attr(p, 0, ITEM_ATTRI_ROTATE).toDouble();
        if (turn != 0.0)
            QVERIFY(p->SetItemAttribute(0, ITEM_ATTRI_ROTATE, dFirst + turn));
        SignalLog log(p);
        QVERIFY(p->StartReadThumb());
        // What the thread made of it, or failed to, the checks below tell.
        (void)QTest::qWaitFor([&] { return !p->IsItemThumbReplaceable(0); }, 10000);
        const QImage thumb = p->GetItemThumbImage(0);
        const double dAngle = Attr(p, 0, ITEM_ATTRI_ROTATE).toDouble();
        const bool bMirror = Mirrored(p, 0);
        p->StopReadThumb();
        const QList<int> read = log.Read();
        const bool bReplaceable = p->IsItemThumbReplaceable(0);
        Release(p);
        const double d = PictureDifference(AsItemSees(stored, bMirror, dAngle), thumb);
        QVERIFY2(d >= 0 && d < 12, qPrintable(QString("thumbnail %1 x %2 at angle %3 against the photo's pixels: "
                                                      "difference %4")
                                                  .arg(thumb.width()).arg(thumb.height()).arg(dAngle).arg(d)));
        QVERIFY(!bReplaceable);
        QCOMPARE(std::fmod(dAngle, 360.0), std::fmod(dFirst + turn, 360.0));
        QCOMPARE(bMirror, ExifMirror(orientation));
        QCOMPARE(read, QList<int>({0}));
    }

    // A thumbnail read again on the GUI thread while the reading thread
    // idles is a placeholder again; the thread wakes and replaces it.
    void aPlaceholderMadeLaterIsReplaced()
    {
        QImage stored;
        const QString strPath = EditedPhoto("edited_later.jpg", true, 1, &stored);
        QVERIFY(!strPath.isEmpty());
        CKvListItem5* p = FullImageList(strPath);
        QVERIFY(p->StartReadThumb());
        QTRY_VERIFY_WITH_TIMEOUT(!p->GetItemThumbImage(0).isNull() && !p->IsItemThumbReplaceable(0), 10000);
        QVERIFY(p->ReleaseItemThumb(0));
        QVERIFY(!p->LoadItemThumb(0).isNull());
        QVERIFY(p->IsItemThumbReplaceable(0));
        // What the thread made of it, or failed to, the checks below tell.
        (void)QTest::qWaitFor([&] { return !p->IsItemThumbReplaceable(0); }, 10000);
        const QImage thumb = p->GetItemThumbImage(0);
        const bool bReplaceable = p->IsItemThumbReplaceable(0);
        p->StopReadThumb();
        Release(p);
        const double d = PictureDifference(stored, thumb);
        QVERIFY2(d >= 0 && d < 12, qPrintable(QString("thumbnail read again: difference %1").arg(d)));
        QVERIFY(!bReplaceable);
    }

    void autoRotateAndIndexPages()
    {
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        p->SetThumbSize(80, 80);
        p->SetAutoRotate(true, 0, 0);
        p->AddFile(Photo("portrait.jpg", 300, 400));
        p->AddFile(Photo("land1.jpg", 400, 300));
        p->AddFile(Photo("land2.jpg", 400, 300));
        QCOMPARE(p->LoadItemThumb(0).size(), QSize(80, 60));
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_ROTATE).toDouble(), 90.0);

        p->SetItemAttribute(0, ITEM_ATTRI_COPIES, 1);
        p->SetItemAttribute(2, ITEM_ATTRI_COPIES, 1);
        tagINDEX_PAGE_LAYOUT layout = {};
        layout.fColumns = 1;
        layout.fRows = 1;
        p->SetIndexLayout(&layout);
        QCOMPARE(p->BuildIndexPages(), 2);
        QCOMPARE(p->GetIndexPageStart(1), 2);
        QVERIFY(p->LoadItemThumb(1).isNull());
        QVERIFY(!p->LoadItemThumb(2).isNull());
        p->ResetIndexPages();
        QVERIFY(!p->LoadItemThumb(1).isNull());

        // -1 keeps thumbnails and drops display images, -2 drops both.
        QVERIFY(!p->GetItemImage(1, QSize(200, 200)).isNull());
        QVERIFY(p->ReleaseItemThumb(-1));
        QVERIFY(!p->GetItemThumb(1).isNull());
        QVERIFY(p->ReleaseItemThumb(-2));
        QVERIFY(p->GetItemThumb(1).isNull());
        QVERIFY(!p->ReleaseItemThumb(-3));
        Release(p);
    }

    void refreshAfterGrowth()
    {
        const QString f = Photo("grow.jpg", 200, 100);
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        p->SetThumbSize(80, 80);
        p->AddFile(f);
        p->LoadItemThumb(0);
        const qint64 llFirst = QFileInfo(f).size();
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_FILESIZE).toLongLong(), llFirst);
        // A smaller file: nothing is reloaded.
        QVERIFY(WriteBytes(f, EncodeJpeg(MakePicture(20, 40, Qt::red), 10)));
        QVERIFY(p->RefreshItem(0));
        QCOMPARE(p->GetItemThumb(0).size(), QSize(80, 40));
        // A larger one: the thumbnail is made again and the size stored.
        QVERIFY(WriteBytes(f, EncodeJpeg(MakePicture(200, 400, Qt::red), 100)));
        QVERIFY(p->RefreshItem(0));
        QCOMPARE(p->GetItemThumb(0).size(), QSize(40, 80));
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_FILESIZE).toLongLong(), QFileInfo(f).size());
        Release(p);
    }

    void jpegQuality_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("quality");
        QTest::addColumn<bool>("picture");
        // One segment with a luminance and a chrominance table of 1s.
        QByteArray ones("\xFF\xD8\xFF\xDB\x00\x84", 6);
        for (int t = 0; t < 2; ++t) {
            ones.append(char(t));
            ones.append(QByteArray(64, char(1)));
        }
        QTest::newRow("tables of ones") << ones << 99.0 << false;
        QTest::newRow("not a JPEG") << QByteArray("GIF89a") << -1.0 << false;
        QTest::newRow("ends before a marker") << QByteArray("\xFF\xD8\x00\x00", 4) << 0.0 << false;
        QTest::newRow("ends inside a segment") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10\x00", 7) << -1.0 << false;
        QTest::newRow("quality 100 encoder") << EncodeJpeg(MakePicture(32, 32, Qt::gray), 100) << 99.0 << true;
    }
    void jpegQuality()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(double, quality);
        QFETCH(bool, picture);
        const QString f = m_dir.filePath(QString("q_%1.jpg").arg(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(WriteBytes(f, bytes));
        QCOMPARE(listitem::EstimateJpegQuality(f), quality);
        if (!picture)
            return;
        // Through the list: a quality threshold switches the estimate on.
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        p->AddFile(f);
        p->LoadItemThumb(0);
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_QUALITY).toDouble(), -1.0);
        p->ReleaseItemThumb(0);
        const QSize none(0, 0);
        p->SetInsertFilter(0, 0, &none, 50);
        p->LoadItemThumb(0);
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_QUALITY).toDouble(), quality);
        Release(p);
    }

    // An unreadable file gets the blank thumbnail and no picture size; a
    // vanished one also loses its date and size.
    void unreadableFiles()
    {
        QByteArray truncated = EncodeJpeg(MakePicture(64, 48, Qt::red)).left(100);
        const QString f1 = m_dir.filePath("broken.jpg");
        QVERIFY(WriteBytes(f1, truncated));
        const QString f2 = Photo("vanishing.jpg", 64, 48);
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        p->SetThumbSize(80, 80);
        p->AddFile(f1);
        p->AddFile(f2);
        QVERIFY(QFile::remove(f2));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(p->LoadItemThumb(i).size(), QSize(80, 80));
            int w = -1, h = -1;
            p->GetItemImageSize(i, &w, &h, true);
            QCOMPARE(QSize(w, h), QSize(0, 0));
        }
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_FILESIZE).toLongLong(), qint64(100));
        QCOMPARE(Attr(p, 1, ITEM_ATTRI_FILESIZE).toLongLong(), qint64(0));
        Release(p);
    }

    // The reading thread starts where asked, wraps to the beginning, then
    // idles; a start beyond the end counts as a complete pass.
    void readingThreadOrder_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("middle") << 5 << QList<int>{5, 6, 7, 8, 9, 0, 1, 2, 3, 4};
        QTest::newRow("beyond the end") << 12 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    }
    void readingThreadOrder()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, order);
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        for (int i = 0; i < 10; ++i)
            p->AddFile(Photo(QString("order%1.jpg").arg(i), 40, 30));
        SignalLog log(p);
        p->SetReadStart(start);
        QVERIFY(p->StartReadThumb());
        QTRY_COMPARE_WITH_TIMEOUT(log.Read().size(), 10, 20000);
        QVERIFY(p->StopReadThumb());
        // StartReadThumb clears the start flags; the pass begins at start.
        QCOMPARE(log.Read(), order);
        Release(p);
    }

    // A threaded insert reports each file and its end; the text file is not
    // taken; a resume after the end does nothing.
    void threadedInsertStatus()
    {
        const QString folder = m_dir.filePath("three");
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < 3; ++i)
            QVERIFY(WriteBytes(folder + QString("/%1.jpg").arg(i), EncodeJpeg(MakePicture(20, 10, Qt::red))));
        QVERIFY(WriteBytes(folder + "/notes.txt", "text"));
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        SignalLog log(p);
        QVERIFY(p->InsertFolder(folder, LIST_TYPE_ALL, false, false, true));
        QTRY_VERIFY_WITH_TIMEOUT(log.Status().size() == 4, 10000);
        QCOMPARE(log.Status(), (QList<QPair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {2, 3}}));
        p->ResumeInsert();
        QCOMPARE(p->GetItemCnt(), 3);
        p->StopInsert();
        QCOMPARE(p->GetItemCnt(), 3);
        Release(p);
    }

    // The size filter: the recursive scan reports a skipped picture, the
    // plain listing does not.
    void insertFilter_data()
    {
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<int>("reports");
        QTest::newRow("recursive") << true << 2;
        QTest::newRow("plain") << false << 1;
    }
    void insertFilter()
    {
        QFETCH(bool, recursive);
        QFETCH(int, reports);
        const QString folder = m_dir.filePath(QString("filter%1").arg(recursive));
        QVERIFY(QDir().mkpath(folder));
        auto plain = [](int w, int h) {
            QImage image(w, h, QImage::Format_RGB32);
            image.fill(Qt::white);
            return EncodeJpeg(image, 10);
        };
        QVERIFY(WriteBytes(folder + "/small.jpg", plain(1600, 1200)));
        QVERIFY(WriteBytes(folder + "/big.jpg", plain(1200, 1800)));
        CKvListItem5* p = NewList();
        p->SetAutoReadThumb(false);
        const QSize min(1800, 1200);
        QVERIFY(p->SetInsertFilter(0, 0, &min, -1));
        int values[2], sizes[2];
        double q = 0;
        p->GetInsertFilter(values, sizes, &q);
        QCOMPARE(sizes[0], 1800);
        QCOMPARE(sizes[1], 1200);
        SignalLog log(p);
        QVERIFY(p->InsertFolder(folder, LIST_TYPE_JPG, recursive, true, true));
        QTRY_VERIFY_WITH_TIMEOUT(!log.Status().isEmpty() && log.Status().last().first == 2, 10000);
        QCOMPARE(int(log.Status().size()) - 1, reports);
        QCOMPARE(p->GetItemCnt(), 1);
        QCOMPARE(QFileInfo(Attr(p, 0, ITEM_ATTRI_PATH)).fileName(), QString("big.jpg"));
        Release(p);
    }

    // Two hundred pictures (EXIF thumbnails with turns, one truncated file,
    // one scene file) inserted on the insertion thread while the reading
    // thread runs: every thumbnail arrives with the right size and date.
    void insertAndReadTwoHundred()
    {
        const QString folder = m_dir.filePath("two_hundred");
        QVERIFY(QDir().mkpath(folder + "/sub"));
        const int orientations[] = {0, 1, 3, 6, 8};
        QHash<QString, QSize> sizes;
        QHash<QString, QDate> dates;
        for (int i = 0; i < 200; ++i) {
            const QString name = QString("%1/%2IMG_%3.jpg").arg(folder, i % 10 == 0 ? "sub/" : "").arg(i, 3, 10, QChar('0'));
            const int w = 48 + (i % 7) * 4, h = 32 + (i % 5) * 4;
            const int o = orientations[i % 5];
            QByteArray bytes;
            if (i == 13) {
                bytes = EncodeJpeg(MakePicture(w, h, Qt::red)).left(120);
            } else if (i % 2) {
                bytes = MakeExifJpeg(MakePicture(w, h, Qt::blue), o, MakePicture(w / 2, h / 2, Qt::green));
                sizes.insert(name, QSize(w, h));
            } else {
                bytes = EncodeJpeg(MakePicture(w, h, Qt::darkGreen));
                sizes.insert(name, QSize(w, h));
            }
            QVERIFY(WriteBytes(name, bytes));
            const QDate d = QDate(2025, 1 + i % 12, 1 + i % 28);
            QVERIFY(SetFileDate(name, d));
            dates.insert(name, d);
        }
        // A scene file with a stored thumbnail.
        {
            CKvMonScene5* pScene = static_cast<CKvMonScene5*>(
                m_tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + "/CKvMonScene5"));
            QVERIFY(pScene);
            // Small pictures and a small stored thumbnail: the toolkit paints
            // and scales larger ones on threads of its own, whose
            // synchronisation the thread sanitizer cannot follow.
            QCOMPARE(pScene->InitialMont(300, 0, 64, 48, 0, 0), 1);
            QImage photo = MakePicture(64, 48, Qt::yellow);
            QVERIFY(pScene->CreateImageFromQImage(nullptr, &photo, 4, 0, 0, 0, 0x3F, QString(), 0) >= 0);
            QCOMPARE(pScene->SaveFile(folder + "/page.kvs", true, 0, true, false, 40), 1);
            m_tool.ReleaseRZ7Class(&pScene);
        }

        CKvListItem5* p = NewList();
        QVERIFY(p->Initial(m_dir.path(), tessel::test::BuiltProgramFolder() + "/CKvImgRW5"));
        p->SetThumbSize(80, 80);
        SignalLog log(p);
        QVERIFY(p->StartReadThumb());
        QVERIFY(p->InsertFolder(folder, LIST_TYPE_ALL, true, false, true));
        QTRY_VERIFY_WITH_TIMEOUT(!log.Status().isEmpty() && log.Status().last().first == 2, 60000);
        QCOMPARE(p->GetItemCnt(), 201);
        QVERIFY(p->StartReadThumb());
        QTRY_VERIFY_WITH_TIMEOUT([&] { const QList<int> r = log.Read(); return QSet<int>(r.begin(), r.end()).size(); }() == 201, 60000);
        for (int i = 0; i < p->GetItemCnt(); ++i) {
            const QString path = Attr(p, i, ITEM_ATTRI_PATH);
            QVERIFY2(!p->GetItemThumb(i).isNull(), qPrintable(path));
            int w = 0, h = 0;
            p->GetItemImageSize(i, &w, &h, true);
            if (path.endsWith(".kvs")) {
                QVERIFY(w > 0 && h > 0);
                continue;
            }
            QCOMPARE(QSize(w, h), sizes.value(path, QSize(0, 0)));
        }
        // Dates are the files' last-write days: newest first, the date
        // filter counts the pictures from 1 July on (and the new scene file).
        QVERIFY(p->Sort(2, false));
        QVERIFY(p->StopReadThumb());
        const QDate from(2025, 7, 1);
        int iExpected = 1;
        for (const QDate& d : dates)
            iExpected += d >= from ? 1 : 0;
        const int iDay = int(from.toJulianDay());
        p->SetListMode(1, &iDay);
        QCOMPARE(p->GetItemCnt(), iExpected);
        Release(p);
    }
};

QTEST_MAIN(TestItemList)
#include "tst_itemlist.moc"
