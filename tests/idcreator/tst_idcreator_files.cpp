// The ID layout creator's conditions, groups, saving and opening, with the
// real scene, view and auto-fit plug-ins. Files are read back with the real
// scene. Every box is answered by the prompt-layer script, which records
// its text.

#include "CKVIDCtr5.h"
#include "CKvMonScene5.h"
#include "CKvMonView5.h"
#include "CKVFaceDetect5.h"
#include "CKVIDAutoFit5.h"
#include "CreateDlg.h"
#include "IdLayoutBuilder.h"
#include "IdLayoutRules.h"
#include "KVTool5.h"
#include "PromptLayer.h"
#include "TestSupport.h"
#include "TesselPlaces.h"
#include "ui_CreateDlg.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

class CreateDlgProbe
{
public:
    explicit CreateDlgProbe(CreateDlg* pDlg) : d(pDlg) {}
    Ui_CreateDlg& ui() { return *d->m_pUi; }
#define PROBE(name) \
    decltype(auto) name() { return (d->name); }
    PROBE(m_strID1Condition)
    PROBE(m_strID2Condition)
    PROBE(m_boConditionApplied)
    PROBE(m_cGroup)
    PROBE(m_cLastID1Group)
    PROBE(m_iGroupCount)
    PROBE(m_iID2GroupSize)
    PROBE(m_iAcceptTimer)
    PROBE(m_pMonScene)
    PROBE(m_iLayoutType)
    PROBE(m_iLayoutPercent)
    PROBE(m_boInitOK)
    PROBE(m_strMsgSaveFailed)
#undef PROBE
    bool Save()
    {
        QMetaObject::invokeMethod(d, "on_SaveBttn_clicked");
        return d->m_iAcceptTimer != 0;
    }
    CreateDlg* d;
};

namespace {

class Boxes
{
public:
    Boxes() : m_scope([this](QDialog* p) { Handle(p); }) {}
    QStringList texts;
    QStringList answers;

private:
    void Handle(QDialog* p)
    {
        auto* box = qobject_cast<QMessageBox*>(p);
        if (!box)
            return;
        texts << box->text();
        const QString a = answers.isEmpty() ? QString() : answers.takeFirst();
        QAbstractButton* b = a == "No" ? box->button(QMessageBox::No) : nullptr;
        if (!b)
            b = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton())
                                     : box->button(QMessageBox::Ok);
        if (b)
            b->click();
    }
    tessel::ScopedPromptScript m_scope;
};

tagN480_IDCreator NewRecord(const QString& strFolder)
{
    tagN480_IDCreator r{};
    r.bLanguage = 1;
    r.bPrinterType = 1;
    r.bPaperSize = 1;
    r.strFolder = strFolder;
    return r;
}

// A scene file read back with the real scene.
class ReadBack
{
public:
    explicit ReadBack(const QString& strFile)
    {
        m_pScene = static_cast<CKvMonScene5*>(m_tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKvMonScene5.dll"));
        m_iLoad = m_pScene ? m_pScene->LoadFile(strFile, 0) : -9;
    }
    ~ReadBack() { m_tool.ReleaseRZ7Class(&m_pScene); }
    bool ok() const { return m_iLoad == 1; }
    CKvMonScene5* scene() { return m_pScene; }
    QSizeF MainSize()
    {
        double w = 0, h = 0;
        unsigned char a = 0, b = 0;
        m_pScene->GetMontWidthHeight(&w, &h, &a, &b);
        return QSizeF(w, h);
    }
    // Sub-scene layers, bottom up: rectangle in pixels and nested scene number.
    QList<QPair<QRectF, int>> Layers()
    {
        QList<QPair<QRectF, int>> out;
        tagKV_LAYER_INFO* pInfo = nullptr;
        if (m_pScene->GetLayersInfo(0, &pInfo) < 0)
            return out;
        for (tagKV_LAYER_INFO* p = pInfo; p; p = p->pNextKV_LAYER_INFO) {
            if (p->bDocType != KV_DOC_SUBSCENE)
                continue;
            double cx = 0, cy = 0, w = 0, h = 0;
            float a = 0;
            m_pScene->GetLayerPosInfo(p->pLayer, &cx, &cy, &w, &h, &a);
            CKvMonScene5* pSub = nullptr;
            short sIndex = -1;
            m_pScene->GetSubScene(p->pLayer, &pSub, &sIndex);
            out.prepend({QRectF(cx - w / 2, cy - h / 2, w, h), sIndex});
        }
        m_pScene->ReleaseLayersInfo(pInfo);
        return out;
    }
    CKvMonScene5* Nested(int i)
    {
        CKvMonScene5* p = nullptr;
        m_pScene->GetSubScene(i, &p);
        return p;
    }
    QStringList Conditions(int i)
    {
        QStringList out;
        CKvMonScene5* p = Nested(i);
        for (unsigned char c = 0; p && c < p->GetReferenceConditionNo(); ++c) {
            unsigned char t = 0, k = 0, u = 0, pr = 0;
            float mx = 0, mn = 0;
            p->GetReferenceConditionInfo(c, &t, &k, &u, &pr, &mx, &mn);
            out << QString("%1/%2/%3/%4/%5").arg(t).arg(k).arg(u).arg(mx).arg(mn);
        }
        return out;
    }

private:
    CKVTool5 m_tool;
    CKvMonScene5* m_pScene = nullptr;
    int m_iLoad = 0;
};

void Type(CreateDlg* d, const QStringList& steps)
{
    for (const QString& s : steps) {
        const QString strName = s.section('=', 0, 0), strValue = s.section('=', 1);
        if (auto* slider = d->findChild<QSlider*>(strName))
            slider->setValue(strValue.toInt());
        else if (auto* combo = d->findChild<QComboBox*>(strName))
            combo->setCurrentIndex(strValue.toInt());
        else if (auto* box = d->findChild<QCheckBox*>(strName))
            box->click();
        else if (auto* edit = d->findChild<QLineEdit*>(strName))
            edit->setText(strValue);
        else if (auto* button = d->findChild<QAbstractButton*>(strName))
            button->click();
        else
            QFAIL(qPrintable("no widget " + strName));
    }
}

QByteArray FileBytes(const QString& strFile)
{
    QFile f(strFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestIdCreatorFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveNames_data();
    void saveNames();
    void saveAgainNumbersTheName();
    void saveReadsBack();
    void saveWithoutAFolderGoesToTheProgramFolder();
    void saveRefusals();
    void failedWritesKeepEverything();
    void placesPhotosAsThePreview_data();
    void placesPhotosAsThePreview();
    void conditionsInTheFile();
    void defaultSheet();

    void conditionFields_data();
    void conditionFields();
    void conditionFocusChecks();
    void ratioKind();
    void applyAndGroups();
    void verdicts();
    void scriptedVerdicts_data();
    void scriptedVerdicts();
    void conditionsReachTheScene_data();
    void conditionsReachTheScene();

    void passportLimitsInPixels();
    void withoutTheAutoFitLibrary();
    void passportFitsRealFaces_data();
    void passportFitsRealFaces();
    void openSaved();
    void openInInchesAndSplits();
    void openSplitOutsideItsRange_data();
    void openSplitOutsideItsRange();
    void openUnreadable();
    void openManyGroups();
    void openElevenGroups();
    void openTwoSizes();
    void saveOpenSaveKeepsTheFile();

private:
    std::unique_ptr<CreateDlg> Make(const tagN480_IDCreator& r)
    {
        m_record = r;
        return std::make_unique<CreateDlg>(&m_record, nullptr);
    }
    tagN480_IDCreator m_record;
    std::unique_ptr<Boxes> m_boxes;
    std::unique_ptr<tessel::test::MessageRecorderScope> m_messages;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIdCreatorFiles::init()
{
    m_messages = std::make_unique<tessel::test::MessageRecorderScope>();
    m_boxes = std::make_unique<Boxes>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestIdCreatorFiles::cleanup()
{
    m_boxes.reset();
    m_messages.reset();
    m_dir.reset();
}

void TestIdCreatorFiles::saveNames_data()
{
    QTest::addColumn<QStringList>("record"); // field=value
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("noSecondGroup"); // the recount left the second size without a group
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sizeMM");
    QTest::addColumn<QString>("sizeInch");
    QTest::addColumn<QString>("groups");
    QTest::newRow("35x45 in one group of 6")
        << QStringList{} << QStringList{"ID1Width=35", "ID1Height=45", "LayoutSlider=70"} << false << "35x45_1x6.kvs"
        << "35x45" << "1.38x1.77" << "1x6";
    QTest::newRow("white border")
        << QStringList{} << QStringList{"ID1Width=35", "ID1Height=45", "LayoutSlider=75", "ID1WhiteBorder=1"} << false
        << "35x45_1x6(W).kvs" << "35x45" << "1.38x1.77" << "1x6";
    QTest::newRow("second size preset")
        << QStringList{"strID1Width=35", "strID1Height=45", "strID2Width=25", "strID2Height=30"}
        << QStringList{"IDInterval=6", "ID2ComboBox=1"} << false << "35x45_1x4+25x30_2x2.kvs" << "35x45+25x30"
        << "1.38x1.77+0.98x1.18" << "1x4+2x2";
    // A second size with a size and photos but no group takes no part in
    // the name, the texts or the file (and is never divided by).
    QTest::newRow("second size with photos but no group")
        << QStringList{"strID1Width=35", "strID1Height=45", "strID2Width=25", "strID2Height=30"}
        << QStringList{"IDInterval=6", "ID2ComboBox=1"} << true << "35x45_1x4.kvs" << "35x45" << "1.38x1.77" << "1x4";
    QTest::newRow("inches") << QStringList{} << QStringList{"UnitComboBox=1", "ID1Width=2", "ID1Height=2", "ID1ComboBox=1"}
                            << false << "2x2Inch_2x3.kvs" << "50.8x50.8" << "2x2" << "2x3";
    QTest::newRow("groups of 2") << QStringList{} << QStringList{"ID1Width=35", "ID1Height=45", "ID1ComboBox=2"}
                                 << false << "35x45_4x2.kvs" << "35x45" << "1.38x1.77" << "4x2";
}

void TestIdCreatorFiles::saveNames()
{
    QFETCH(QStringList, record);
    QFETCH(QStringList, steps);
    QFETCH(bool, noSecondGroup);
    tagN480_IDCreator r = NewRecord(m_dir->path());
    for (const QString& s : record) {
        const QString f = s.section('=', 0, 0), v = s.section('=', 1);
        if (f == "strID1Width") r.strID1Width = v;
        if (f == "strID1Height") r.strID1Height = v;
        if (f == "strID2Width") r.strID2Width = v;
        if (f == "strID2Height") r.strID2Height = v;
    }
    const bool boPreset = !record.isEmpty();
    const QString strPresetWidth = r.strID1Width;
    auto d = Make(r);
    CreateDlgProbe p(d.get());
    Type(d.get(), steps);
    QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join('|')));
    if (noSecondGroup) {
        // The second size keeps its photos; only the groups of the first
        // are counted.
        QCOMPARE(p.m_iGroupCount(), 3);
        QCOMPARE(p.m_cLastID1Group(), 'A');
        p.m_iGroupCount() = 1;
    }
    QVERIFY(p.Save());
    QVERIFY(m_boxes->texts.isEmpty());
    QTEST(m_record.strFileName, "file");
    QTEST(m_record.strSizeMM, "sizeMM");
    QTEST(m_record.strSizeInch, "sizeInch");
    QTEST(m_record.strGroupLayout, "groups");
    QVERIFY(QFile::exists(m_dir->path() + "/" + m_record.strFileName));
    QVERIFY(!QFile::exists(m_dir->path() + "/" + m_record.strFileName + ".saving"));
    if (noSecondGroup) {
        ReadBack f(m_dir->path() + "/" + m_record.strFileName);
        QVERIFY(f.ok());
        QCOMPARE(f.Layers().size(), 4);
        QCOMPARE(f.scene()->GetSubSceneNo(), 1);
    }
    if (boPreset) {
        QCOMPARE(m_record.strID1Width, strPresetWidth); // presets are not written back
        QCOMPARE(m_record.bUnit, 0);
    } else {
        QCOMPARE(m_record.strID1Width, p.ui().ID1Width->text());
        QCOMPARE(int(m_record.bUnit), p.ui().UnitComboBox->currentIndex());
    }
    // One save per dialog: Save is off until it closes, and it closes accepted.
    QVERIFY(!p.ui().SaveBttn->isEnabled());
    QTRY_COMPARE(d->result(), int(QDialog::Accepted));
}

void TestIdCreatorFiles::saveAgainNumbersTheName()
{
    for (const char* expected : {"35x45_1x8.kvs", "35x45_1x8_2.kvs", "35x45_1x8_3.kvs"}) {
        auto d = Make(NewRecord(m_dir->path()));
        CreateDlgProbe p(d.get());
        Type(d.get(), {"ID1Width=35", "ID1Height=45", "IDInterval=2"});
        QVERIFY(p.Save());
        QCOMPARE(m_record.strFileName, QString(expected));
        // A second press writes nothing more.
        QMetaObject::invokeMethod(d.get(), "on_SaveBttn_clicked");
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 3);
}

void TestIdCreatorFiles::saveReadsBack()
{
    auto d = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p(d.get());
    // Six photos, three groups of two; the slider at 60.
    Type(d.get(), {"ID1Width=35", "ID1Height=45", "LayoutSlider=70", "ID1ComboBox=2"});
    QCOMPARE(p.ui().ID1ComboBox->currentText(), QString("3 x 2"));
    QVERIFY(p.Save());
    ReadBack f(m_dir->path() + "/35x45_3x2.kvs");
    QVERIFY(f.ok());
    QCOMPARE(f.MainSize(), QSizeF(1844, 1240));
    unsigned char b = 0;
    f.scene()->GetPrinterType(&b);
    QCOMPARE(b, 1);
    f.scene()->GetPaperSize(&b);
    QCOMPARE(b, 1);
    unsigned char t = 9, u = 9;
    float pos = 0;
    QCOMPARE(f.scene()->GetReferenceLineInfo(0, &t, &u, &pos), 1);
    QCOMPARE(int(t), 2);
    QCOMPARE(int(u), 0);
    QCOMPARE(pos, 70.0f);
    const auto layers = f.Layers();
    QCOMPARE(layers.size(), 6);
    QList<int> groups;
    for (const auto& l : layers) {
        QCOMPARE(qRound(l.first.width() * 100), 41339);
        QCOMPARE(qRound(l.first.height() * 100), 53150);
        groups << l.second;
    }
    QCOMPARE(groups, QList<int>({0, 0, 1, 1, 2, 2}));
    // The first photo at (left + margin) x 300 / 254, as the dialog placed it.
    const int iLeft = idlayout::CentreStart(3, 1066, 0, 350, 0, 350, 0);
    const int iTop = idlayout::CentreStart(2, 1016, 0, 450, 0, 450, 0);
    QVERIFY(qAbs(layers[0].first.left() - (iLeft + 18) * 300.0 / 254.0) < 0.01);
    QVERIFY(qAbs(layers[0].first.top() - (iTop + 16) * 300.0 / 254.0) < 0.01);
    for (int i = 0; i < 3; ++i) {
        unsigned char id = 0;
        f.Nested(i)->GetSceneID(&id);
        QCOMPARE(int(id), 1);
    }
}

void TestIdCreatorFiles::saveWithoutAFolderGoesToTheProgramFolder()
{
    auto d = Make(NewRecord(QString()));
    CreateDlgProbe p(d.get());
    Type(d.get(), {"ID1Width=37.7", "ID1Height=45", "IDInterval=2"});
    QVERIFY(p.Save());
    const QString strFile = tessel::ProgramFolder() + "/" + m_record.strFileName;
    QVERIFY(QFile::exists(strFile));
    QFile::remove(strFile);
}

void TestIdCreatorFiles::saveRefusals()
{
    // Under 10 mm: the box, no file.
    auto d = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p(d.get());
    Type(d.get(), {"ID1Width=9.9", "ID1Height=45"});
    QVERIFY(!p.Save());
    QCOMPARE(m_boxes->texts, QStringList{"Please insert the complete information of the Width and Height!"});
    QVERIFY(QDir(m_dir->path()).isEmpty());
    // A condition shown but not applied: the question; No writes nothing.
    m_boxes->texts.clear();
    Type(d.get(), {"ID1Width=35", "AbsoluteComboBox=1", "AbsoluteMax=5", "AbsoluteMin=3"});
    m_boxes->answers = {"No"};
    QVERIFY(!p.Save());
    QCOMPARE(m_boxes->texts,
             QStringList{"Some biometric line parameters can not apply successful! Save change?"});
    QVERIFY(QDir(m_dir->path()).isEmpty());
    // Yes saves the stored (empty) conditions.
    QVERIFY(p.Save());
    ReadBack f(m_dir->path() + "/" + m_record.strFileName);
    QVERIFY(f.ok());
    QVERIFY(f.Conditions(0).isEmpty());
}

void TestIdCreatorFiles::failedWritesKeepEverything()
{
    // A folder that cannot hold the file: below a regular file.
    QFile plain(m_dir->path() + "/plain");
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    tagN480_IDCreator r = NewRecord(m_dir->path() + "/plain/sub");
    auto d = Make(r);
    CreateDlgProbe p(d.get());
    Type(d.get(), {"ID1Width=35", "ID1Height=45"});
    QVERIFY(!p.Save());
    QCOMPARE(m_boxes->texts, QStringList{"The ID layout file could not be saved!\nThe folder " + m_dir->path() +
                                         "/plain/sub cannot be there: " + m_dir->path() + "/plain is a file."});
    QCOMPARE(p.m_iAcceptTimer(), 0);
    QVERIFY(p.ui().SaveBttn->isEnabled());
    QVERIFY(m_record.strFileName.isEmpty());
    QVERIFY(m_record.strSizeMM.isEmpty());
    QCOMPARE(p.ui().ID1Width->text(), QString("35"));
    // Open mode 1 with a write that fails (a folder where the temporary file
    // goes): the edited file stays as it was, byte for byte.
    auto d1 = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p1(d1.get());
    Type(d1.get(), {"ID1Width=35", "ID1Height=45"});
    QVERIFY(p1.Save());
    const QString strFile = m_dir->path() + "/35x45_1x8.kvs";
    const QByteArray before = FileBytes(strFile);
    QVERIFY(!before.isEmpty());
    QVERIFY(QDir().mkpath(idlayout::TemporaryLayoutFile(strFile) + "/blocked"));
    tagN480_IDCreator edit = NewRecord(m_dir->path());
    edit.bOpenMode = 1;
    edit.strIDFile = strFile;
    auto d2 = Make(edit);
    CreateDlgProbe p2(d2.get());
    QVERIFY(p2.m_boInitOK());
    p2.ui().IDInterval->setText("2");
    m_boxes->texts.clear();
    QVERIFY(!p2.Save());
    QCOMPARE(m_boxes->texts, QStringList{"The ID layout file could not be saved!\nA folder stands where the file "
                                         "is written: " + idlayout::TemporaryLayoutFile(strFile) + "."});
    QCOMPARE(FileBytes(strFile), before);
}

void TestIdCreatorFiles::placesPhotosAsThePreview_data()
{
    QTest::addColumn<int>("layoutType");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("photos");
    // Layout type 1 with four photos in a row: one row in the top area.
    QTest::newRow("type 1, one row on top") << 1 << 0 << QStringList{"ID1Width=35", "ID1Height=45", "verticalSlider=50"}
                                            << 4;
    // 250 x 250 with interval 5: all twenty on the paper, in row order.
    QTest::newRow("held block") << 0 << 0 << QStringList{"ID1Width=25", "ID1Height=25", "IDInterval=0.5", "ID1ComboBox=2"}
                                << 20;
    QTest::newRow("portrait") << 0 << 1 << QStringList{"ID1Width=35", "ID1Height=45", "IDInterval=2"} << 6;
}

void TestIdCreatorFiles::placesPhotosAsThePreview()
{
    QFETCH(int, layoutType);
    QFETCH(int, orientation);
    QFETCH(QStringList, steps);
    tagN480_IDCreator r = NewRecord(m_dir->path());
    r.bLayoutType = static_cast<unsigned char>(layoutType);
    r.bOrientation = static_cast<unsigned char>(orientation);
    auto d = Make(r);
    CreateDlgProbe p(d.get());
    Type(d.get(), steps);
    QVERIFY(p.Save());
    ReadBack f(m_dir->path() + "/" + m_record.strFileName);
    QVERIFY(f.ok());
    const QSizeF page = f.MainSize();
    QCOMPARE(page, orientation == 1 ? QSizeF(1240, 1844) : QSizeF(1844, 1240));
    const auto layers = f.Layers();
    QTEST(int(layers.size()), "photos");
    const QRectF pageRect(QPointF(0, 0), page);
    for (const auto& l : layers)
        QVERIFY2(pageRect.contains(l.first), qPrintable(QString("%1,%2").arg(l.first.left()).arg(l.first.top())));
    if (layoutType == 1)
        for (const auto& l : layers) {
            QCOMPARE(l.first.top(), layers[0].first.top());
            QVERIFY(l.first.bottom() <= (508 + 16) * 300.0 / 254.0);
        }
}

void TestIdCreatorFiles::conditionsInTheFile()
{
    // Through the layout builder's description: kinds and units as written.
    idlayout::LayoutDescription d;
    QVERIFY(idlayout::DescribePaper(1, 1, false, false, 0, &d));
    d.strWorkingFolder = tessel::ProgramFolder();
    d.iID1AreaWidth = d.iPaperWidth;
    d.strInterval = "0";
    idlayout::LayoutPhotoSize& s = d.size[0];
    s.iWidth = 350;
    s.iHeight = 450;
    s.strWidth = "35";
    s.strHeight = "45";
    s.strBorder = "0";
    s.iColumns = 4;
    s.iRows = 1;
    s.iCount = 4;
    s.iGroupSize = 1;
    s.iLeft = idlayout::CentreStart(4, 1524, 0, 350, 0, 350, 0);
    s.iTop = idlayout::CentreStart(1, 1016, 0, 450, 0, 450, 0);
    s.conditions = {{"3", "12.5", "10", "0", "0", "0", "0", "0", "0"},
                    {"6", "60", "40", "0", "0", "0", "0", "0", "0"},
                    {"0", "0", "0", "0", "0", "0", "0", "0", "0"},
                    {"0", "0", "0", "1", "5", "3", "1", "30", "20"}};
    for (int iUnit : {0, 1}) {
        d.iUnit = iUnit;
        if (iUnit == 1) {
            s.strWidth = "1.38";
            s.strHeight = "1.77";
        }
        const QString strFile = m_dir->path() + QString("/conditions%1.kvs").arg(iUnit);
        QCOMPARE(idlayout::WriteLayoutFile(d, strFile), idlayout::BuildResult::Written);
        ReadBack f(strFile);
        QVERIFY(f.ok());
        if (iUnit == 0) {
            QCOMPARE(f.Conditions(0), QStringList{"0/3/2/1.25/1"});
            QCOMPARE(f.Conditions(3), QStringList({"1/1/2/0.5/0.3", "2/1/2/3/2"}));
        } else {
            QCOMPARE(f.Conditions(0), QStringList{"0/3/1/12.5/10"});
        }
        QCOMPARE(f.Conditions(1), QStringList{"0/6/2/60/40"});
        QVERIFY(f.Conditions(2).isEmpty());
    }
}

void TestIdCreatorFiles::defaultSheet()
{
    ReadBack f(tessel::ProgramFolder() + "/Template/ID/P4x6/US/35x53mm/35x53_1x4.kvs");
    QVERIFY(f.ok());
    QCOMPARE(f.MainSize(), QSizeF(1844, 1240));
    const auto layers = f.Layers();
    QCOMPARE(layers.size(), 4);
    for (const auto& l : layers) {
        QCOMPARE(qRound(l.first.width() * 100), 41339);
        QCOMPARE(qRound(l.first.height() * 100), 62598);
        QCOMPARE(l.second, 0);
    }
    QCOMPARE(f.scene()->GetSubSceneNo(), 1);
    QVERIFY(f.Conditions(0).isEmpty());
}

void TestIdCreatorFiles::conditionFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("relativeKind");
    QTest::addColumn<QString>("height"); // of the photo
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("shown");
    const QString h = "45";
    QTest::newRow("12.55 falls back to 0") << "AbsoluteMax" << 0 << h << QStringList{"1", "12", "12.", "12.5", "12.55"} << "0";
    QTest::newRow("absolute above the height") << "AbsoluteMax" << 0 << h << QStringList{"46"} << "0";
    QTest::newRow("absolute at the height") << "AbsoluteMax" << 0 << h << QStringList{"45"} << "45";
    QTest::newRow("ratio 100") << "RelativeMax" << 6 << h << QStringList{"100"} << "100";
    QTest::newRow("ratio 101") << "RelativeMax" << 6 << h << QStringList{"101"} << "0";
    QTest::newRow("ratio 50.5 max") << "RelativeMax" << 6 << h << QStringList{"50.5"} << "0";
    QTest::newRow("ratio 50.5 min") << "RelativeMin" << 6 << h << QStringList{"50.5"} << "0";
    QTest::newRow("ratio 05") << "RelativeMin" << 6 << h << QStringList{"05"} << "0";
    QTest::newRow("ratio 0") << "RelativeMin" << 6 << h << QStringList{"5", "0"} << "0";
    QTest::newRow("relative 35.9 at 35.5") << "RelativeMax" << 1 << "35.5" << QStringList{"35.9"} << "35.9";
    QTest::newRow("relative 36 at 35.5") << "RelativeMax" << 1 << "35.5" << QStringList{"36"} << "0";
    QTest::newRow("relative with height 0") << "RelativeMin" << 1 << "0" << QStringList{"0.9"} << "0.9";
    QTest::newRow("relative 1 with height 0") << "RelativeMin" << 1 << "0" << QStringList{"1"} << "0";
    QTest::newRow("absolute with height 0") << "AbsoluteMin" << 0 << "0" << QStringList{"0.1"} << "0";
    QTest::newRow("face width refused empties") << "FaceWidthMax" << 0 << h << QStringList{"40"} << "";
}

void TestIdCreatorFiles::conditionFields()
{
    QFETCH(QString, field);
    QFETCH(int, relativeKind);
    QFETCH(QString, height);
    QFETCH(QStringList, typed);
    auto d = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p(d.get());
    Type(d.get(), {"ID1Width=35", "ID1Height=" + height});
    p.ui().AbsoluteComboBox->setCurrentIndex(1);
    p.ui().RelativeComboBox->setCurrentIndex(relativeKind == 0 ? 1 : relativeKind);
    p.ui().FaceWidthCheckBox->click();
    QLineEdit* e = d->findChild<QLineEdit*>(field);
    p.m_boConditionApplied() = true;
    for (const QString& t : typed)
        e->setText(t);
    QTEST(e->text(), "shown");
    QVERIFY(!p.m_boConditionApplied());
    QVERIFY(m_boxes->texts.isEmpty());
}

void TestIdCreatorFiles::conditionFocusChecks()
{
    auto d = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p(d.get());
    Type(d.get(), {"ID1Width=35", "ID1Height=45", "AbsoluteComboBox=1"});
    Ui_CreateDlg& ui = p.ui();
    ui.AbsoluteMax->setText("15");
    QMetaObject::invokeMethod(d.get(), "on_AbsoluteMax_lostFocus");
    ui.AbsoluteMin->setText("20");
    QMetaObject::invokeMethod(d.get(), "on_AbsoluteMin_lostFocus");
    QCOMPARE(ui.AbsoluteMin->text(), QString("0")); // back to its own last text
    QCOMPARE(ui.AbsoluteMax->text(), QString("15")); // the partner stays
    ui.AbsoluteMin->setText("10");
    QMetaObject::invokeMethod(d.get(), "on_AbsoluteMin_lostFocus");
    QCOMPARE(ui.AbsoluteMin->text(), QString("10"));
    // Now a refused edit returns to the accepted 10.
    ui.AbsoluteMin->setText("10.55");
    QCOMPARE(ui.AbsoluteMin->text(), QString("10"));
    // An empty maximum counts as 0.
    ui.AbsoluteMax->setText("");
    ui.AbsoluteMin->setText("15");
    QMetaObject::invokeMethod(d.get(), "on_AbsoluteMin_lostFocus");
    QCOMPARE(ui.AbsoluteMin->text(), QString("10"));
    // The relative row compares whole numbers: 12.5 against 12 is consistent.
    ui.RelativeComboBox->setCurrentIndex(1);
    ui.RelativeMax->setText("12");
    ui.RelativeMin->setText("12.5");
    QMetaObject::invokeMethod(d.get(), "on_RelativeMin_lostFocus");
    QCOMPARE(ui.RelativeMin->text(), QString("12.5"));
}

void TestIdCreatorFiles::ratioKind()
{
    auto d = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p(d.get());
    Ui_CreateDlg& ui = p.ui();
    Type(d.get(), {"ID1Width=35", "ID1Height=45"});
    const QStringList six = {"None", "Head(with hair) to the top edge", "Head(without hair) to the top edge",
                             "Eyeball to the top edge", "Eyeball to the bottom edge", "Chin to the bottom edge"};
    auto items = [&ui] {
        QStringList s;
        for (int i = 0; i < ui.AbsoluteComboBox->count(); ++i)
            s << ui.AbsoluteComboBox->itemText(i);
        return s;
    };
    d->show();
    ui.AbsoluteComboBox->setCurrentIndex(3);
    ui.AbsoluteMax->setText("20");
    ui.RelativeComboBox->setCurrentIndex(6);
    QCOMPARE(items(), six.mid(0, 2));
    QCOMPARE(ui.AbsoluteComboBox->currentIndex(), 0);
    QCOMPARE(ui.AbsoluteMax->text(), QString("0"));
    QVERIFY(!ui.AbsoluteMax->isEnabled());
    QVERIFY(!ui.FaceWidthCheckBox->isEnabled());
    QVERIFY(ui.label_percent->isVisible() && ui.label_percent2->isVisible() && !ui.label_to->isVisible());
    ui.RelativeComboBox->setCurrentIndex(0);
    QCOMPARE(items(), six);
    QVERIFY(ui.FaceWidthCheckBox->isEnabled());
    QVERIFY(!ui.RelativeMax->isEnabled());
    QVERIFY(!ui.label_percent->isVisible() && ui.label_to->isVisible());
    // With the hair line to the top edge the kind and its values stay.
    ui.AbsoluteComboBox->setCurrentIndex(1);
    ui.AbsoluteMax->setText("5");
    ui.RelativeComboBox->setCurrentIndex(6);
    QCOMPARE(items(), six.mid(0, 2));
    QCOMPARE(ui.AbsoluteComboBox->currentIndex(), 1);
    QCOMPARE(ui.AbsoluteMax->text(), QString("5"));
}

void TestIdCreatorFiles::applyAndGroups()
{
    auto d = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p(d.get());
    Ui_CreateDlg& ui = p.ui();
    // Three groups of ID size 1 (6 photos as 3 x 2).
    Type(d.get(), {"ID1Width=35", "ID1Height=45", "LayoutSlider=70", "ID1ComboBox=2"});
    QCOMPARE(p.m_iGroupCount(), 3);
    // Both values "0" are refused; "0.0" and "0" pass to the scene.
    Type(d.get(), {"AbsoluteComboBox=5", "ApplyBttn"});
    QCOMPARE(m_boxes->texts, QStringList{"The condition values cannot be both 0!"});
    QVERIFY(!p.m_boConditionApplied());
    QCOMPARE(p.m_strID1Condition()[0][3], QString("0"));
    m_boxes->texts.clear();
    // Stepping away from it is refused until it is applied or "None".
    Type(d.get(), {"RightSelectGroupBttn"});
    QCOMPARE(m_boxes->texts, QStringList{"Please check biometric line parameters again!"});
    QCOMPARE(ui.SelectGroup->text(), QString("A"));
    m_boxes->texts.clear();
    Type(d.get(), {"AbsoluteComboBox=1", "AbsoluteMax=5", "AbsoluteMin=3", "ApplyBttn"});
    QVERIFY(m_boxes->texts.isEmpty());
    QVERIFY(p.m_boConditionApplied());
    QCOMPARE(p.m_strID1Condition()[0][3], QString("1"));
    QCOMPARE(p.m_strID1Condition()[0][4], QString("5"));
    // B gets its own row; back at A the stored row shows again.
    Type(d.get(), {"RightSelectGroupBttn"});
    QCOMPARE(ui.SelectGroup->text(), QString("B"));
    QCOMPARE(ui.AbsoluteComboBox->currentIndex(), 0);
    Type(d.get(), {"RelativeComboBox=6", "RelativeMax=60", "RelativeMin=40", "ApplyBttn", "RightSelectGroupBttn"});
    QCOMPARE(ui.SelectGroup->text(), QString("C"));
    QCOMPARE(p.m_strID1Condition()[1][0], QString("6"));
    // At the last group and at the first the buttons change nothing.
    p.m_boConditionApplied() = false;
    Type(d.get(), {"RightSelectGroupBttn"});
    QCOMPARE(p.m_cGroup(), 'C');
    QVERIFY(p.m_boConditionApplied());
    Type(d.get(), {"LeftSelectGroupBttn", "LeftSelectGroupBttn"});
    QCOMPARE(ui.SelectGroup->text(), QString("A"));
    QCOMPARE(ui.AbsoluteComboBox->currentIndex(), 1);
    QCOMPARE(ui.AbsoluteMax->text(), QString("5"));
    Type(d.get(), {"LeftSelectGroupBttn"});
    QCOMPARE(p.m_cGroup(), 'A');
    QVERIFY(m_boxes->texts.isEmpty());
    // Showing and stepping never erased what was stored.
    QCOMPARE(p.m_strID1Condition()[1][1], QString("60"));
    // A last ID 1 group 'B': 'C' shows row 0 of the second size.
    auto d2 = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p2(d2.get());
    Type(d2.get(), {"ID1Width=35", "ID1Height=45", "LayoutSlider=50", "ID1ComboBox=1", "ID2Width=30",
                    "ID2Height=40", "IDInterval=1"});
    Type(d2.get(), {"ID1ComboBox=1"});
    QCOMPARE(p2.m_cLastID1Group(), 'B');
    QVERIFY(p2.m_iGroupCount() >= 3);
    p2.m_strID1Condition()[1][3] = "1";
    p2.m_strID1Condition()[1][4] = "4";
    p2.m_strID1Condition()[1][5] = "2";
    p2.m_strID2Condition()[0][3] = "2";
    p2.m_strID2Condition()[0][4] = "6";
    p2.m_strID2Condition()[0][5] = "1";
    Type(d2.get(), {"RightSelectGroupBttn", "RightSelectGroupBttn"});
    QCOMPARE(p2.ui().SelectGroup->text(), QString("C"));
    QCOMPARE(p2.ui().AbsoluteComboBox->currentIndex(), 2);
    QCOMPARE(p2.ui().AbsoluteMax->text(), QString("6"));
    Type(d2.get(), {"LeftSelectGroupBttn"});
    QCOMPARE(p2.ui().AbsoluteComboBox->currentIndex(), 1);
    QCOMPARE(p2.ui().AbsoluteMax->text(), QString("4"));
    QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join('|')));
}

void TestIdCreatorFiles::verdicts()
{
    auto d = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p(d.get());
    Ui_CreateDlg& ui = p.ui();
    Type(d.get(), {"ID1Width=35", "ID1Height=45"});
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    // A minimum above its maximum, applied before leaving the field: 7.
    Type(d.get(), {"RelativeComboBox=1", "RelativeMax=30", "RelativeMin=34", "ApplyBttn"});
    QCOMPARE(m_boxes->texts, QStringList{"Parameter error: the min value is larger than the max value."});
    QCOMPARE(p.m_strID1Condition()[0][1], QString("0"));
    QCOMPARE(p.m_strID1Condition()[0][2], QString("0"));
    QCOMPARE(ui.RelativeMax->text(), QString("30"));
    QVERIFY(ui.RelativeMax->hasFocus());
    QCOMPARE(ui.RelativeMax->selectedText(), QString("30"));
    QVERIFY(!p.m_boConditionApplied());
    // The passport-like set passes.
    m_boxes->texts.clear();
    Type(d.get(), {"RelativeMin=32", "RelativeMax=36", "AbsoluteComboBox=1", "AbsoluteMax=5", "AbsoluteMin=3",
                   "ApplyBttn"});
    QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join('|')));
    QVERIFY(p.m_boConditionApplied());
    QCOMPARE(p.m_pMonScene()->GetReferenceConditionNo(), 2);
    // Absolute and relative maxima larger than the photo together: 8.
    Type(d.get(), {"AbsoluteMax=15", "ApplyBttn"});
    QCOMPARE(m_boxes->texts,
             QStringList{"Parameter error: the sum of relative value and absolute value is larger than scale."});
}

void TestIdCreatorFiles::scriptedVerdicts_data()
{
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("message");
    const char* const messages[] = {
        "Data Incomplete: the value of Condition",
        "Data out of range: the value of Condition",
        "Error initial value",
        "The ratio of face area needs to between 0 and 100",
        "Parameter error: the difference of absolute value is larger than relative value.",
        "Parameter error: the min value is larger than the max value.",
        "Parameter error: the sum of relative value and absolute value is larger than scale.",
        "Over Scale: the relative value is larger than absolute value",
        "Scale error: the width of face."};
    for (int v = 2; v <= 10; ++v)
        QTest::newRow(qPrintable(QString("verdict %1").arg(v))) << v << QString(messages[v - 2]);
    QTest::newRow("verdict 0") << 0 << QString();
    QTest::newRow("verdict 11") << 11 << QString();
}

// The scene's verdicts through a stand-in scene: 2 to 10 show their
// message; every verdict but 1 drops the relative condition Apply stored,
// marks the group not applied and puts the focus on RelativeMax.
void TestIdCreatorFiles::scriptedVerdicts()
{
    QFETCH(int, verdict);
    QFETCH(QString, message);
    const QString strFolder = QStringLiteral(TESSEL_VERDICT_SCENE_DIR);
    QFile::link(tessel::test::BuiltProgramFolder() + "/CKvMonView5.so", strFolder + "/CKvMonView5.so");
    tagN480_IDCreator r = NewRecord(m_dir->path());
    r.strWorkingFolder = strFolder;
    auto d = Make(r);
    CreateDlgProbe p(d.get());
    QVERIFY(p.m_boInitOK());
    Type(d.get(), {"ID1Width=35", "ID1Height=45"});
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    qputenv("TESSEL_TEST_SCENE_VERDICT", QByteArray::number(verdict));
    Type(d.get(), {"RelativeComboBox=1", "RelativeMax=36", "RelativeMin=32", "ApplyBttn"});
    qunsetenv("TESSEL_TEST_SCENE_VERDICT");
    QCOMPARE(m_boxes->texts, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(p.m_strID1Condition()[0][0], QString("1"));
    QCOMPARE(p.m_strID1Condition()[0][1], QString("0"));
    QCOMPARE(p.m_strID1Condition()[0][2], QString("0"));
    QCOMPARE(p.ui().RelativeMax->text(), QString("36"));
    QVERIFY(p.ui().RelativeMax->hasFocus());
    QCOMPARE(p.ui().RelativeMax->selectedText(), QString("36"));
    QVERIFY(!p.m_boConditionApplied());
}

void TestIdCreatorFiles::conditionsReachTheScene_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("condition");
    QTest::newRow("millimetres") << 0 << QStringList{"ID1Width=35", "ID1Height=45", "AbsoluteComboBox=1", "AbsoluteMax=35", "AbsoluteMin=30"}
                                 << "1/1/2/3.5/3";
    QTest::newRow("inches") << 1 << QStringList{"ID1Width=1.5", "ID1Height=2", "AbsoluteComboBox=1", "AbsoluteMax=1.4", "AbsoluteMin=1.2"}
                            << "1/1/1/1.4/1.2";
    QTest::newRow("ratio") << 1 << QStringList{"ID1Width=1.5", "ID1Height=2", "RelativeComboBox=6", "RelativeMax=70", "RelativeMin=60"}
                           << "0/6/2/70/60";
}

void TestIdCreatorFiles::conditionsReachTheScene()
{
    QFETCH(int, unit);
    QFETCH(QStringList, steps);
    auto d = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p(d.get());
    p.ui().UnitComboBox->setCurrentIndex(unit);
    Type(d.get(), steps);
    Type(d.get(), {"ApplyBttn"});
    CKvMonScene5* s = p.m_pMonScene();
    QCOMPARE(int(s->GetReferenceConditionNo()), 1);
    unsigned char t = 0, k = 0, u = 0, pr = 0;
    float mx = 0, mn = 0;
    s->GetReferenceConditionInfo(0, &t, &k, &u, &pr, &mx, &mn);
    QTEST(QString("%1/%2/%3/%4/%5").arg(t).arg(k).arg(u).arg(mx).arg(mn), "condition");
}

// Three condition sets on a 35 x 45 mm photo, saved, and their limits as
// the station's ID path reads them: pixels of the 413.39 x 531.50 window.
void TestIdCreatorFiles::passportLimitsInPixels()
{
    auto d = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p(d.get());
    Type(d.get(), {"ID1Width=35", "ID1Height=45", "LayoutSlider=70", "ID1ComboBox=2", "RelativeComboBox=1",
                   "RelativeMax=36", "RelativeMin=32", "AbsoluteComboBox=1", "AbsoluteMax=5", "AbsoluteMin=3",
                   "ApplyBttn", "RightSelectGroupBttn", "RelativeComboBox=3", "RelativeMax=12.5", "RelativeMin=10",
                   "ApplyBttn", "RightSelectGroupBttn", "RelativeComboBox=6", "RelativeMax=60", "RelativeMin=40",
                   "ApplyBttn"});
    QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join('|')));
    QVERIFY(p.Save());
    ReadBack f(m_dir->path() + "/" + m_record.strFileName);
    QVERIFY(f.ok());
    auto limits = [&f](int iScene, unsigned char bType) {
        unsigned char bCondition = 0;
        int32_t lMin = -1, lMax = -1;
        if (f.Nested(iScene)->GetReferenceCondition(bType, &bCondition, &lMin, &lMax) != 1)
            return QString("none");
        return QString("%1:%2-%3").arg(bCondition).arg(lMin).arg(lMax);
    };
    QCOMPARE(limits(0, 0), QString("1:377-425"));
    QCOMPARE(limits(0, 1), QString("1:35-59"));
    QCOMPARE(limits(1, 0), QString("3:118-147"));
    QCOMPARE(limits(1, 1), QString("none"));
    QCOMPARE(limits(2, 0), QString("6:40-60"));
    double w = 0, h = 0;
    unsigned char bw = 0, bh = 0;
    f.Nested(0)->GetMontWidthHeight(&w, &h, &bw, &bh);
    QCOMPARE(QString("%1 %2 %3").arg(w).arg(h).arg(bw), QString("3.5 4.5 2"));
}

// A program folder without the auto-fit library: the checks cannot run;
// showing, stepping and saving keep every stored row as it was typed.
void TestIdCreatorFiles::withoutTheAutoFitLibrary()
{
    const QString strBuilt = tessel::test::BuiltProgramFolder();
    tessel::test::TemporaryPlaces places(true);
    for (const char* name : {"CKvMonScene5", "CKvMonView5", "CKvBmpDoc5", "CKvTextDoc5", "CKVBarcode5", "CKvImgRW5"})
        QVERIFY(QFile::link(strBuilt + "/" + name + ".so",
                            places.programFolder() + "/" + name + ".so"));
    auto d = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p(d.get());
    QVERIFY2(p.m_boInitOK(), qPrintable(m_messages->texts().join("|")));
    Type(d.get(), {"ID1Width=35", "ID1Height=45", "LayoutSlider=70", "ID1ComboBox=2", "AbsoluteComboBox=1",
                   "AbsoluteMax=5", "AbsoluteMin=3", "RelativeComboBox=1", "RelativeMax=36", "RelativeMin=32",
                   "ApplyBttn"});
    QVERIFY(m_messages->count() >= 1);
    QCOMPARE(m_messages->messages().first().strTitle, QString("Error"));
    QVERIFY(m_boxes->texts.isEmpty());
    QVERIFY(!p.m_boConditionApplied());
    const QStringList typed = {"1", "36", "32", "1", "5", "3", "0", "0", "0"};
    auto row0 = [&p] {
        QStringList r;
        for (int t = 0; t < 9; ++t)
            r << p.m_strID1Condition()[0][t];
        return r;
    };
    QCOMPARE(row0(), typed);
    Type(d.get(), {"RelativeComboBox=0", "AbsoluteComboBox=0", "RightSelectGroupBttn", "LeftSelectGroupBttn"});
    QCOMPARE(p.ui().SelectGroup->text(), QString("A"));
    QCOMPARE(p.ui().RelativeMax->text(), QString("36"));
    QCOMPARE(row0(), typed);
    QVERIFY(p.Save()); // the question is answered Yes
    ReadBack f(m_dir->path() + "/" + m_record.strFileName);
    QVERIFY(f.ok());
    QStringList conditions = f.Conditions(0);
    conditions.sort();
    QCOMPARE(conditions, QStringList({"0/1/2/3.6/3.2", "1/1/2/0.5/0.3"}));
}

// Three condition sets typed into the dialog, applied and saved; the file's
// limits handed to the ID auto-fit with a real portrait and four variants
// of it. The fit's own face, through the photo layer's placement read back
// from the saved, reloaded sheet, meets the fit's targets to one pixel; the
// face detector, run again on the rendered sheet's window, finds it within
// its own repeatability.
namespace {
enum class FaceMeasure { HeadHeight, CrownToEye, AreaRatio };
double Measure(FaceMeasure m, const tagKV_FaceCoord& f, double dScale, double W, double H)
{
    switch (m) {
    case FaceMeasure::HeadHeight: return dScale * f.Face.fHeight;
    case FaceMeasure::CrownToEye: return dScale * (f.LeftEye.y - f.Face.fTop);
    default: return 100.0 * dScale * dScale * 1.35 * f.lFaceArea / (W * H);
    }
}
} // namespace

void TestIdCreatorFiles::passportFitsRealFaces_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("measure");
    QTest::addColumn<double>("printedTolerance"); // share of the target
    QTest::newRow("passport") << QStringList{"RelativeComboBox=1", "RelativeMax=36", "RelativeMin=32",
                                             "AbsoluteComboBox=1", "AbsoluteMax=5", "AbsoluteMin=3"}
                              << int(FaceMeasure::HeadHeight) << 0.2;
    QTest::newRow("crown to eye") << QStringList{"RelativeComboBox=3", "RelativeMax=12.5", "RelativeMin=10"}
                                  << int(FaceMeasure::CrownToEye) << 0.2;
    QTest::newRow("area ratio") << QStringList{"RelativeComboBox=6", "RelativeMax=60", "RelativeMin=40"}
                                << int(FaceMeasure::AreaRatio) << 0.3;
}

void TestIdCreatorFiles::passportFitsRealFaces()
{
    QFETCH(QStringList, steps);
    QFETCH(int, measure);
    QFETCH(double, printedTolerance);
    const FaceMeasure kind = FaceMeasure(measure);
    const QString strPortrait = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";
    QVERIFY2(QFileInfo::exists(strPortrait), "the portrait of python-matplotlib-data is missing");
    auto d = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p(d.get());
    Type(d.get(), QStringList{"ID1Width=35", "ID1Height=45"} + steps + QStringList{"ApplyBttn"});
    QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join('|')));
    QVERIFY(p.Save());
    const QString strSheet = m_dir->path() + "/" + m_record.strFileName;
    ReadBack f(strSheet);
    QVERIFY(f.ok());
    tagKV_Condition conditions[3] = {};
    for (unsigned char t = 0; t < 3; ++t)
        f.Nested(0)->GetReferenceCondition(t, &conditions[t].bCond, &conditions[t].lMin, &conditions[t].lMax);
    const double W = 35.0 / 25.4 * 300.0, H = 45.0 / 25.4 * 300.0; // 413.39 x 531.50
    const double dPxPerMm = 300.0 / 25.4;
    // The fit's targets: 1.01 x the middle of the limits (the ratio in
    // percent of the window).
    const double dMiddle = kind == FaceMeasure::AreaRatio ? (conditions[0].lMin + conditions[0].lMax) / 2.0
                                                          : double((conditions[0].lMin + conditions[0].lMax) / 2);
    const double dTarget = 1.01 * dMiddle;
    const double dUnit = kind == FaceMeasure::AreaRatio ? 1.0 : dPxPerMm; // logged in % or mm

    const QImage portrait(strPortrait);
    QCOMPARE(portrait.size(), QSize(512, 600));
    QImage canvas(portrait.width() * 3 / 2, portrait.height() * 3 / 2, QImage::Format_RGB32);
    canvas.fill(QColor(200, 200, 200));
    {
        QPainter painter(&canvas);
        painter.drawImage(canvas.width() - portrait.width() - 10, 20, portrait);
    }
    const QList<QPair<QString, QImage>> pictures = {
        {"portrait", portrait},
        {"scaled 0.6", portrait.scaled(portrait.size() * 0.6, Qt::KeepAspectRatio, Qt::SmoothTransformation)},
        {"scaled 1.6", portrait.scaled(portrait.size() * 1.6, Qt::KeepAspectRatio, Qt::SmoothTransformation)},
        {"mirrored", portrait.mirrored(true, false)},
        {"off-centre", canvas}};
    CKVTool5 tool;
    auto* pFit = static_cast<CKVIDAutoFit5*>(tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + "/CKVIDAutoFit5"));
    QVERIFY(pFit);
    auto* pDetect =
        static_cast<CKVFaceDetect5*>(tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + "/CKVFaceDetect5"));
    QVERIFY(pDetect);
    QVERIFY(pFit->SetSPECCondition(&conditions[0], &conditions[1], &conditions[2]));
    if (kind == FaceMeasure::HeadHeight) {
        // The guide lines of the saved limits, across the window: the head
        // top's two at its limits, the head's four from each head-top limit
        // down by the head-height limits (35 + 425, 59 + 377 px).
        QCOMPARE(pFit->GetRefLineNum(), 6);
        tagKV_RefLine lines[8] = {};
        QCOMPARE(pFit->GetRefLines(int(W), int(H), lines), 1);
        QList<float> top, head;
        for (int i = 0; i < 6; ++i) {
            const tagKV_RefLine& l = lines[i];
            QCOMPARE(l.P1.y, l.P2.y);
            QCOMPARE(l.P2.x - l.P1.x, float(int(W)));
            (l.bLineType == 2 ? top : head) << l.P1.y;
        }
        std::sort(top.begin(), top.end());
        std::sort(head.begin(), head.end());
        const tagKV_Condition &R = conditions[0], &A = conditions[1];
        QCOMPARE(top, (QList<float>{float(A.lMin), float(A.lMax)}));
        QCOMPARE(head, (QList<float>{float(A.lMin), float(A.lMax), float(A.lMax + R.lMin), float(A.lMin + R.lMax)}));
    } else if (kind == FaceMeasure::CrownToEye) {
        // Four lines across the window on one middle: the outer two the
        // maximum apart, the inner two the minimum (147 and 118 px), the
        // first a fifth of the height the maximum leaves free.
        QCOMPARE(pFit->GetRefLineNum(), 4);
        tagKV_RefLine lines[8] = {};
        QVERIFY(pFit->GetRefLines(int(W), int(H), lines) >= 0);
        QList<float> rows;
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(lines[i].P1.y, lines[i].P2.y);
            QCOMPARE(lines[i].P2.x - lines[i].P1.x, float(int(W)));
            rows << lines[i].P1.y;
        }
        std::sort(rows.begin(), rows.end());
        const tagKV_Condition& R = conditions[0];
        QCOMPARE(QString("%1-%2").arg(R.lMin).arg(R.lMax), QString("118-147"));
        QCOMPARE(rows[3] - rows[0], float(R.lMax));
        QVERIFY(qAbs(rows[2] - rows[1] - float(R.lMin)) <= 1.0f);
        QVERIFY(qAbs((rows[0] + rows[3]) - (rows[1] + rows[2])) <= 1.0f);
        QVERIFY(qAbs(rows[0] - 0.2f * float(int(H) - R.lMax)) < 0.01f);
    } else {
        // Two boxes of the window's shape about its middle column, one of
        // 40 % of the window's area and one of 60 %: two horizontal and two
        // vertical lines each, the larger box's top a fifth of the height
        // it leaves free.
        QCOMPARE(pFit->GetRefLineNum(), 8);
        tagKV_RefLine lines[8] = {};
        QVERIFY(pFit->GetRefLines(int(W), int(H), lines) >= 0);
        QList<float> rows, columns;
        for (const tagKV_RefLine& l : lines) {
            if (l.P1.y == l.P2.y)
                rows << l.P1.y;
            else if (l.P1.x == l.P2.x)
                columns << l.P1.x;
        }
        QCOMPARE(rows.size(), 4);
        QCOMPARE(columns.size(), 4);
        std::sort(rows.begin(), rows.end());
        std::sort(columns.begin(), columns.end());
        const double dArea = double(int(W)) * double(int(H));
        const double hMax = rows[3] - rows[0], hMin = rows[2] - rows[1];
        const double wMax = columns[3] - columns[0], wMin = columns[2] - columns[1];
        const tagKV_Condition& R = conditions[0];
        QCOMPARE(QString("%1-%2").arg(R.lMin).arg(R.lMax), QString("40-60"));
        QVERIFY2(qAbs(100.0 * hMax * wMax / dArea - R.lMax) < 0.5, qPrintable(QString::number(hMax * wMax / dArea)));
        QVERIFY2(qAbs(100.0 * hMin * wMin / dArea - R.lMin) < 0.5, qPrintable(QString::number(hMin * wMin / dArea)));
        QVERIFY(qAbs(hMax / wMax - double(int(H)) / int(W)) < 0.01);
        QVERIFY(qAbs(hMin / wMin - double(int(H)) / int(W)) < 0.01);
        QVERIFY(qAbs((columns[0] + columns[3]) / 2.0 - int(W) / 2) < 0.5);
        QVERIFY(qAbs((columns[1] + columns[2]) / 2.0 - int(W) / 2) < 0.5);
        QVERIFY(qAbs((rows[0] + rows[3]) - (rows[1] + rows[2])) < 0.5);
        QVERIFY(qAbs(rows[0] - 0.2 * (int(H) - hMax)) < 0.5);
    }
    int iAimed = 0;
    for (const auto& picture : pictures) {
        const QByteArray name = picture.first.toUtf8();
        const char* pszName = name.constData();
        QPixmap pixmap = QPixmap::fromImage(picture.second);
        tagKV_RefLine lines[8] = {};
        QVERIFY(pFit->GetRefLineNum() <= 8);
        QVERIFY(pFit->GetRefLines(int(W), int(H), lines) >= 0);
        double dx = 0, dy = 0;
        float fScale = 0;
        QVERIFY2(pFit->AutoFit(&pixmap, W, H, &dx, &dy, &fScale, lines, nullptr, 0), pszName);
        tagKV_FaceCoord face;
        QVERIFY(pFit->GetIDCoord(&face));
        // The picture covers the window at the fit's scale.
        QVERIFY2(pixmap.width() * fScale >= W - 0.5 && pixmap.height() * fScale >= H - 0.5, pszName);

        // The photo put into the group's window as a host puts it, the sheet
        // saved, reloaded and rendered.
        const QString strFilled = m_dir->path() + "/filled-" + QString(picture.first).replace(' ', '_') + ".kvs";
        {
            ReadBack sheet(strSheet);
            QVERIFY(sheet.ok());
            CKvMonScene5* pWindow = sheet.Nested(0);
            pWindow->ChangeMontWidthHeight(W, H, 0, 0, true, 0);
            QImage image = picture.second;
            QCOMPARE(pWindow->CreateImageFromQImage(nullptr, &image, KV_FIT_COVER, 0, 1, 0.0f, 0x3f, QString(), 0), 1);
            tagKV_LAYER_INFO* pInfo = nullptr;
            pWindow->GetLayersInfo(0, &pInfo);
            QVERIFY(pInfo);
            pWindow->SetLayerPosInfo(pInfo->pLayer, W / 2 + dx, H / 2 + dy, fScale * image.width(),
                                     fScale * image.height(), 0.0f);
            pWindow->ReleaseLayersInfo(pInfo);
            QCOMPARE(sheet.scene()->SaveFile(strFilled, true, 0, true, false, 200), 1);
        }
        ReadBack filled(strFilled);
        QVERIFY(filled.ok());
        CKvMonScene5* pWindow = filled.Nested(0);
        tagKV_LAYER_INFO* pInfo = nullptr;
        pWindow->GetLayersInfo(0, &pInfo);
        QVERIFY(pInfo);
        double cx = 0, cy = 0, lw = 0, lh = 0;
        float fAngle = 0;
        pWindow->GetLayerPosInfo(pInfo->pLayer, &cx, &cy, &lw, &lh, &fAngle);
        pWindow->ReleaseLayersInfo(pInfo);
        const double dPlacedScale = lw / pixmap.width();
        const double dPlacedTop = cy - lh / 2 + dPlacedScale * face.Face.fTop;
        const double dPlaced = Measure(kind, face, dPlacedScale, W, H);
        if (conditions[1].bCond == 1)
            QVERIFY2(dPlacedTop >= conditions[1].lMin - 1 && dPlacedTop <= conditions[1].lMax + 1, pszName);
        // The aim is checked where the detector, reading the picture itself,
        // finds a face whose middle of the limits covers the window; where
        // it would leave part of the window empty the fit has a fallback of
        // its own, and that picture is left out here.
        QPixmap source = QPixmap::fromImage(picture.second);
        QVERIFY2(pDetect->DetectFace(&source, nullptr, 0, 100, 300, 3.0f), pszName);
        const tagKV_FaceCoord seen = pDetect->m_FaceCoord;
        QVERIFY2(seen.Face.fHeight > 0, pszName);
        if (kind != FaceMeasure::AreaRatio) {
            const double k = dMiddle / Measure(kind, seen, 1.0, W, H);
            if (source.width() * k < int(W) || source.height() * k < int(H)) {
                qInfo("%s: the middle of the limits leaves the window uncovered; placed %.2f", pszName,
                      dPlaced / dUnit);
                continue;
            }
        }
        ++iAimed;
        const double dAim = dTarget;
        QVERIFY2(qAbs(dPlaced - dAim) <= (kind == FaceMeasure::AreaRatio ? 0.5 : 1.0),
                 qPrintable(QString("%1: placed %2, aimed at %3").arg(picture.first).arg(dPlaced).arg(dAim)));

        // On the printed pixels: the detector finds the face again in the
        // first window of the rendered sheet.
        const QImage page = filled.scene()->GetMonImage();
        QCOMPARE(page.size(), QSize(1844, 1240));
        const QRectF rect = filled.Layers().first().first;
        const QRect pixels = rect.toAlignedRect();
        QPixmap printed = QPixmap::fromImage(page.copy(pixels));
        QVERIFY(pDetect->DetectFace(&printed, nullptr, 0, 100, 300, 3.0f));
        tagKV_FaceCoord found = pDetect->m_FaceCoord;
        QVERIFY2(found.Face.fHeight > 0, pszName);
        const double dShift = rect.top() - pixels.top();
        found.Face.fTop -= float(dShift);
        found.LeftEye.y -= float(dShift);
        const double dPrinted = Measure(kind, found, 1.0, W, H);
        qInfo("%s: aimed at %.2f, placed %.2f, printed %.2f; head top placed %.2f mm, printed %.2f mm; scale %.4f",
              pszName, dAim / dUnit, dPlaced / dUnit, dPrinted / dUnit, dPlacedTop / dPxPerMm,
              found.Face.fTop / dPxPerMm, double(fScale));
        QVERIFY2(qAbs(dPrinted - dAim) <= printedTolerance * dAim, pszName);
        QVERIFY2(qAbs(found.Face.fTop - dPlacedTop) <= 2.0 * dPxPerMm, pszName);
    }
    // Each row has pictures whose middle covers the window.
    QVERIFY(iAimed >= 1);
    tool.ReleaseRZ7Class(&pDetect);
    tool.ReleaseRZ7Class(&pFit);
}

void TestIdCreatorFiles::openSaved()
{
    // Two groups of ID size 1 with conditions, saved in millimetres.
    auto d = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p(d.get());
    Type(d.get(), {"ID1Width=35.5", "ID1Height=45", "IDInterval=2", "ID1WhiteBorder=1", "ID1ComboBox=1",
                   "RelativeComboBox=1", "RelativeMax=36", "RelativeMin=32", "AbsoluteComboBox=1", "AbsoluteMax=5",
                   "AbsoluteMin=3", "ApplyBttn", "RightSelectGroupBttn", "RelativeComboBox=6", "RelativeMax=60",
                   "RelativeMin=40", "ApplyBttn", "NeedCutLine_RadioBttn"});
    QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join('|')));
    QVERIFY(p.Save());
    const QString strFile = m_dir->path() + "/" + m_record.strFileName;
    QCOMPARE(m_record.strFileName, QString("35.5x45_2x3(W).kvs"));
    tagN480_IDCreator edit = NewRecord(m_dir->path());
    edit.bOpenMode = 1;
    edit.strIDFile = strFile;
    edit.bPrinterType = 0;
    edit.bPaperSize = 0;
    auto o = Make(edit);
    CreateDlgProbe q(o.get());
    QVERIFY(q.m_boInitOK());
    QVERIFY(m_boxes->texts.isEmpty());
    QCOMPARE(m_record.bPrinterType, 1);
    QCOMPARE(m_record.bPaperSize, 1);
    Ui_CreateDlg& ui = q.ui();
    QCOMPARE(ui.ID1Width->text(), QString("35.5"));
    QCOMPARE(ui.ID1Height->text(), QString("45"));
    QCOMPARE(ui.ID1WhiteBorder->text(), QString("1"));
    QCOMPARE(ui.IDInterval->text(), QString("2"));
    QCOMPARE(ui.ID1ComboBox->currentText(), QString("2 x 3"));
    QCOMPARE(ui.ID2Width->text(), QString("0"));
    QVERIFY(!ui.ID1Width->isEnabled() && !ui.UnitComboBox->isEnabled());
    QVERIFY(ui.NotNeedCutLine_RadioBttn->isChecked());
    QCOMPARE(q.m_strID1Condition()[0][0], QString("1"));
    QCOMPARE(q.m_strID1Condition()[0][1], QString("36"));
    QCOMPARE(q.m_strID1Condition()[0][4], QString("5"));
    QCOMPARE(q.m_strID1Condition()[1][0], QString("6"));
    QCOMPARE(q.m_strID1Condition()[1][1], QString("60")); // the ratio as stored
    QCOMPARE(ui.RelativeComboBox->currentIndex(), 1);
    QCOMPARE(ui.RelativeMax->text(), QString("36"));
    QVERIFY(q.m_boConditionApplied());
    // Exit: false, and the record holds the file's codes.
    Type(o.get(), {"ExitBttn"});
    QCOMPARE(o->result(), int(QDialog::Rejected));
    QCOMPARE(m_record.bPaperSize, 1);
}

void TestIdCreatorFiles::openInInchesAndSplits()
{
    // Saved in inches in layout type 1 with the split at 60.
    tagN480_IDCreator r = NewRecord(m_dir->path());
    r.bLayoutType = 1;
    auto d = Make(r);
    CreateDlgProbe p(d.get());
    Type(d.get(), {"UnitComboBox=1", "verticalSlider=60", "ID1Width=1.38", "ID1Height=1.77", "IDInterval=0.05",
                   "RelativeComboBox=1", "RelativeMax=1.4", "RelativeMin=1.2", "AbsoluteComboBox=1",
                   "AbsoluteMax=0.2", "AbsoluteMin=0.1", "ApplyBttn"});
    QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join('|')));
    QVERIFY(p.Save());
    tagN480_IDCreator edit = NewRecord(m_dir->path());
    edit.bOpenMode = 1;
    edit.bLayoutType = 0; // the file's split line decides
    edit.strIDFile = m_dir->path() + "/" + m_record.strFileName;
    auto o = Make(edit);
    CreateDlgProbe q(o.get());
    QVERIFY(m_boxes->texts.isEmpty()); // no "All values will be cleaned!"
    QCOMPARE(q.m_iLayoutType(), 1);
    QCOMPARE(q.ui().verticalSlider->value(), 60);
    QCOMPARE(q.m_iLayoutPercent(), 60);
    QCOMPARE(q.ui().UnitComboBox->currentIndex(), 1);
    QCOMPARE(q.ui().ID1Width->text(), QString("1.38"));
    QCOMPARE(q.ui().IDInterval->text(), QString("0.05"));
    // The conditions come back in inches, as typed.
    QCOMPARE(q.ui().RelativeComboBox->currentIndex(), 1);
    QCOMPARE(q.ui().RelativeMax->text(), QString("1.4"));
    QCOMPARE(q.ui().RelativeMin->text(), QString("1.2"));
    QCOMPARE(q.ui().AbsoluteComboBox->currentIndex(), 1);
    QCOMPARE(q.ui().AbsoluteMax->text(), QString("0.2"));
    QCOMPARE(q.ui().AbsoluteMin->text(), QString("0.1"));
}

// A split line is a share of the paper in percent: a file whose split lies
// outside 0 to 100 is damaged and refused as an unreadable one is, so that
// it is never written back or laid out with a share no slider can show.
void TestIdCreatorFiles::openSplitOutsideItsRange_data()
{
    QTest::addColumn<int>("split");
    QTest::addColumn<bool>("opened");
    QTest::newRow("150") << 150 << false;
    QTest::newRow("-20") << -20 << false;
    QTest::newRow("101") << 101 << false;
    QTest::newRow("100") << 100 << true;
    QTest::newRow("50") << 50 << true;
    QTest::newRow("60") << 60 << true;
}

void TestIdCreatorFiles::openSplitOutsideItsRange()
{
    QFETCH(int, split);
    QFETCH(bool, opened);
    idlayout::LayoutDescription d;
    QVERIFY(idlayout::DescribePaper(1, 1, false, false, 0, &d));
    d.strWorkingFolder = tessel::ProgramFolder();
    d.iID1AreaWidth = d.iPaperWidth;
    d.iLayoutPercent = split;
    d.strInterval = "0";
    idlayout::LayoutPhotoSize& s = d.size[0];
    s.iWidth = s.iHeight = 100;
    s.strWidth = s.strHeight = "10";
    s.strBorder = "0";
    s.iColumns = 2;
    s.iRows = 1;
    s.iCount = 2;
    s.iGroupSize = 2;
    s.iLeft = 100;
    s.iTop = 100;
    const QString strFile = m_dir->path() + "/split.kvs";
    QCOMPARE(idlayout::WriteLayoutFile(d, strFile), idlayout::BuildResult::Written);
    {
        ReadBack f(strFile);
        QVERIFY(f.ok());
        unsigned char t = 9, u = 9;
        float pos = 0;
        QCOMPARE(f.scene()->GetReferenceLineInfo(0, &t, &u, &pos), 1);
        QCOMPARE(int(t), 2);
        QCOMPARE(pos, float(split));
    }
    tagN480_IDCreator edit = NewRecord(m_dir->path());
    edit.bOpenMode = 1;
    edit.strIDFile = strFile;
    auto o = Make(edit);
    CreateDlgProbe q(o.get());
    QCOMPARE(q.m_boInitOK(), opened);
    if (opened) {
        QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join('|')));
        QCOMPARE(q.ui().LayoutSlider->value(), split);
        QCOMPARE(q.m_iLayoutPercent(), split);
    } else {
        QCOMPARE(m_boxes->texts, QStringList{"Initial info error!"});
    }
}

void TestIdCreatorFiles::openUnreadable()
{
    QFile junk(m_dir->path() + "/junk.kvs");
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a scene");
    junk.close();
    for (const QString& strFile : {junk.fileName(), m_dir->path() + "/missing.kvs"}) {
        m_boxes->texts.clear();
        CKVTool5 tool;
        auto* pCreator =
            static_cast<CKVIDCtr5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKVIDCtr5.dll"));
        QVERIFY(pCreator);
        tagN480_IDCreator edit = NewRecord(m_dir->path());
        edit.bOpenMode = 1;
        edit.strIDFile = strFile;
        edit.bPaperSize = 4;
        QVERIFY(!pCreator->ShowDlg(&edit));
        QCOMPARE(edit.bPrinterType, 1);
        QCOMPARE(edit.bPaperSize, 4);
        QCOMPARE(m_boxes->texts, QStringList{"Initial info error!"});
        tool.ReleaseRZ7Class(&pCreator);
    }
}

void TestIdCreatorFiles::openManyGroups()
{
    // Thirteen groups of one size, written by the builder: the twelve the
    // tables hold are read, none past them.
    idlayout::LayoutDescription d;
    QVERIFY(idlayout::DescribePaper(1, 4, false, false, 0, &d));
    d.strWorkingFolder = tessel::ProgramFolder();
    d.iID1AreaWidth = d.iPaperWidth;
    d.strInterval = "0";
    idlayout::LayoutPhotoSize& s = d.size[0];
    s.iWidth = s.iHeight = 100;
    s.strWidth = s.strHeight = "10";
    s.strBorder = "0";
    s.iColumns = 13;
    s.iRows = 1;
    s.iCount = 13;
    s.iGroupSize = 1;
    s.iLeft = 100;
    s.iTop = 100;
    for (int g = 0; g < 13; ++g)
        s.conditions << QStringList{"0", "0", "0", "1", QString::number(2 + g % 5), "1", "0", "0", "0"};
    const QString strFile = m_dir->path() + "/many.kvs";
    QCOMPARE(idlayout::WriteLayoutFile(d, strFile), idlayout::BuildResult::Written);
    tagN480_IDCreator edit = NewRecord(m_dir->path());
    edit.bOpenMode = 1;
    edit.strIDFile = strFile;
    auto o = Make(edit);
    CreateDlgProbe q(o.get());
    QVERIFY(q.m_boInitOK());
    QCOMPARE(q.m_strID1Condition()[11][4], QString::number(2 + 11 % 5));
    QCOMPARE(q.ui().ID1Width->text(), QString("10"));
}

// A 6x9 sheet of 330 photos of 10 x 10 mm as "11 x 30", each of the eleven
// groups with conditions of its own, saved by the dialog and opened again:
// every group's conditions come back.
void TestIdCreatorFiles::openElevenGroups()
{
    tagN480_IDCreator r = NewRecord(m_dir->path());
    r.bPaperSize = 4;
    auto d = Make(r);
    CreateDlgProbe p(d.get());
    Type(d.get(), {"ID1Width=10", "ID1Height=10", "ID1ComboBox=6"});
    QCOMPARE(p.ui().ID1ComboBox->currentText(), QString("11 x 30"));
    QCOMPARE(p.m_iGroupCount(), 11);
    auto maximum = [](int g) { return QString::number(2 + g % 5); };
    for (int g = 0; g < 11; ++g) {
        QCOMPARE(p.ui().SelectGroup->text(), QString(QChar('A' + g)));
        Type(d.get(), {"AbsoluteComboBox=1", "AbsoluteMax=" + maximum(g), "AbsoluteMin=1", "ApplyBttn"});
        if (g < 10)
            Type(d.get(), {"RightSelectGroupBttn"});
    }
    QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join('|')));
    QVERIFY(p.Save());
    QCOMPARE(m_record.strFileName, QString("10x10_11x30.kvs"));
    tagN480_IDCreator edit = NewRecord(m_dir->path());
    edit.bOpenMode = 1;
    edit.strIDFile = m_dir->path() + "/" + m_record.strFileName;
    auto o = Make(edit);
    CreateDlgProbe q(o.get());
    QVERIFY(q.m_boInitOK());
    QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join('|')));
    QCOMPARE(m_record.bPaperSize, 4);
    QCOMPARE(q.ui().ID1ComboBox->currentText(), QString("11 x 30"));
    QCOMPARE(q.m_iGroupCount(), 11);
    for (int g = 0; g < 11; ++g) {
        const QStringList row = {q.m_strID1Condition()[g][3], q.m_strID1Condition()[g][4], q.m_strID1Condition()[g][5]};
        QCOMPARE(row, (QStringList{"1", maximum(g), "1"}));
    }
    ReadBack f(edit.strIDFile);
    QVERIFY(f.ok());
    QCOMPARE(f.scene()->GetSubSceneNo(), 11);
    QCOMPARE(f.Layers().size(), 330);
}

// Two groups of the first size and one of the second, written by the
// builder: rows 0 and 1 of the first table and row 0 of the second, and
// the arrangements that match the group counts.
void TestIdCreatorFiles::openTwoSizes()
{
    idlayout::LayoutDescription d;
    QVERIFY(idlayout::DescribePaper(1, 1, false, false, 0, &d));
    d.strWorkingFolder = tessel::ProgramFolder();
    d.iLayoutPercent = 50;
    d.strInterval = "0";
    const struct { int w, h, groupSize; QStringList rows[2]; } sizes[2] = {
        {350, 450, 2, {{"0", "0", "0", "1", "4", "2", "0", "0", "0"}, {"0", "0", "0", "1", "5", "3", "0", "0", "0"}}},
        {300, 400, 4, {{"0", "0", "0", "2", "6", "1", "0", "0", "0"}, {}}}};
    for (int i = 0; i < 2; ++i) {
        idlayout::LayoutPhotoSize& s = d.size[i];
        s.iWidth = sizes[i].w;
        s.iHeight = sizes[i].h;
        s.strWidth = QString::number(sizes[i].w / 10);
        s.strHeight = QString::number(sizes[i].h / 10);
        s.strBorder = "0";
        s.iColumns = s.iRows = 2;
        s.iCount = 4;
        s.iGroupSize = sizes[i].groupSize;
        s.iLeft = idlayout::CentreStart(2, 762, i * 762, s.iWidth, 0, s.iWidth, 0);
        s.iTop = idlayout::CentreStart(2, 1016, 0, s.iHeight, 0, s.iHeight, 0);
        s.conditions << sizes[i].rows[0];
        if (!sizes[i].rows[1].isEmpty())
            s.conditions << sizes[i].rows[1];
    }
    const QString strFile = m_dir->path() + "/two.kvs";
    QCOMPARE(idlayout::WriteLayoutFile(d, strFile), idlayout::BuildResult::Written);
    tagN480_IDCreator edit = NewRecord(m_dir->path());
    edit.bOpenMode = 1;
    edit.strIDFile = strFile;
    auto o = Make(edit);
    CreateDlgProbe q(o.get());
    QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join('|')));
    QCOMPARE(q.ui().ID1ComboBox->currentText(), QString("2 x 2"));
    QCOMPARE(q.ui().ID2ComboBox->currentText(), QString("1 x 4"));
    QCOMPARE(q.ui().ID2Width->text(), QString("30"));
    QCOMPARE(q.m_strID1Condition()[0][4], QString("4"));
    QCOMPARE(q.m_strID1Condition()[1][4], QString("5"));
    QCOMPARE(q.m_strID2Condition()[0][3], QString("2"));
    QCOMPARE(q.m_strID2Condition()[0][4], QString("6"));
    QCOMPARE(q.m_cLastID1Group(), 'B');
    QCOMPARE(q.m_iGroupCount(), 3);
}

void TestIdCreatorFiles::saveOpenSaveKeepsTheFile()
{
    auto d = Make(NewRecord(m_dir->path()));
    CreateDlgProbe p(d.get());
    Type(d.get(), {"ID1Width=35", "ID1Height=45", "IDInterval=2", "ID1ComboBox=1", "AbsoluteComboBox=1",
                   "AbsoluteMax=5", "AbsoluteMin=3", "ApplyBttn"});
    QVERIFY(p.Save());
    const QString strFile = m_dir->path() + "/" + m_record.strFileName;
    const QByteArray first = FileBytes(strFile);
    tagN480_IDCreator edit = NewRecord(m_dir->path());
    edit.bOpenMode = 1;
    edit.strIDFile = strFile;
    auto o = Make(edit);
    CreateDlgProbe q(o.get());
    QVERIFY(q.Save());
    QVERIFY(m_boxes->texts.isEmpty());
    QCOMPARE(FileBytes(strFile), first);
    QVERIFY(m_record.strFileName.isEmpty()); // open mode 1 writes nothing into the record
}

QTEST_MAIN(TestIdCreatorFiles)
#include "tst_idcreator_files.moc"
