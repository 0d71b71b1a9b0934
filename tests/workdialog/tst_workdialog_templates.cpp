// What the station's templates and its resolution check show and print,
// inside the station as the road driver sets it up. The default frame
// template prints its frame around each photo and its cells show that
// frame; a frame template whose frame pictures are missing is told when a
// work takes it, and the photos are loaded without it. A photo with too
// few pixels inside its print range for its print (at the station's
// resolution factor) gets the pool skin's poor-resolution mark in its cell
// and the edit dialog's low-resolution icon over its view; a photo with
// pixels enough gets neither.

#include "C837MiniLab.h"
#include "CImageProcessDialog5.h"
#include "CKVWorkImageDlg5.h"
#include "CKvImgPool5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CKvMonView5.h"
#include "CMainCtrlDialog.h"
#include "KVTool5.h"
#include "MinilabDialogs.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "MyDialog.h"
#include "CSelectTemplateDialog.h"
#include "PaperCodes.h"
#include "PromptLayer.h"
#include "RoadDriver.h"
#include "TemplateLines.h"
#include "TesselPlaces.h"
#include "TestSupport.h"
#include "WorkDialogStation.h"
#include "WorkPrintCounts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGraphicsView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace tessel::test::workdialog;

namespace {

const QString kSerial = QStringLiteral("SN-TEMPLATES");

class StationProbe : public C837MiniLab
{
public:
    StationProbe() : C837MiniLab(0, 0, QString()) {}
    bool DialogTimerActive() const { return m_dialogTimer.isActive(); }
    QList<MINILAB_WORK_INFO*>& OpenWorks() { return m_lstEditWorks; }
    CKVWorkImageDlg5* WorkDialog() const
    {
        const QList<CKVWorkImageDlg5*> dialogs = findChildren<CKVWorkImageDlg5*>();
        return dialogs.size() == 1 ? dialogs.first() : nullptr;
    }
};

// The station with one bound printer of the given sizes; every message box
// is answered by its first button and kept as "title: text".
struct TemplateStation
{
    QTemporaryDir dir;
    tessel::road::RoadOptions options;
    QStringList lstPrompts;
    tessel::ScopedPromptScript script{[this](QDialog* p) {
        if (auto* pBox = qobject_cast<QMessageBox*>(p)) {
            lstPrompts << pBox->windowTitle() + ": " + pBox->text().trimmed();
            if (!pBox->buttons().isEmpty()) {
                pBox->buttons().first()->click();
                return;
            }
        }
        p->done(p->inherits("QMessageBox") ? 0 : 1);
    }};
    tessel::test::MessageRecorderScope messages;
    std::unique_ptr<StationProbe> station;

    explicit TemplateStation(const std::function<void(const QString& strData)>& beforeStart = {},
                             const QStringList& lstSizes = {QStringLiteral("4x6")})
    {
        options.strHome = dir.filePath("home");
        options.strPrintJobFolder = dir.filePath("jobs");
        options.printers.append({kSerial, lstSizes});
        QString strError;
        if (!tessel::road::PrepareRoadPlaces(options, &strError))
            qFatal("%s", qPrintable(strError));
        if (beforeStart)
            beforeStart(tessel::UserDataFolder());
        station = std::make_unique<StationProbe>();
        station->show();
    }
    QString Photo(const QString& strName, QColor colour, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        const QString strPath = dir.filePath("photos/" + strName);
        QDir().mkpath(QFileInfo(strPath).path());
        tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(image, 95));
        return strPath;
    }
    MINILAB_WORK_INFO* LoadFiles(const QStringList& lstFiles, int iPaperGroup)
    {
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = kSerial;
        choice.iPaperGroup = iPaperGroup;
        const int iBefore = station->OpenWorks().size();
        station->loadFiles(lstFiles, {choice}, false);
        return station->OpenWorks().size() > iBefore ? station->OpenWorks().last() : nullptr;
    }
    bool Settled() const { return !station->DialogTimerActive(); }
    QString Jobs() const { return station->Setting().m_strPrintJobTempFolder; }
};

// Prints with the fun template the console holds.
void UseFunTemplate(const QString& strData, const QString& strTemplate)
{
    CKVTool5 tool;
    const QString strStation = strData + "/837MiniLab.xml";
    tool.WriteProfile("Setting", "UseTemplate", "2", strStation);
    tool.WriteProfile("Setting", "FunTemplate", strTemplate, strStation);
}

bool Far(QColor a, QColor b, int iDistance)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > iDistance;
}

QColor MeanOf(const QImage& image, QRect r)
{
    r = r.intersected(image.rect());
    qint64 red = 0, green = 0, blue = 0, n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red();
            green += c.green();
            blue += c.blue();
            ++n;
        }
    return n ? QColor(int(red / n), int(green / n), int(blue / n)) : QColor();
}

// The first row of column x, below the cell's own frame, that is neither
// the cell's white nor the grey veil outside the print range: the top of
// the printed part of the cell's picture.
int PictureTop(const QImage& cell, int x)
{
    const QColor veil = MeanOf(cell, QRect(x - 5, 8, 10, 4));
    for (int y = 8; y < cell.height(); ++y)
        if (Far(cell.pixelColor(x, y), Qt::white, 30) && Far(cell.pixelColor(x, y), veil, 30))
            return y;
    return -1;
}

// The share of the mark's opaque pixels that the cell shows at the mark's
// place (0 to 1).
double MarkShown(const QImage& cell, const QImage& mark, QPoint at)
{
    int n = 0, iSame = 0;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x) {
            const QColor m = mark.pixelColor(x, y);
            if (m.alpha() < 255)
                continue;
            ++n;
            if (!Far(cell.pixelColor(at + QPoint(x, y)), m, 24))
                ++iSame;
        }
    return n ? double(iSame) / n : 0.0;
}

// The crop of size class k that covers half the height of a landscape
// photo's picture in the edit dialog's box of 480 (the picture 480 wide),
// centred: a crop that halves the photo's pixels along both sides.
QRectF HalfCrop(QSize photo, int k)
{
    const QSize print = SizeSlotPixelSize(k);
    const double dAspect = double(print.width()) / print.height();
    const double dPictureHeight = 480.0 * photo.height() / photo.width();
    const double h = std::min(dPictureHeight, 480.0 / dAspect) / 2;
    const double w = h * dAspect;
    return QRectF(240 - w / 2, 240 - h / 2, w, h);
}

} // namespace

class TestWorkDialogTemplates : public QObject
{
    Q_OBJECT

private slots:
    void defaultFrameTemplatePrintsItsFrame();
    void frameTemplateWithoutItsPicturesIsTold();
    void pickerRefusesATemplateWithoutItsPictures();
    void photoTooSmallForItsPrintIsMarked_data();
    void photoTooSmallForItsPrintIsMarked();
    void leastNeedOverTheWindows_data();
    void leastNeedOverTheWindows();
};

// The console's default fun template: the cell shows the frame around the
// photo, and the unit Send makes carries it where the bare photo would be.
void TestWorkDialogTemplates::defaultFrameTemplatePrintsItsFrame()
{
    const QString strDefault = tessel::ProgramFolder() + "/Template/Frame/P4x6/Season/seasons_4603.kvs";
    QVERIFY(QFileInfo::exists(strDefault));
    TemplateStation s([](const QString& strData) { UseFunTemplate(strData, QString()); });
    const QColor blue(30, 60, 200);
    MINILAB_WORK_INFO* pWork = s.LoadFiles({s.Photo("a.jpg", blue, 1200, 800)}, 1);
    QVERIFY(pWork);
    QVERIFY2(s.lstPrompts.isEmpty(), qPrintable(s.lstPrompts.join(" | ")));
    QCOMPARE(pWork->lstFunTemplates.size(), 1);
    QCOMPARE(pWork->lstFunTemplates.first().strTemplatePath, strDefault);
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled(), 5000);
    CKVWorkImageDlg5* d = s.station->WorkDialog();
    QVERIFY(d);
    QTRY_VERIFY_WITH_TIMEOUT(!pWork->pItemList->GetItemThumbImage(0).isNull(), 20000);

    // The cell: the photo (a 3 : 2 picture, the template's page is 3 : 2
    // too) with the frame over its border, the photo in the middle.
    const QImage cell = PaintCell(d, 0);
    if (!qEnvironmentVariableIsEmpty("TESSEL_TEST_SHOTS"))
        cell.save(qEnvironmentVariable("TESSEL_TEST_SHOTS") + "/frame_cell.png");
    const int iTop = PictureTop(cell, 110);
    QVERIFY(iTop > 0);
    const QColor border = MeanOf(cell, QRect(60, iTop + 3, 100, 8));
    const QColor middle = MeanOf(cell, QRect(90, 100, 40, 20));
    QVERIFY2(Near(middle, blue, 30), qPrintable(middle.name()));
    QVERIFY2(Far(border, blue, 150), qPrintable(QString("the cell's frame border is %1").arg(border.name())));

    // Send: the unit is the photo framed, not the bare photo.
    QTest::mouseClick(W<QPushButton>(d, "PriorityPrintButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(s.station->QueuedJobCount() == 0 && s.station->PrintWorks().isEmpty(), 120000);
    const QStringList folders =
        QDir(s.Jobs() + "/clientdata/orderdata").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKvMonScene5"));
    QVERIFY(pScene);
    QCOMPARE(pScene->LoadFile(s.Jobs() + "/clientdata/orderdata/" + folders.first() + "/0.kvs", 0), 1);
    const QImage unit = pScene->GetMonImage();
    tool.ReleaseRZ7Class(&pScene);
    QVERIFY(!unit.isNull());
    const int iBorder = unit.height() / 9; // the frame's border
    const QColor unitBorder = MeanOf(unit, QRect(unit.width() / 2 - 100, iBorder / 4, 200, iBorder / 2));
    const QColor unitSide = MeanOf(unit, QRect(iBorder / 4, unit.height() / 2 - 100, iBorder / 2, 200));
    const QColor unitMiddle = MeanOf(unit, QRect(unit.width() / 2 - 100, unit.height() / 2 - 100, 200, 200));
    QVERIFY2(Near(unitMiddle, blue, 30), qPrintable(unitMiddle.name()));
    QVERIFY2(Far(unitBorder, blue, 150) && Far(unitSide, blue, 150),
             qPrintable(QString("the unit (%1 x %2) has %3 above and %4 beside the photo")
                            .arg(unit.width()).arg(unit.height()).arg(unitBorder.name(), unitSide.name())));
}

// A frame template of the data folder without its frame pictures: told
// when the work takes it; the photos come without the template.
void TestWorkDialogTemplates::frameTemplateWithoutItsPicturesIsTold()
{
    QString strTemplate;
    TemplateStation s([&](const QString& strData) {
        QImage paper(600, 400, QImage::Format_RGB32);
        paper.fill(Qt::yellow);
        strTemplate = WriteSceneFile(strData + "/Template/Frame/P4x6/Season/bare.kvs", QSize(1800, 1200), paper, 90);
        UseFunTemplate(strData, strTemplate);
    });
    QVERIFY(!strTemplate.isEmpty());
    MINILAB_WORK_INFO* pWork = s.LoadFiles({s.Photo("a.jpg", Qt::darkGreen, 600, 400)}, 1);
    QVERIFY(pWork);
    QCOMPARE(s.lstPrompts.size(), 1);
    QVERIFY2(s.lstPrompts.first().contains("bare.kvs cannot be used") &&
                 s.lstPrompts.first().contains("print/bare.png"),
             qPrintable(s.lstPrompts.first()));
    QVERIFY(pWork->lstFunTemplates.isEmpty());
    QCOMPARE(GetItemTemplatePath(pWork, 0), QString());
}

// The photo picker's Browse: a template chosen without its frame pictures
// is refused with a message naming the missing picture; the picker keeps
// the template it showed. One with its pictures is taken.
void TestWorkDialogTemplates::pickerRefusesATemplateWithoutItsPictures()
{
    QTemporaryDir dir;
    const QString strFolder = dir.path() + "/Template/Frame/P4x6/Season/";
    QImage paper(600, 400, QImage::Format_RGB32);
    paper.fill(Qt::cyan);
    const QString strFramed = WriteSceneFile(strFolder + "framed.kvs", QSize(1800, 1200), paper, 90);
    const QString strBare = WriteSceneFile(strFolder + "bare.kvs", QSize(1800, 1200), paper, 90);
    const QString strOther = WriteSceneFile(strFolder + "other.kvs", QSize(1800, 1200), paper, 90);
    QVERIFY(!strFramed.isEmpty() && !strBare.isEmpty() && !strOther.isEmpty());
    QVERIFY(WriteFramePictures(strFramed, QSize(1800, 1200)) && WriteFramePictures(strOther, QSize(1800, 1200)));
    const QString strDb = dir.path() + "/Setting.sqlite";
    QVERIFY(QFile::copy(tessel::ProgramFolder() + "/Setting_Default.sqlite", strDb));
    QFile(strDb).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "templates");
        db.setDatabaseName(strDb);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("DELETE FROM eFrame"));
        for (const char* pszFile : {"framed.kvs", "bare.kvs", "other.kvs"})
            QVERIFY2(q.exec(QString("INSERT INTO eFrame (PaperId, GroupName, GroupFolderName, FileName, UserDefine) "
                                    "VALUES (1, 'Season', 'Season', '%1', 1)")
                                .arg(pszFile)),
                     qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase("templates");
    MINILAB_PHOTO_PICK_INFO info;
    info.iHasTemplate = 1;
    info.strTemplatePath = strFramed;
    info.strWorkingFolder = tessel::ProgramFolder();
    info.strDataFolder = dir.path();
    info.strFolder = dir.path();
    info.iPaperMask = 1;
    tessel::test::MessageRecorderScope messages;
    MyDialog picker(&info, nullptr, Qt::WindowFlags());
    QVERIFY(picker.BrowseButton());
    auto choose = [](const QString& strFile) {
        return [strFile](QDialog* p) {
            auto* pChooser = qobject_cast<CSelectTemplateDialog*>(p);
            QVERIFY(pChooser);
            auto* pTable = pChooser->findChild<QTableWidget*>("TemplateTableWidget");
            QVERIFY(pTable);
            for (int r = 0; r < pTable->rowCount(); ++r)
                if (pTable->item(r, 0)->text() == strFile) {
                    pTable->setCurrentItem(pTable->item(r, 0));
                    emit pTable->itemClicked(pTable->item(r, 0));
                }
            pChooser->findChild<QPushButton*>("OkButton")->click();
        };
    };
    {
        tessel::ScopedPromptScript script(choose("bare.kvs"));
        picker.BrowseButton()->click();
    }
    QCOMPARE(picker.TemplatePath(), strFramed);
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().first().contains("bare.kvs cannot be used") &&
                 messages.texts().first().contains("print/bare.png"),
             qPrintable(messages.texts().first()));
    {
        tessel::ScopedPromptScript script(choose("other.kvs"));
        picker.BrowseButton()->click();
    }
    QCOMPARE(picker.TemplatePath(), strOther);
    QCOMPARE(messages.count(), 1);
}

void TestWorkDialogTemplates::photoTooSmallForItsPrintIsMarked_data()
{
    QTest::addColumn<int>("sizeClass"); // 0 4x6, 2 6x8
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<bool>("halved"); // a crop of half the photo's height
    QTest::addColumn<bool>("marked");
    // At the factor 0.5 a 4x6 print needs 922 x 620 pixels, a 6x8 print
    // 1217 x 922.
    QTest::newRow("4x6, 548 x 342") << 0 << QSize(548, 342) << false << true;
    QTest::newRow("4x6, 1200 x 800") << 0 << QSize(1200, 800) << false << false;
    QTest::newRow("4x6, 1200 x 800 halved") << 0 << QSize(1200, 800) << true << true;
    QTest::newRow("4x6, 2400 x 1600 halved") << 0 << QSize(2400, 1600) << true << false;
    QTest::newRow("6x8, 1000 x 750") << 2 << QSize(1000, 750) << false << true;
    QTest::newRow("6x8, 1800 x 1350") << 2 << QSize(1800, 1350) << false << false;
    QTest::newRow("6x8, 1800 x 1350 halved") << 2 << QSize(1800, 1350) << true << true;
}

void TestWorkDialogTemplates::photoTooSmallForItsPrintIsMarked()
{
    QFETCH(int, sizeClass);
    QFETCH(QSize, photo);
    QFETCH(bool, halved);
    QFETCH(bool, marked);
    const QString strSize = sizeClass == 0 ? "4x6" : "6x8";
    TemplateStation s({}, {strSize});
    // The console's print size: "6x4" (code 1) or "6x8" (code 3).
    auto* pSizes = s.station->MainCtrlDialog()->findChild<QComboBox*>("PrintPaperSizeComboBox");
    QVERIFY(pSizes);
    pSizes->setCurrentIndex(sizeClass == 0 ? 0 : 4);
    MINILAB_WORK_INFO* pWork = s.LoadFiles({s.Photo("p.jpg", QColor(90, 140, 90), photo.width(), photo.height())},
                                           1 << sizeClass);
    QVERIFY(pWork);
    QVERIFY(pWork->boSize[sizeClass]);
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled(), 5000);
    CKVWorkImageDlg5* d = s.station->WorkDialog();
    QVERIFY(d);
    CKvListItem5* pList = pWork->pItemList;
    QTRY_VERIFY_WITH_TIMEOUT(!pList->GetItemThumbImage(0).isNull(), 20000);
    if (halved) {
        // The print range as the edit dialog keeps it (in its box of 480).
        MINILAB_IMAGE_INFO* pRecord = WorkItemRecord(pWork, 0);
        if (!pRecord) {
            pRecord = new MINILAB_IMAGE_INFO;
            InitImageProcessParam(pRecord);
            pRecord->iPrintCount[sizeClass] = 1;
            pList->SetItemData(0, pRecord);
        }
        CropRect(*pRecord, sizeClass) = HalfCrop(photo, sizeClass);
        pRecord->szDownScale = QSize(480, 480);
    }

    // The cell: the pool skin's mark at its place, or nothing there.
    const QString strSkin = tessel::ProgramFolder() + "/Skins/CKVWorkImageDlg/ImgPool5";
    const QImage mark = QImage(strSkin + "/PoorMark.png").convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!mark.isNull());
    const QImage cell = PaintCell(d, 0);
    const double dShown = MarkShown(cell, mark, QPoint(6, 6));
    if (marked)
        QVERIFY2(dShown > 0.9, qPrintable(QString("mark %1 shown").arg(dShown)));
    else
        QVERIFY2(dShown < 0.5, qPrintable(QString("mark %1 shown").arg(dShown)));
    // The same test in the station's list: a picture below the least the
    // work's prints need.
    QVariant good;
    QVERIFY(pList->GetItemAttribute(0, ITEM_ATTRI_GOODRES, &good));
    QCOMPARE(good.toBool(), !(marked && !halved));

    // The edit dialog on the photo: its icon over the view's corner.
    int iCurrent = int(s.station->OpenWorks().indexOf(pWork));
    int iEditCounter = 0;
    MINILAB_IMAGEDLG_INFO info;
    info.pEditWorkList = &s.station->OpenWorks();
    info.piCurrentWork = &iCurrent;
    info.piEditCounter = &iEditCounter;
    info.strAppFolder = tessel::ProgramFolder();
    info.iItemIndex = 0;
    info.dResolutionFactor = 0.5;
    CImageProcessDialog5 edit(&info, 1280, 1024, nullptr, Qt::Widget);
    QVERIFY(QMetaObject::invokeMethod(&edit, "slotInitItem"));
    auto* pIcon = edit.findChild<QLabel*>("lowResolutionLabel");
    QCOMPARE(pIcon && !pIcon->isHidden(), marked);
    if (marked) {
        auto* pView = edit.findChild<QGraphicsView*>();
        QVERIFY(pView);
        QCOMPARE(pIcon->geometry().topLeft(), pView->geometry().topLeft() + QPoint(6, 6));
        QVERIFY(!pIcon->pixmap().isNull());
    }
}

using WindowSizes = QList<QSize>;

void TestWorkDialogTemplates::leastNeedOverTheWindows_data()
{
    QTest::addColumn<WindowSizes>("windows"); // the template's photo windows; none: the work's prints
    QTest::addColumn<int>("sizes");            // the work's print classes (bits) without a template
    QTest::addColumn<QSize>("least");          // long side, short side at the factor 0.5
    QTest::newRow("one window") << WindowSizes{{600, 900}} << 0 << QSize(450, 300);
    QTest::newRow("two of one shape") << WindowSizes{{600, 900}, {400, 300}} << 0 << QSize(200, 150);
    // The smallest window is long and thin; a square photo fits the other.
    QTest::newRow("thin and square") << WindowSizes{{1000, 300}, {600, 600}} << 0 << QSize(300, 150);
    QTest::newRow("square and thin, turned") << WindowSizes{{600, 600}, {300, 1000}} << 0 << QSize(300, 150);
    QTest::newRow("wide and tall") << WindowSizes{{1200, 400}, {500, 700}} << 0 << QSize(350, 200);
    QTest::newRow("a window without sides") << WindowSizes{{0, 0}, {800, 600}} << 0 << QSize(400, 300);
    QTest::newRow("4x6 and 8x10 prints") << WindowSizes{} << (1 | 16) << QSize(922, 620);
    QTest::newRow("nothing") << WindowSizes{} << 0 << QSize(0, 0);
}

// The list's least need over a template's windows of several shapes: the
// least long side and the least short side, so that a picture that fits
// any one window is not called too small for every print.
void TestWorkDialogTemplates::leastNeedOverTheWindows()
{
    QFETCH(WindowSizes, windows);
    QFETCH(int, sizes);
    QFETCH(QSize, least);
    MINILAB_WORK_INFO work;
    for (const QSize& window : windows) {
        auto* pSet = new MINILAB_IDPHOTO_INFO;
        pSet->iWindowWidth = window.width();
        pSet->iWindowHeight = window.height();
        work.lstIDPhotos << pSet;
    }
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
        work.boSize[k] = (sizes & (1 << k)) != 0;
    QCOMPARE(WorkMinimumResolution(&work, 0.5), least);
}

QTEST_MAIN(TestWorkDialogTemplates)
#include "tst_workdialog_templates.moc"
