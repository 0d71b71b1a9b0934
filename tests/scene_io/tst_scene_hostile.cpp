// Crafted scene files: stored numbers outside what the scene can draw,
// nested scenes that point back into the records being read or nest too
// deep, and pages too large to render. Each file is made by the scene's own
// writer and then patched where a crafted file would differ.

#include "CKvBmpDoc5.h"
#include "CKvMonScene5.h"
#include "KvFileFormat.h"
#include "SceneIoFixtures.h"
#include "TestSupport.h"

#include <QBitmap>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

CKvBmpDoc5* NewBmp(int iW, int iH)
{
    CKvBmpDoc5* p = Create<CKvBmpDoc5>("CKvBmpDoc5");
    p->SetWorkingFolder(Folder());
    QImage image(iW, iH, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    p->CreateFromImage(&image);
    return p;
}

int AddBmp(CKvMonScene5* p, double dX, double dY, double dW, double dH)
{
    CKvBmpDoc5* pDoc = NewBmp(12, 8);
    const int iRet = p->AddLayerDoc(dX, dY, dW, dH, 0, 7, pDoc, 8, 0, QString(), 0);
    Release(pDoc);
    return iRet;
}

int LayerCount(CKvMonScene5* p)
{
    int n = 0;
    tagKV_LAYER_INFO* pList = nullptr;
    p->GetLayersInfo(0, &pList);
    for (tagKV_LAYER_INFO* i = pList; i; i = i->pNextKV_LAYER_INFO)
        ++n;
    if (pList)
        p->ReleaseLayersInfo(pList);
    return n;
}

// The tag tables of the record at iRecord in a little-endian file.
struct Record
{
    QByteArray* pBytes;
    qint64 iRecord;

    uint16_t U16(qint64 i) const
    {
        uint16_t v;
        std::memcpy(&v, pBytes->constData() + i, 2);
        return v;
    }
    int Tag1Count() const { return U16(iRecord + 6); }
    int Tag2Count() const { return U16(iRecord + 8); }
    qint64 Tag1Entry(uint16_t sID) const
    {
        for (int i = 0; i < Tag1Count(); ++i)
            if (U16(iRecord + 10 + 8 * i) == sID)
                return iRecord + 10 + 8 * i;
        return -1;
    }
    qint64 Tag2Entry(uint16_t sID) const
    {
        for (int i = 0; i < Tag2Count(); ++i)
            if (U16(iRecord + 10 + 8 * (Tag1Count() + i)) == sID)
                return iRecord + 10 + 8 * (Tag1Count() + i);
        return -1;
    }
    int32_t Tag1(uint16_t sID) const
    {
        int32_t v = 0;
        std::memcpy(&v, pBytes->constData() + Tag1Entry(sID) + 4, 4);
        return v;
    }
    void SetTag1(uint16_t sID, int32_t v) { std::memcpy(pBytes->data() + Tag1Entry(sID) + 4, &v, 4); }
    void SetTag2(uint16_t sID, float f) { std::memcpy(pBytes->data() + Tag2Entry(sID) + 4, &f, 4); }
    void SetFloatAt(qint64 iPos, float f) { std::memcpy(pBytes->data() + iPos, &f, 4); }
    // The record of top-level layer i (0 is the top of the stack).
    Record Layer(int i) const
    {
        uint32_t lPos = 0;
        std::memcpy(&lPos, pBytes->constData() + Tag1(15) + 4 * i, 4);
        return Record{pBytes, qint64(lPos)};
    }
};

} // namespace

class TestSceneHostile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    tessel::test::MessageRecorderScope* m_pRecorder = nullptr;

    QString Path(const QString& strName) const { return m_dir.filePath(strName); }

    QByteArray Saved(CKvMonScene5* p, const QString& strName)
    {
        if (p->SaveFile(Path(strName), false, 0, true, true, 0) != 1)
            return QByteArray();
        QFile f(Path(strName));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Write(const QByteArray& bytes, const QString& strName)
    {
        QFile f(Path(strName));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        f.write(bytes);
        return f.fileName();
    }

    // A page of 6 x 4 inches at 300 dpi with one photo layer, one reference
    // line and one condition.
    QByteArray PhotoPage()
    {
        CKvMonScene5* p = NewScene(6, 4, 1);
        AddBmp(p, 900, 600, 600, 400);
        p->AddReferenceLine(0, 1, 1.5f);
        p->AddReferenceCondition(1, 1, 0, 1, 300.0f, 100.0f);
        const QByteArray bytes = Saved(p, "page.kvs");
        Release(p);
        return bytes;
    }

    // A page whose one sub-scene shows a nested page with a photo.
    QByteArray NestedPage(int iSubScenes = 1)
    {
        CKvMonScene5* p = NewScene(300, 200);
        for (int i = 0; i < iSubScenes; ++i) {
            CKvMonScene5* pSub = NewScene(100, 100);
            AddBmp(pSub, 50, 50, 100, 100);
            p->AddSubScene(10 + 120 * i, 10, 100, 100, pSub, 8, false);
            Release(pSub);
        }
        const QByteArray bytes = Saved(p, "nested.kvs");
        Release(p);
        return bytes;
    }

    // Loads into a scene that already holds one layer. A scene record that
    // fails leaves it as it was (iLayers 1); a layer record that fails is
    // missing from the loaded scene, whose own record was applied.
    void ExpectRejected(const QByteArray& bytes, const QString& strMessage, int iLayers, uint32_t lLoadFlag = 0)
    {
        CKvMonScene5* q = NewScene(100, 100);
        QVERIFY(q);
        QCOMPARE(AddBmp(q, 50, 50, 20, 20), 1);
        m_pRecorder->clear();
        QCOMPARE(q->LoadFile(Write(bytes, "crafted.kvs"), lLoadFlag), -1);
        QVERIFY2(m_pRecorder->texts().contains(strMessage), qPrintable(m_pRecorder->texts().join(" | ")));
        QCOMPARE(LayerCount(q), iLayers);
        Release(q);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pRecorder = new tessel::test::MessageRecorderScope;
    }
    void cleanupTestCase() { delete m_pRecorder; }
    void init() { m_pRecorder->clear(); }

    void writersOwnFilesLoad()
    {
        for (const QByteArray& bytes : {PhotoPage(), NestedPage(2)}) {
            CKvMonScene5* q = NewScene(0, 0);
            QCOMPARE(q->LoadFile(Write(bytes, "own.kvs"), 1), 1);
            QVERIFY(!q->GetMonImage().isNull());
            Release(q);
        }
        QCOMPARE(m_pRecorder->count(), 0);
    }

    // The montage header, reference lines and conditions.
    void sceneNumbers_data()
    {
        QTest::addColumn<int>("iTag");   // TAG2 id, or -1 line position, -2 condition maximum
        QTest::addColumn<float>("fValue");
        QTest::addColumn<int>("iTag2"); // a second TAG2 given the same value, or 0
        QTest::newRow("resolution NaN") << 5 << kNaN << 0;
        QTest::newRow("resolution infinite") << 5 << kInf << 0;
        QTest::newRow("resolution huge") << 5 << 1.0e9f << 0;
        QTest::newRow("width infinite") << 6 << kInf << 0;
        QTest::newRow("width beyond a page side") << 6 << 200.0f << 0;           // 60000 px
        QTest::newRow("page beyond its pixels") << 6 << 99.0f << 7; // 29700 x 29700 px
        QTest::newRow("white border NaN") << 8 << kNaN << 0;
        QTest::newRow("line position infinite") << -1 << kInf << 0;
        QTest::newRow("line position far off") << -1 << 1.0e6f << 0;
        QTest::newRow("condition limit NaN") << -2 << kNaN << 0;
        QTest::newRow("condition limit huge") << -2 << 3.0e38f << 0;
    }
    void sceneNumbers()
    {
        QFETCH(int, iTag);
        QFETCH(float, fValue);
        QByteArray bytes = PhotoPage();
        Record scene{&bytes, 0};
        if (iTag > 0)
            scene.SetTag2(uint16_t(iTag), fValue);
        else
            scene.SetFloatAt(scene.Tag1(iTag == -1 ? 27 : 33), fValue);
        QFETCH(int, iTag2);
        if (iTag2 > 0)
            scene.SetTag2(uint16_t(iTag2), fValue);
        ExpectRejected(bytes, KvFileMessages::MonScene().strFormat, 1);
    }

    // A layer item's place and size; with load flag 1 its larger side is
    // the image's pixel limit.
    void layerNumbers_data()
    {
        QTest::addColumn<int>("iTag");
        QTest::addColumn<float>("fValue");
        QTest::addColumn<uint>("lLoadFlag");
        QTest::newRow("width NaN") << 6 << kNaN << 0u;
        QTest::newRow("width infinite, flag 1") << 6 << kInf << 1u;
        QTest::newRow("height beyond a side") << 7 << 1.0e9f << 1u;
        QTest::newRow("centre NaN") << 4 << kNaN << 0u;
        QTest::newRow("centre far off") << 5 << 1.0e12f << 0u;
        QTest::newRow("angle infinite") << 8 << kInf << 0u;
    }
    void layerNumbers()
    {
        QFETCH(int, iTag);
        QFETCH(float, fValue);
        QFETCH(uint, lLoadFlag);
        QByteArray bytes = PhotoPage();
        Record scene{&bytes, 0};
        scene.Layer(0).SetTag2(uint16_t(iTag), fValue);
        ExpectRejected(bytes, KvFileMessages::MonItem().strFormat, 0, lLoadFlag);
    }

    void negativeLayerWithLoadFlag()
    {
        QByteArray bytes = PhotoPage();
        Record item = Record{&bytes, 0}.Layer(0);
        item.SetTag2(6, -600.0f);
        item.SetTag2(7, -400.0f);
        ExpectRejected(bytes, KvFileMessages::MonItem().strFormat, 0, 1);
    }

    // A sub-scene item's size and its mask's scale.
    void subSceneNumbers_data()
    {
        QTest::addColumn<int>("iTag");
        QTest::addColumn<float>("fValue");
        QTest::newRow("width infinite") << 5 << kInf;
        QTest::newRow("height beyond a side") << 6 << 40000.0f;
        QTest::newRow("left NaN") << 3 << kNaN;
        QTest::newRow("mask scale huge") << 9 << 1.0e7f;
        QTest::newRow("mask scale NaN") << 10 << kNaN;
        QTest::newRow("mask scale negative") << 9 << -2.0f;
    }
    void subSceneNumbers()
    {
        QFETCH(int, iTag);
        QFETCH(float, fValue);
        CKvMonScene5* p = NewScene(300, 200);
        CKvMonScene5* pSub = NewScene(100, 100);
        AddBmp(pSub, 50, 50, 100, 100);
        QCOMPARE(p->AddSubScene(10, 10, 100, 100, pSub, 8, false), 1);
        Release(pSub);
        QBitmap mask(8, 8);
        mask.fill(Qt::color1);
        QCOMPARE(p->SetSubSceneMask(0, mask, 2.0f, 2.0f), 1);
        QByteArray bytes = Saved(p, "masked.kvs");
        Release(p);
        Record{&bytes, 0}.Layer(0).SetTag2(uint16_t(iTag), fValue);
        ExpectRejected(bytes, KvFileMessages::MonWidget().strFormat, 0);
    }

    // A nested-scene position that points back at a record being read: the
    // file's own scene, or the sub-scene item itself.
    void nestedSceneInsideRecordBeingRead_data()
    {
        QTest::addColumn<bool>("boOwnItem");
        QTest::newRow("the enclosing scene") << false;
        QTest::newRow("the item's own record") << true;
    }
    void nestedSceneInsideRecordBeingRead()
    {
        QFETCH(bool, boOwnItem);
        QByteArray bytes = NestedPage();
        Record item = Record{&bytes, 0}.Layer(0);
        item.SetTag1(2, boOwnItem ? int32_t(item.iRecord + 4) : 0);
        ExpectRejected(bytes, KvFileMessages::MonWidget().strFormat, 0);
    }

    // Two sub-scene items that claim the same nested record: it is read once.
    void nestedSceneReadOnce()
    {
        QByteArray bytes = NestedPage(2);
        Record scene{&bytes, 0};
        scene.Layer(1).SetTag1(2, scene.Layer(0).Tag1(2));
        ExpectRejected(bytes, KvFileMessages::MonWidget().strFormat, 1);
    }

    void nestingDepth_data()
    {
        QTest::addColumn<int>("iLevels");
        QTest::addColumn<int>("iResult");
        QTest::newRow("8 levels") << 8 << 1;
        QTest::newRow("9 levels") << 9 << -1;
    }
    void nestingDepth()
    {
        QFETCH(int, iLevels);
        QFETCH(int, iResult);
        CKvMonScene5* pInner = NewScene(50, 50);
        AddBmp(pInner, 25, 25, 50, 50);
        for (int i = 0; i < iLevels; ++i) {
            CKvMonScene5* pOuter = NewScene(60 + i, 60 + i);
            QCOMPARE(pOuter->AddSubScene(5, 5, 50, 50, pInner, 8, false), 1);
            Release(pInner);
            pInner = pOuter;
        }
        const QByteArray bytes = Saved(pInner, "deep.kvs");
        Release(pInner);
        CKvMonScene5* q = NewScene(0, 0);
        QCOMPARE(q->LoadFile(Write(bytes, "deep.kvs"), 0), iResult);
        Release(q);
    }

    // Pages too large to render give no picture, whatever set them.
    void pagesBeyondRendering_data()
    {
        QTest::addColumn<double>("dWidth");
        QTest::addColumn<double>("dHeight");
        QTest::newRow("a side of 40000 px") << 40000.0 << 10.0;
        QTest::newRow("2^28 pixels and more") << 20000.0 << 20000.0;
        QTest::newRow("infinite") << double(kInf) << 100.0;
    }
    void pagesBeyondRendering()
    {
        QFETCH(double, dWidth);
        QFETCH(double, dHeight);
        CKvMonScene5* p = NewScene(dWidth, dHeight);
        QVERIFY(p->GetMonImage().isNull());
        Release(p);
    }

    // Condition limits become whole pixels: beyond the integer range they
    // stay at its end (the check reports them as larger than the page); not
    // a number gives no condition.
    void conditionLimits()
    {
        CKvMonScene5* p = NewScene(600, 800);
        p->AddReferenceCondition(1, 1, 0, 1, 3.0e38f, 10.0f);
        p->AddReferenceCondition(2, 1, 0, 1, kNaN, 10.0f);
        unsigned char bCond = 0;
        int32_t lMin = 0, lMax = 0;
        QCOMPARE(p->GetReferenceCondition(1, &bCond, &lMin, &lMax), 1);
        QCOMPARE(lMax, std::numeric_limits<int32_t>::max());
        QCOMPARE(lMin, 10);
        QCOMPARE(p->GetReferenceCondition(2, &bCond, &lMin, &lMax), -2);
        Release(p);
    }
};

QTEST_MAIN(TestSceneHostile)
#include "tst_scene_hostile.moc"
