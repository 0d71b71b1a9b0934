// The work dialog inside the station, over works the station loaded itself:
// places, printer and print-job folder set up as the road driver sets them
// up. The operator's road through the dialog (copies, a function button,
// the editor and back, Send) ends in a finished order folder; the cells of
// a loaded kiosk order are painted with their previews and frames, and
// show inside their frames what their units print; Add
// Picture with another template chosen through Browse appends the files to
// the work through the main window; the console and back makes the dialog
// anew.

#include "C837MiniLab.h"
#include "CImageProcessDialog5.h"
#include "CKVWorkImageDlg5.h"
#include "CKvImgPool5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CDrawThumbThread.h"
#include "CKvFileDialog.h"
#include "CKvShellFileDialog.h"
#include "CMainCtrlDialog.h"
#include "CSelectTemplateDialog.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "KvsItemScene.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "MyDialog.h"
#include "PaperCodes.h"
#include "PhotoFiles.h"
#include "PromptLayer.h"
#include "RoadDriver.h"
#include "SqlRows.h"
#include "StationStart.h"
#include "TesselPlaces.h"
#include "TestSupport.h"
#include "WorkCellGeometry.h"
#include "WorkDialogStation.h"
#include "WorkPrintCounts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QImageReader>
#include <QTransform>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace tessel::test::workdialog;
using tessel::test::WriteTurnedPhoto;

namespace {

const QString kSerial = QStringLiteral("SN-WORK");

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

// A picture of one colour.
QString WritePlainPhoto(const QString& strPath, int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(strPath).path());
    tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(image, 95));
    return strPath;
}

// The mean colour of a rectangle of an image.
QColor Mean(const QImage& image, QRect r)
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

// Whether pixels of the colour lie on a row from x0 to x1, give or take a
// row (the dash-dot pen leaves gaps, a dash is four pixels; a frame at a
// fraction of a pixel falls on either neighbour).
bool RowHasColour(const QImage& image, int y, int x0, int x1, QColor colour)
{
    for (int yy = y - 1; yy <= y + 1; ++yy) {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            if (image.rect().contains(x, yy) && Near(image.pixelColor(x, yy), colour, 30))
                ++n;
        if (n >= 4)
            return true;
    }
    return false;
}

// The station as the road driver sets it up (one bound 4x6 printer, the
// print-job folder), with every box answered: message boxes by their "OK"
// button (kept as "title: text"), other dialogs by the test's own answer
// or rejected.
struct RoadStation
{
    QTemporaryDir dir;
    tessel::road::RoadOptions options;
    QStringList lstPrompts;
    std::function<void(QDialog*)> answer;
    tessel::ScopedPromptScript script{[this](QDialog* p) {
        if (auto* pBox = qobject_cast<QMessageBox*>(p)) {
            lstPrompts << pBox->windowTitle() + ": " + pBox->text().trimmed();
            for (QAbstractButton* pButton : pBox->buttons())
                if (pButton->text() == "OK") {
                    pButton->click();
                    return;
                }
            p->done(0);
            return;
        }
        if (answer) {
            answer(p);
            return;
        }
        lstPrompts << QString::fromLatin1(p->metaObject()->className());
        p->done(0);
    }};
    tessel::test::MessageRecorderScope messages;
    std::unique_ptr<StationProbe> station;

    // beforeStart runs once the places exist, before the station reads them.
    explicit RoadStation(const std::function<void(const QString& strData)>& beforeStart = {},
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
    ~RoadStation()
    {
        station.reset();
    }
    QString Jobs() const { return station->Setting().m_strPrintJobTempFolder; }
    QString Photo(const QString& strName, QColor colour, int w = 600, int h = 400)
    {
        return WritePlainPhoto(dir.filePath("photos/" + strName), w, h, colour);
    }
    // Loads files as the console's Ok does, for the bound printer; the
    // station opens its work dialog over the new work.
    MINILAB_WORK_INFO* LoadFiles(const QStringList& lstFiles, int iPaperGroup = 1)
    {
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = kSerial;
        choice.iPaperGroup = iPaperGroup;
        const int iBefore = station->OpenWorks().size();
        station->loadFiles(lstFiles, {choice}, false);
        return station->OpenWorks().size() > iBefore ? station->OpenWorks().last() : nullptr;
    }
    // Loads the kiosk order strXml as the load-kiosk command does, for the
    // bound printer and the paper groups of iPaperGroup.
    void LoadKioskOrder(const QString& strXml, int iPaperGroup)
    {
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = kSerial;
        choice.iPaperGroup = iPaperGroup;
        choice.bPrinterFlag = true;
        QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> orders;
        orders.insert(strXml, {choice});
        station->loadOXM(orders, 0);
    }
    bool Settled() const { return !station->DialogTimerActive(); }
};

// A work dialog of the test's width over the station's open works, whose
// cells the test paints itself.
struct OwnWorkDialog
{
    int iCurrent = 0;
    int iEditCounter = 0;
    MINILAB_WORKDLG_INFO info;
    std::unique_ptr<CKVWorkImageDlg5> d;

    OwnWorkDialog(RoadStation& s, int iWidth)
    {
        info.pEditWorkList = &s.station->OpenWorks();
        info.piCurrentWork = &iCurrent;
        info.piEditCounter = &iEditCounter;
        info.strAppFolder = tessel::ProgramFolder();
        for (auto& b : info.functionButton)
            b.iIndex = -1;
        d = std::make_unique<CKVWorkImageDlg5>(&info, iWidth, 1024, nullptr, Qt::Widget);
    }
};

MINILAB_IMAGE_INFO* RecordOf(MINILAB_WORK_INFO* pWork, int i)
{
    return WorkItemRecord(pWork, i);
}

// The cell item of the pool that shows item iItem of the page.
QGraphicsItem* CellItem(CKvImgPool5* pPool, int iCell)
{
    QList<QGraphicsItem*> cells;
    for (QGraphicsItem* q : pPool->scene()->items())
        if (q->boundingRect().width() >= 200)
            cells << q;
    std::sort(cells.begin(), cells.end(), [](QGraphicsItem* a, QGraphicsItem* b) {
        return a->scenePos().y() != b->scenePos().y() ? a->scenePos().y() < b->scenePos().y()
                                                      : a->scenePos().x() < b->scenePos().x();
    });
    return cells.value(iCell);
}

// The mean difference per channel of two pictures brought to 64 pixels on
// their long side; -1 when their proportions differ.
double ShapeDifference(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || std::fabs(double(a.width()) / a.height() - double(b.width()) / b.height()) > 0.03)
        return -1;
    const QSize small = a.size().scaled(64, 64, Qt::KeepAspectRatio);
    return tessel::test::MeanChannelDifference(
        a.convertToFormat(QImage::Format_RGB32).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
        b.convertToFormat(QImage::Format_RGB32).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The centred part of a picture with the proportions of size.
QImage CentredPart(const QImage& picture, QSize size)
{
    const QSize part = size.scaled(picture.size(), Qt::KeepAspectRatio);
    return picture.copy((picture.width() - part.width()) / 2, (picture.height() - part.height()) / 2, part.width(),
                        part.height());
}

} // namespace

class TestWorkDialogStation : public QObject
{
    Q_OBJECT
private slots:
    void operatorsRoadToTheOrderFolder();
    void consoleAndBackMakesTheDialogAnew();
    void consoleTakesTheKeysBack_data();
    void consoleTakesTheKeysBack();
    void kioskCellsOfALoadedOrder_data();
    void kioskCellsOfALoadedOrder();
    void kioskCellsShowWhatPrints_data();
    void kioskCellsShowWhatPrints();
    void kioskFramesAtThePhotoEdgePrintNoPaper_data();
    void kioskFramesAtThePhotoEdgePrintNoPaper();
    void kioskCellsMarkTheirOwnPrints();
    void addPictureWithAnotherTemplate();
    void mixedWorkToEachSizesFolder();
    void turnedPhotosPrintAsTheirCells();
    void editedPhotosShowWhatPrints_data();
    void editedPhotosShowWhatPrints();
};

// Loaded, raised, brightened, edited and sent as an operator does it: the
// order folder of the print-job manager gets one unit per picture with the
// copies and the brightness of the dialog, and its finish marker.
void TestWorkDialogStation::operatorsRoadToTheOrderFolder()
{
    RoadStation s([](const QString& strData) {
        // Function button 1 raises the brightness by the quick step of 40.
        CKVTool5 tool;
        const QString strStation = strData + "/837MiniLab.xml";
        tool.WriteProfile("FunctionButton", "F1Index", "10", strStation);
        tool.WriteProfile("FunctionButton", "F1Text", "Brightness", strStation);
        const QString strBackend = strData + "/N480BackendSet.xml";
        tool.WriteProfile("SystemInfo", "EnableQuickAdjustUnit", "1", strBackend);
        tool.WriteProfile("SystemInfo", "QuickAdjustUnit", "40", strBackend);
    });
    const QColor grey(110, 110, 110);
    MINILAB_WORK_INFO* pWork =
        s.LoadFiles({s.Photo("a.jpg", grey), s.Photo("b.jpg", grey), s.Photo("c.jpg", grey)});
    QVERIFY(pWork);
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled(), 5000);
    CKVWorkImageDlg5* d = s.station->WorkDialog();
    QVERIFY(d);
    QVERIFY(d->isVisible());
    QVERIFY(!s.station->MainCtrlDialog()->isVisible());
    QCOMPARE(d->ImagePool()->GetListItem(), pWork->pItemList);
    // The cells get their controls when the pool paints them.
    const MINILAB_CELL_WIDGETS& cell0 = d->CellWidgets().at(0);
    QTRY_VERIFY_WITH_TIMEOUT(cell0.pAddBtn[0]->isVisible(), 10000);
    QCOMPARE(cell0.pCountLabel[0]->text(), QString("1"));
    // A copies step: the first picture's "+".
    QTest::mouseClick(cell0.pAddBtn[0], Qt::LeftButton);
    QCOMPARE(RecordOf(pWork, 0)->iPrintCount[0], 2);
    QTRY_COMPARE_WITH_TIMEOUT(cell0.pCountLabel[0]->text(), QString("2"), 5000);
    // A function button on the selected picture (the first, by the click).
    QPushButton* pFunction = d->FunctionButton(0);
    QVERIFY(pFunction && pFunction->isEnabled());
    QVERIFY(!pFunction->text().isEmpty());
    QTest::mouseClick(pFunction, Qt::LeftButton);
    QCOMPARE(RecordOf(pWork, 0)->iBrightness, 40);
    QVERIFY(!RecordOf(pWork, 1) || RecordOf(pWork, 1)->iBrightness == 0);
    // A double click on the second picture opens the editor over the
    // screen; the work dialog goes until the editor hands back.
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QGraphicsItem* pCell = CellItem(d->ImagePool(), 1);
    QVERIFY(pCell);
    const QPoint at = d->ImagePool()->mapFromScene(pCell->scenePos() + QPointF(60, 60));
    QTest::mouseDClick(d->ImagePool()->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 5000);
    const QList<CImageProcessDialog5*> edits = s.station->findChildren<CImageProcessDialog5*>();
    QCOMPARE(edits.size(), 1);
    QVERIFY(edits.first()->isVisible());
    emit edits.first()->ToPrevious();
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled() && d->isVisible(), 5000);
    QCOMPARE(s.station->WorkDialog(), d);
    // Send, confirmed: the work goes to the print queue and, the last one,
    // takes the dialog with it.
    QVERIFY(s.lstPrompts.isEmpty());
    QTest::mouseClick(W<QPushButton>(d, "PriorityPrintButton"), Qt::LeftButton);
    QCOMPARE(s.lstPrompts, QStringList{"Attention: Are you sure you want to send this print job?"});
    QVERIFY(!s.station->OpenWorks().contains(pWork));
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled() && s.station->MainCtrlDialog()->isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(s.station->findChildren<CKVWorkImageDlg5*>().isEmpty(), 5000);
    // The print threads make the order folder and finish it.
    QTRY_VERIFY_WITH_TIMEOUT(s.station->QueuedJobCount() == 0 && s.station->PrintWorks().isEmpty(), 120000);
    const QString strJobs = s.Jobs();
    const QStringList folders =
        QDir(strJobs + "/clientdata/orderdata").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    const QString strFolder = strJobs + "/clientdata/orderdata/" + folders.first();
    QVERIFY(QFileInfo::exists(strJobs + "/clientdata/order/" + folders.first() + ".finish"));
    // Its record, read as an edit-mode start reads it: the raised copies.
    MINILAB_WORK_INFO reread;
    reread.iRunMode = 1;
    reread.strClientRecordFolder = strFolder;
    const EditModeCopies copies = ReadEditModeCopies(&reread);
    QVERIFY(copies.boRead);
    QCOMPARE(copies.copies.value(1), 2);
    QCOMPARE(copies.copies.value(2), 1);
    QCOMPARE(copies.copies.value(3), 1);
    // Its units, read by the scene: the first is brighter than the second.
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKvMonScene5"));
    QVERIFY(pScene);
    QColor units[2];
    for (int i = 0; i < 2; ++i) {
        QImage thumb;
        QCOMPARE(pScene->GetThumbnail(strFolder + QString("/%1.kvs").arg(i), &thumb), 1);
        QVERIFY(!thumb.isNull());
        units[i] = Mean(thumb, thumb.rect().adjusted(thumb.width() / 4, thumb.height() / 4, -thumb.width() / 4,
                                                      -thumb.height() / 4));
    }
    tool.ReleaseRZ7Class(&pScene);
    QVERIFY2(units[0].lightness() > units[1].lightness() + 15,
             qPrintable(QString("%1 vs %2").arg(units[0].name(), units[1].name())));
    QVERIFY(Near(units[1], grey, 20));
    QVERIFY2(s.lstPrompts.size() == 1, qPrintable(s.lstPrompts.join(" | ")));
}

// Main Menu leaves for the console and deletes the dialog; coming back
// makes a new one over the same work, once.
void TestWorkDialogStation::consoleAndBackMakesTheDialogAnew()
{
    RoadStation s;
    MINILAB_WORK_INFO* pWork = s.LoadFiles({s.Photo("a.jpg", Qt::darkGreen), s.Photo("b.jpg", Qt::darkBlue)});
    QVERIFY(pWork);
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled(), 5000);
    QPointer<CKVWorkImageDlg5> first = s.station->WorkDialog();
    QVERIFY(first);
    QTest::mouseClick(W<QPushButton>(first, "MainMenuButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled() && s.station->MainCtrlDialog()->isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 5000);
    QCOMPARE(s.station->OpenWorks(), QList<MINILAB_WORK_INFO*>{pWork});
    s.station->showCWorkImageDialog();
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled() && s.station->WorkDialog(), 5000);
    CKVWorkImageDlg5* d = s.station->WorkDialog();
    QVERIFY(d->isVisible());
    QVERIFY(d->windowFlags().testFlag(Qt::SubWindow));
    QCOMPARE(d->geometry(), QRect(QPoint(0, 0), tessel::PrimaryScreenGeometry().size()));
    QCOMPARE(d->ImagePool()->GetListItem(), pWork->pItemList);
    QCOMPARE(s.station->findChildren<CKVWorkImageDlg5*>().size(), 1);
    QVERIFY(!s.station->MainCtrlDialog()->isVisible());
}

void TestWorkDialogStation::consoleTakesTheKeysBack_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Close, then OK") << "close";
    QTest::newRow("Ctrl+D, then OK") << "ctrl+d";
    QTest::newRow("Main Menu") << "main menu";
}

// However the work dialog goes, the console has the keys again: its
// import key (F1) opens the load-file dialog without a click first.
void TestWorkDialogStation::consoleTakesTheKeysBack()
{
    QFETCH(QString, way);
    RoadStation s;
    s.station->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(s.station->isActiveWindow(), 5000);
    MINILAB_WORK_INFO* pWork = s.LoadFiles({s.Photo("a.jpg", Qt::darkGreen)});
    QVERIFY(pWork);
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled() && s.station->WorkDialog(), 5000);
    QPointer<CKVWorkImageDlg5> d = s.station->WorkDialog();
    d->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(d->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == d, 5000);
    if (way == "close")
        QTest::mouseClick(W<QPushButton>(d, "CloseCurWorkBtn"), Qt::LeftButton);
    else if (way == "ctrl+d")
        QTest::keyClick(QApplication::focusWindow(), Qt::Key_D, Qt::ControlModifier);
    else
        QTest::mouseClick(W<QPushButton>(d, "MainMenuButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(d.isNull() && s.Settled() && s.station->MainCtrlDialog()->isVisible(), 5000);
    CMainCtrlDialog* pConsole = s.station->MainCtrlDialog();
    QTRY_VERIFY2_WITH_TIMEOUT(QApplication::focusWidget() == pConsole || pConsole->isAncestorOf(QApplication::focusWidget()),
                              qPrintable(QString("focus on %1").arg(QApplication::focusWidget()
                                                                        ? QApplication::focusWidget()->objectName()
                                                                        : QString("nothing"))),
                              5000);
    // F1 as the keyboard gives it: to the window that has the focus.
    const int iBefore = s.lstPrompts.size();
    QVERIFY(QApplication::focusWindow());
    QTest::keyClick(QApplication::focusWindow(), Qt::Key_F1);
    QVERIFY2(s.lstPrompts.mid(iBefore).contains("CLoadFileDialog"), qPrintable(s.lstPrompts.join(" | ")));
}

void TestWorkDialogStation::kioskCellsOfALoadedOrder_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("1280") << 1280;
    QTest::newRow("1680") << 1680;
}

// A kiosk order as a kiosk uploads it, loaded by the station: a 4x6 job of
// a landscape and a square picture, an 8x10 job in matte, and a 4x6
// picture with the order's scene file. Each cell shows the picture, the
// frame of its ordered size in that size's colour and no veil.
void TestWorkDialogStation::kioskCellsOfALoadedOrder()
{
    QFETCH(int, width);
    RoadStation s;
    using tessel::test::KioskJob;
    using tessel::test::KioskPicture;
    KioskJob small;
    small.iPaperId = 1;
    small.pictures = {KioskPicture{"land.jpg", 2, QString(), true}, KioskPicture{"square.jpg", 0, QString(), true}};
    KioskJob large;
    large.iPaperId = 5;
    large.iOverCoatType = 1;
    large.pictures = {KioskPicture{"large.jpg", 3, QString(), true}};
    KioskJob scene;
    scene.iPaperId = 1;
    scene.pictures = {KioskPicture{"scene.jpg", 1, "scene.kvs", true}};
    const QString strXml = tessel::test::MakeKioskUpload(s.Jobs(), "k1", {small, large, scene});
    // Plain pictures for the pixel checks, in place of the upload's.
    const QString strData = s.Jobs() + "/k1/";
    const QColor land(200, 60, 60), square(60, 160, 60), large8x10(60, 60, 200), sceneColour(220, 180, 40);
    WritePlainPhoto(strData + "land.jpg", 600, 400, land);
    WritePlainPhoto(strData + "square.jpg", 500, 500, square);
    WritePlainPhoto(strData + "large.jpg", 500, 400, large8x10);
    WritePlainPhoto(strData + "scene.jpg", 600, 400, sceneColour);
    QImage scenePicture(600, 400, QImage::Format_RGB32);
    scenePicture.fill(sceneColour);
    QVERIFY(!WriteSceneFile(strData + "scene.kvs", SizeSlotPixelSize(0), scenePicture, 0).isEmpty());
    s.LoadKioskOrder(strXml, 1 | 16);
    QCOMPARE(s.station->OpenWorks().size(), 1);
    MINILAB_WORK_INFO* pWork = s.station->OpenWorks().first();
    QCOMPARE(pWork->strKioskName, QString("Kiosk1"));
    QCOMPARE(pWork->pItemList->GetItemCnt(), 4);
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled(), 5000);
    // The station's own dialog shows the order; this test paints the cells
    // of a dialog of its own width over the same works.
    QVERIFY(s.station->WorkDialog());
    QCOMPARE(s.station->WorkDialog()->ImagePool()->GetListItem(), pWork->pItemList);
    emit s.station->WorkDialog()->CloseWorkImageDialog();
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled() && s.station->findChildren<CKVWorkImageDlg5*>().isEmpty(), 5000);
    // Every thumbnail read, the scene file's placement settled with it.
    for (int i = 0; i < 4; ++i)
        QVERIFY(!pWork->pItemList->LoadItemThumb(i).isNull());
    OwnWorkDialog own(s, width);
    std::unique_ptr<CKVWorkImageDlg5>& d = own.d;
    const int T = d->ThumbWidth();
    const int cw = T + d->MontMarginW();
    const int ch = T + d->MontMarginH();
    struct Expect
    {
        int iItem;
        int iClass;
        QColor frame;
        QColor picture;
        QString strCount;
        bool bColourControls;
        QColor outside; // the preview between its edge and the frame
    };
    const QColor blue(45, 177, 249), green(0, 255, 0);
    const Expect expects[] = {
        {0, 0, blue, land, "2", false, land},
        {1, 0, blue, square, "0", false, square},
        {2, 4, green, large8x10, "0", false, large8x10}, // matte copies, finish unchecked
        {3, 0, blue, sceneColour, "1", true, Qt::white},  // the page on the white montage
    };
    for (const Expect& e : expects) {
        const QString strWhere = QString("item %1 at %2").arg(e.iItem).arg(width);
        const QImage cell = PaintCell(d.get(), e.iItem, cw, ch, 0, 0);
        // The preview's frame is stored into the item's own record.
        const QRectF frame = CropRect(*RecordOf(pWork, e.iItem), e.iClass);
        QVERIFY2(frame.width() > 2 && frame.height() > 2, qPrintable(strWhere));
        // The preview is the picture itself (the thumbnail) or, with a
        // scene file, the page composed at the box's size; the cell fits it
        // into the picture area.
        const QSize preview =
            e.bColourControls ? QSize(T, T) : pWork->pItemList->GetItemThumb(e.iItem).size();
        const QRect picture = FitIntoArea(T, T, preview.width(), preview.height());
        const double f = double(picture.width()) / preview.width();
        QVERIFY2(Near(cell.pixelColor(picture.center()), e.picture, 16),
                 qPrintable(strWhere + ": " + cell.pixelColor(picture.center()).name()));
        // The frame lies where the stored frame is on the picture as drawn,
        // in the class's colour.
        const QRectF drawn(picture.left() + frame.left() * f, picture.top() + frame.top() * f, frame.width() * f,
                           frame.height() * f);
        QVERIFY2(QRectF(picture).adjusted(-1, -1, 1, 1).contains(drawn),
                 qPrintable(QString("%1: frame %2,%3 %4x%5 on picture %6,%7 %8x%9")
                                .arg(strWhere)
                                .arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())
                                .arg(picture.x()).arg(picture.y()).arg(picture.width()).arg(picture.height())));
        const int top = int(std::floor(drawn.top() + 0.5));
        const int left = int(std::floor(drawn.left() + 0.5));
        const int bottom = int(std::floor(drawn.bottom() - 0.5));
        // (Along the middle of the top: a picture too small for its print
        // has the poor-resolution mark in the cell's top left corner.)
        const int middle = int(drawn.center().x());
        QVERIFY2(RowHasColour(cell, top, middle - 9, middle + 9, e.frame), qPrintable(strWhere + ": top"));
        QVERIFY2(RowHasColour(cell, bottom, left + 6, left + 24, e.frame),
                 qPrintable(strWhere + ": bottom"));
        // No veil: between the preview's edge and the frame the preview
        // shows as it is.
        if (drawn.top() - picture.top() > 6) {
            const QRect band(picture.left() + 4, picture.top() + 1, picture.width() - 8,
                             int(drawn.top() - picture.top()) - 3);
            QVERIFY2(Near(Mean(cell, band), e.outside, 16), qPrintable(strWhere + ": " + Mean(cell, band).name()));
        }
        // The cell's controls: the ordered size alone, checked, its copies.
        const MINILAB_CELL_WIDGETS& w = d->CellWidgets().at(e.iItem % d->CellCount());
        QCOMPARE(d->SizeGroups().at(e.iItem % d->CellCount())->checkedId() % 7, e.iClass);
        QCOMPARE(w.pCountLabel[e.iClass]->text(), e.strCount);
        for (int k = 0; k < 7; ++k)
            QCOMPARE(w.pSizeRadio[k]->isHidden(), k != e.iClass);
        QCOMPARE(w.pDecBtn[0]->isEnabled(), e.strCount != "0");
        QCOMPARE(!w.pYMCDRadio[0]->isHidden(), e.bColourControls);
    }
    // The matte finish shows the matte copies of the 8x10 picture.
    W<QPushButton>(d.get(), "PaperFinishButton")->setChecked(true);
    PaintCell(d.get(), 2, cw, ch, 0, 0);
    QCOMPARE(d->CellWidgets().at(2).pCountLabel[4]->text(), QString("3"));
    // A passed picture shows the stamp centred on its picture area.
    const QImage before = PaintCell(d.get(), 0, cw, ch, 0, 0);
    RecordOf(pWork, 0)->bPass = true;
    const QImage passed = PaintCell(d.get(), 0, cw, ch, 0, 0);
    const QPoint centre((cw - d->MontMarginW()) / 2, (ch - d->MontMarginH()) / 2);
    int iChanged = 0;
    for (int y = centre.y() - 20; y <= centre.y() + 20; ++y)
        for (int x = centre.x() - 40; x <= centre.x() + 40; ++x)
            iChanged += before.pixel(x, y) != passed.pixel(x, y) ? 1 : 0;
    QVERIFY(iChanged > 100);
    QVERIFY(Near(passed.pixelColor(3, centre.y()), before.pixelColor(3, centre.y()), 4));
    QVERIFY(!d->CellWidgets().at(0).pAddBtn[0]->isEnabled());
    d.reset();
}

// The bounding box of the pixels of a frame's colour in a cell, or an
// empty rectangle.
QRect FrameBox(const QImage& cell, QColor frame)
{
    QRect box;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            if (Near(cell.pixelColor(x, y), frame, 30))
                box |= QRect(x, y, 1, 1);
    return box;
}

// What a cell shows inside its dashed frame (the frame's line left out)
// against its unit with the same share of its sides left out: the mean
// difference per channel, -1 when their proportions differ.
double FrameAgainstUnit(const QImage& cell, const QRect& f, const QImage& unit)
{
    const QImage shown = cell.copy(f.adjusted(2, 2, -2, -2));
    const QImage printed = unit.copy(QRectF(2.0 * unit.width() / f.width(), 2.0 * unit.height() / f.height(),
                                            unit.width() * (f.width() - 4.0) / f.width(),
                                            unit.height() * (f.height() - 4.0) / f.height())
                                         .toRect());
    return ShapeDifference(shown, printed);
}

void TestWorkDialogStation::kioskCellsShowWhatPrints_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("1280") << 1280;
    QTest::newRow("1680") << 1680;
}

// A kiosk order of camera-sized pictures at 4x6, landscape (3:2), portrait
// (2:3) and square, each once printed whole and once placed and cropped by
// the kiosk's scene file: inside its frame every cell shows what its unit
// prints, the same part of the picture at the same proportions.
void TestWorkDialogStation::kioskCellsShowWhatPrints()
{
    QFETCH(int, width);
    RoadStation s;
    using tessel::test::KioskJob;
    using tessel::test::KioskPicture;
    const QList<QSize> shapes = {{3000, 2000}, {2000, 3000}, {2000, 2000}};
    KioskJob job;
    job.iPaperId = 1;
    QStringList lstNames;
    // "whole": the picture alone; "placed": with the kiosk's scene of the
    // picture and its settings; "composed": with the kiosk's scene of the
    // page; "named": the order names a file for the picture that is no
    // scene (the picture itself), which prints as the picture alone.
    const char* const kinds[] = {"whole", "placed", "composed", "named"};
    for (int iKind = 0; iKind < 4; ++iKind)
        for (const QSize& shape : shapes) {
            const QString strName = QString("%1_%2x%3").arg(kinds[iKind]).arg(shape.width()).arg(shape.height());
            lstNames << strName;
            KioskPicture picture{strName + ".jpg", 1, QString(), false};
            if (iKind == 2)
                picture.strName = strName + ".kvs";
            if (iKind == 3)
                picture.strName = strName + ".jpg";
            if (iKind == 1) {
                // The kiosk's scene of the picture and its placement: the
                // picture whole, cropped to a 4x6 part off its centre (the
                // square one to a 4:3 part, of which the page's width
                // decides what prints).
                picture.strName = strName + ".kvs";
                const bool bPortrait = shape.height() > shape.width();
                const bool bSquare = shape.height() == shape.width();
                const double w = bPortrait ? shape.width() * 0.6 : shape.height() * 0.6 * (bSquare ? 4.0 / 3 : 1.5);
                const double h = bPortrait ? w * 1.5 : w / (bSquare ? 4.0 / 3 : 1.5);
                const QRectF rc(shape.width() / 10.0, shape.height() / 8.0, w, h);
                job.extra << qMakePair(QString("SaveKVS%1").arg(job.pictures.size() + 1),
                                       QString("1;%1;%2;%3;%4;0;%5;%6;%7;%8;%3;%4")
                                           .arg(shape.width() / 2.0).arg(shape.height() / 2.0)
                                           .arg(shape.width()).arg(shape.height())
                                           .arg(rc.x()).arg(rc.y()).arg(rc.width()).arg(rc.height()));
            }
            job.pictures << picture;
        }
    const QString strXml = tessel::test::MakeKioskUpload(s.Jobs(), "k1", {job});
    const QString strData = s.Jobs() + "/k1/";
    for (int i = 0; i < lstNames.size(); ++i) {
        const QImage picture = tessel::test::GradientPicture(shapes.at(i % 3).width(), shapes.at(i % 3).height());
        tessel::test::WriteBytes(strData + lstNames.at(i) + ".jpg", tessel::test::EncodeJpeg(picture, 90));
        if (i >= 3 && i < 9) {
            // The kiosk's scene: of the picture itself for a placement, or
            // the 4x6 page it composed with the picture filling it.
            CKvMonScene5* pScene = Create<CKvMonScene5>(BuiltProgramFolder(), "CKvMonScene5");
            QVERIFY(pScene);
            QImage stored = picture;
            QSize page = stored.size();
            if (i >= 6)
                page = stored.height() > stored.width() ? SizeSlotPixelSize(0).transposed() : SizeSlotPixelSize(0);
            pScene->InitialMont(300.0f, 0, page.width(), page.height(), 0, 0);
            pScene->CreateImageFromQImage(nullptr, &stored, i >= 6 ? 3 : 5, 0, 1, 0.0f, 0x3f, QString(), 0);
            QCOMPARE(pScene->SaveFile(strData + lstNames.at(i) + ".kvs", true, 1, true, true, 160), 1);
            CKVTool5().ReleaseRZ7Class(&pScene);
        }
    }
    s.LoadKioskOrder(strXml, 1);
    QCOMPARE(s.station->OpenWorks().size(), 1);
    MINILAB_WORK_INFO* pWork = s.station->OpenWorks().first();
    QCOMPARE(pWork->pItemList->GetItemCnt(), lstNames.size());
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled(), 5000);
    // The cells in a dialog of the test's width over the same works, as
    // kioskCellsOfALoadedOrder paints them.
    emit s.station->WorkDialog()->CloseWorkImageDialog();
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled() && s.station->findChildren<CKVWorkImageDlg5*>().isEmpty(), 5000);
    for (int i = 0; i < lstNames.size(); ++i)
        QVERIFY(!pWork->pItemList->LoadItemThumb(i).isNull());
    OwnWorkDialog own(s, width);
    std::unique_ptr<CKVWorkImageDlg5>& d = own.d;
    const int cw = d->ThumbWidth() + d->MontMarginW();
    const int ch = d->ThumbWidth() + d->MontMarginH();
    const QColor frame(45, 177, 249);
    QList<QImage> cells;
    QList<QRect> frames;
    for (int i = 0; i < lstNames.size(); ++i) {
        cells << PaintCell(d.get(), i, cw, ch, 0, 0);
        frames << FrameBox(cells.last(), frame);
        QVERIFY2(frames.last().width() > 20 && frames.last().height() > 20,
                 qPrintable(QString("%1: no frame").arg(lstNames.at(i))));
    }
    d.reset();
    // Printed as the work dialog's Send prints it.
    s.station->priorityPrint(false, pWork);
    QTRY_VERIFY_WITH_TIMEOUT(s.station->QueuedJobCount() == 0 && s.station->PrintWorks().isEmpty(), 240000);
    const QString strJobs = s.Jobs();
    const QStringList folders = QDir(strJobs + "/clientdata/orderdata").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    const QString strFolder = strJobs + "/clientdata/orderdata/" + folders.first();
    auto* pScene = Create<CKvMonScene5>(tessel::ProgramFolder(), "CKvMonScene5");
    QVERIFY(pScene);
    const auto release = qScopeGuard([&] { CKVTool5().ReleaseRZ7Class(&pScene); });
    const QString strShots = qEnvironmentVariable("TESSEL_KIOSK_CELL_SHOTS");
    QStringList lstWrong;
    for (int i = 0; i < lstNames.size(); ++i) {
        QCOMPARE(pScene->LoadFile(strFolder + QString("/%1.kvs").arg(i), 0), 1);
        const QImage unit = pScene->GetMonImage();
        QVERIFY(!unit.isNull());
        // Inside the dashed frame (its line left out), and the unit with the
        // same share of its sides left out.
        const QRect f = frames.at(i);
        if (!strShots.isEmpty()) {
            QDir().mkpath(strShots);
            cells.at(i).save(QString("%1/%2_%3_cell.png").arg(strShots).arg(width).arg(lstNames.at(i)));
            unit.scaled(400, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .save(QString("%1/%2_%3_unit.png").arg(strShots).arg(width).arg(lstNames.at(i)));
        }
        const double e = FrameAgainstUnit(cells.at(i), f, unit);
        if (!(e >= 0 && e < 5))
            lstWrong << QString("%1: frame %2 x %3 in the cell, unit %4 x %5, difference %6")
                            .arg(lstNames.at(i)).arg(f.width()).arg(f.height()).arg(unit.width()).arg(unit.height())
                            .arg(e);
    }
    QVERIFY2(lstWrong.isEmpty(), qPrintable(QString("at %1: ").arg(width) + lstWrong.join("; ")));
}

// The share of the poor-resolution mark's opaque pixels that a cell shows
// at the mark's place (0 to 1).
double PoorMarkShown(const QImage& cell)
{
    const QImage mark =
        QImage(tessel::ProgramFolder() + "/Skins/CKVWorkImageDlg/ImgPool5/PoorMark.png").convertToFormat(QImage::Format_ARGB32);
    int n = 0, iSame = 0;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x) {
            const QColor m = mark.pixelColor(x, y);
            if (m.alpha() < 255)
                continue;
            ++n;
            if (Near(cell.pixelColor(QPoint(6, 6) + QPoint(x, y)), m, 8))
                ++iSame;
        }
    return n ? double(iSame) / n : 0.0;
}

// One kiosk order of 4x6 and 8x10 prints: every cell is marked by its own
// print and crop, as a file cell is, whatever the least print of the whole
// order needs. The same 1280 x 1024 picture suits a 4x6 print and is too
// small for an 8x10 one; a large picture printed whole suits 8x10, and its
// small crop, placed by the kiosk's scene file, does not.
void TestWorkDialogStation::kioskCellsMarkTheirOwnPrints()
{
    RoadStation s({}, {"4x6", "8x10"});
    using tessel::test::KioskJob;
    using tessel::test::KioskPicture;
    struct Cell
    {
        const char* pszName;
        int iPaperId;
        QSize picture;
        double dCrop; // the share of the picture's width the kiosk's crop takes; 0: whole, no scene file
        bool bMarked;
    };
    const Cell cells[] = {
        {"small_4x6", 1, {1280, 1024}, 0, false},
        {"small_8x10", 5, {1280, 1024}, 0, true},
        {"large_8x10", 5, {3600, 2880}, 0, false},
        {"large_8x10_crop", 5, {3600, 2880}, 0.35, true},
        {"large_8x10_placed", 5, {3600, 2880}, 0.95, false},
    };
    QList<KioskJob> jobs;
    for (const Cell& c : cells) {
        KioskJob job;
        job.iPaperId = c.iPaperId;
        KioskPicture picture{QString("%1.jpg").arg(c.pszName), 1, QString(), false};
        if (c.dCrop > 0) {
            // The kiosk's scene of the picture, cropped at the print's
            // proportions about the picture's centre.
            picture.strName = QString("%1.kvs").arg(c.pszName);
            const QSize print = SizeSlotPixelSize(c.iPaperId == 5 ? 4 : 0);
            const double w = c.picture.width() * c.dCrop;
            const double h = w * print.height() / print.width();
            const QRectF rc((c.picture.width() - w) / 2, (c.picture.height() - h) / 2, w, h);
            job.extra << qMakePair(QString("SaveKVS1"),
                                   QString("1;%1;%2;%3;%4;0;%5;%6;%7;%8;%3;%4")
                                       .arg(c.picture.width() / 2.0).arg(c.picture.height() / 2.0)
                                       .arg(c.picture.width()).arg(c.picture.height())
                                       .arg(rc.x()).arg(rc.y()).arg(rc.width()).arg(rc.height()));
        }
        job.pictures << picture;
        jobs << job;
    }
    const QString strXml = tessel::test::MakeKioskUpload(s.Jobs(), "k1", jobs);
    const QString strData = s.Jobs() + "/k1/";
    for (const Cell& c : cells) {
        const QImage picture = tessel::test::GradientPicture(c.picture.width(), c.picture.height());
        tessel::test::WriteBytes(strData + c.pszName + ".jpg", tessel::test::EncodeJpeg(picture, 90));
        if (c.dCrop > 0) {
            CKvMonScene5* pScene = Create<CKvMonScene5>(BuiltProgramFolder(), "CKvMonScene5");
            QVERIFY(pScene);
            QImage stored = picture;
            pScene->InitialMont(300.0f, 0, stored.width(), stored.height(), 0, 0);
            pScene->CreateImageFromQImage(nullptr, &stored, 5, 0, 1, 0.0f, 0x3f, QString(), 0);
            QCOMPARE(pScene->SaveFile(strData + c.pszName + ".kvs", true, 1, true, true, 160), 1);
            CKVTool5().ReleaseRZ7Class(&pScene);
        }
    }
    s.LoadKioskOrder(strXml, 1 | 16);
    QCOMPARE(s.station->OpenWorks().size(), 1);
    MINILAB_WORK_INFO* pWork = s.station->OpenWorks().first();
    QCOMPARE(pWork->pItemList->GetItemCnt(), int(std::size(cells)));
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled(), 5000);
    emit s.station->WorkDialog()->CloseWorkImageDialog();
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled() && s.station->findChildren<CKVWorkImageDlg5*>().isEmpty(), 5000);
    for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i)
        QVERIFY(!pWork->pItemList->LoadItemThumb(i).isNull());
    OwnWorkDialog own(s, 1280);
    const int cw = own.d->ThumbWidth() + own.d->MontMarginW();
    const int ch = own.d->ThumbWidth() + own.d->MontMarginH();
    QStringList lstWrong;
    for (int i = 0; i < int(std::size(cells)); ++i) {
        const double dShown = PoorMarkShown(PaintCell(own.d.get(), i, cw, ch, 0, 0));
        if ((dShown > 0.9) != cells[i].bMarked)
            lstWrong << QString("%1: mark %2 shown").arg(cells[i].pszName).arg(dShown);
    }
    QVERIFY2(lstWrong.isEmpty(), qPrintable(lstWrong.join("; ")));
}

void TestWorkDialogStation::kioskFramesAtThePhotoEdgePrintNoPaper_data()
{
    QTest::addColumn<int>("paperId");
    QTest::addColumn<QPointF>("way");
    const QList<QPair<const char*, int>> papers = {{"4x6", 1}, {"6x8", 3}, {"6x9", 4}};
    const QList<QPair<const char*, QPointF>> ways = {{"right", {1, 0}}, {"down", {0, 1}}, {"right and down", {1, 1}},
                                                    {"left and up", {-1, -1}}};
    for (const auto& paper : papers)
        for (const auto& way : ways)
            QTest::newRow(qPrintable(QString("%1, dragged %2").arg(paper.first, way.first))) << paper.second << way.second;
}

// A kiosk order of camera-sized pictures of six shapes, each with the
// kiosk's scene file of its page and a placement cropping it off the
// centre: every cell's frame dragged far to an edge or corner, then the
// order printed. A frame stops on the photo, so no unit has a line of paper
// along its sides.
void TestWorkDialogStation::kioskFramesAtThePhotoEdgePrintNoPaper()
{
    QFETCH(int, paperId);
    QFETCH(QPointF, way);
    RoadStation s({}, {"4x6", "6x8", "6x9"});
    using tessel::test::KioskJob;
    using tessel::test::KioskPicture;
    const QList<QSize> shapes = {{6000, 4000}, {4000, 6000}, {6000, 4500}, {7680, 4320}, {12000, 4000}, {5000, 5000}};
    // The page's long side to its short one.
    const double dPage = paperId == 3 ? 2434.0 / 1844 : 1.5;
    KioskJob job;
    job.iPaperId = paperId;
    for (int i = 0; i < shapes.size(); ++i) {
        const QSize shape = shapes.at(i);
        const QString strName = QString("p%1_%2x%3").arg(i + 1).arg(shape.width()).arg(shape.height());
        job.pictures << KioskPicture{strName + ".jpg", 1, strName + ".kvs", false};
        // 70 % of the largest page-shaped part, its long side along the
        // picture's, a little up and left of the centre.
        const bool bPortrait = shape.height() > shape.width();
        const double dLong = std::max(shape.width(), shape.height());
        const double dShort = std::min(shape.width(), shape.height());
        const double dPartLong = 0.7 * std::min(dLong, dShort * dPage);
        const double dPartShort = dPartLong / dPage;
        const QSizeF part = bPortrait ? QSizeF(dPartShort, dPartLong) : QSizeF(dPartLong, dPartShort);
        const QRectF rc((shape.width() - part.width()) * 0.3, (shape.height() - part.height()) * 0.6, part.width(),
                        part.height());
        job.extra << qMakePair(QString("SaveKVS%1").arg(i + 1),
                               QString("1;%1;%2;%3;%4;0;%5;%6;%7;%8;%3;%4")
                                   .arg(shape.width() / 2.0).arg(shape.height() / 2.0)
                                   .arg(shape.width()).arg(shape.height())
                                   .arg(rc.x()).arg(rc.y()).arg(rc.width()).arg(rc.height()));
    }
    const QString strXml = tessel::test::MakeKioskUpload(s.Jobs(), "k1", {job});
    const QString strData = s.Jobs() + "/k1/";
    for (int i = 0; i < shapes.size(); ++i) {
        const QString strName = QString("p%1_%2x%3").arg(i + 1).arg(shapes.at(i).width()).arg(shapes.at(i).height());
        tessel::test::WriteBytes(strData + strName + ".jpg",
                                 tessel::test::EncodeJpeg(tessel::test::GradientPicture(shapes.at(i).width(),
                                                                                        shapes.at(i).height()),
                                                          85));
        // The kiosk's scene of the page, the placement beside it.
        CKvMonScene5* pScene = Create<CKvMonScene5>(BuiltProgramFolder(), "CKvMonScene5");
        QVERIFY(pScene);
        pScene->InitialMont(300.0f, 0, 1800, 1200, 0, 0);
        QCOMPARE(pScene->SaveFile(strData + strName + ".kvs", true, 1, true, true, 160), 1);
        CKVTool5().ReleaseRZ7Class(&pScene);
    }
    s.LoadKioskOrder(strXml, 1 << (paperId - 1));
    QCOMPARE(s.station->OpenWorks().size(), 1);
    MINILAB_WORK_INFO* pWork = s.station->OpenWorks().first();
    QCOMPARE(pWork->pItemList->GetItemCnt(), shapes.size());
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled(), 5000);
    emit s.station->WorkDialog()->CloseWorkImageDialog();
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled() && s.station->findChildren<CKVWorkImageDlg5*>().isEmpty(), 5000);
    for (int i = 0; i < shapes.size(); ++i)
        QVERIFY(!pWork->pItemList->LoadItemThumb(i).isNull());
    {
        OwnWorkDialog own(s, 1280);
        CKVWorkImageDlg5* d = own.d.get();
        const int k = paperId == 1 ? 0 : paperId == 3 ? 2 : 3;
        for (int i = 0; i < shapes.size(); ++i) {
            // Painted first, as the pool shows a cell before it is dragged.
            PaintCell(d, i, d->ThumbWidth() + d->MontMarginW(), d->ThumbWidth() + d->MontMarginH(), 0, 0);
            const MINILAB_IMAGE_INFO* p = RecordOf(pWork, i);
            QVERIFY(p);
            const QPointF centre = CropRect(*p, k).center();
            QVERIFY2(!CropRect(*p, k).isEmpty(), qPrintable(QString("picture %1: no frame").arg(i + 1)));
            Press(d, i, centre);
            QCOMPARE(d->MoveItem(), i);
            for (int n = 1; n <= 3; ++n)
                Move(d, centre + way * (200.0 * n));
        }
    }
    s.station->priorityPrint(false, pWork);
    QTRY_VERIFY_WITH_TIMEOUT(s.station->QueuedJobCount() == 0 && s.station->PrintWorks().isEmpty(), 240000);
    const QStringList folders =
        QDir(s.Jobs() + "/clientdata/orderdata").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    auto* pScene = Create<CKvMonScene5>(tessel::ProgramFolder(), "CKvMonScene5");
    QVERIFY(pScene);
    const auto release = qScopeGuard([&] { CKVTool5().ReleaseRZ7Class(&pScene); });
    // Paper on an outer line: a pixel of the line far from the pictures'
    // blue (90 everywhere).
    auto paper = [](const QImage& unit, bool bColumn, int n) {
        int iPaper = 0;
        const int iCount = bColumn ? unit.height() : unit.width();
        for (int j = 0; j < iCount; ++j)
            iPaper += qBlue(bColumn ? unit.pixel(n, j) : unit.pixel(j, n)) > 160;
        return iPaper;
    };
    QStringList lstWrong;
    for (int i = 0; i < shapes.size(); ++i) {
        QCOMPARE(pScene->LoadFile(s.Jobs() + "/clientdata/orderdata/" + folders.first() + QString("/%1.kvs").arg(i), 0),
                 1);
        const QImage unit = pScene->GetMonImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!unit.isNull());
        const int lines[4] = {paper(unit, true, 0), paper(unit, true, unit.width() - 1), paper(unit, false, 0),
                              paper(unit, false, unit.height() - 1)};
        const char* const sides[4] = {"left", "right", "top", "bottom"};
        for (int e = 0; e < 4; ++e)
            if (lines[e] > 0)
                lstWrong << QString("%1 x %2: %3 of %4 pixels of the unit's %5 line are paper")
                                .arg(shapes.at(i).width()).arg(shapes.at(i).height()).arg(lines[e])
                                .arg(e < 2 ? unit.height() : unit.width()).arg(sides[e]);
    }
    QVERIFY2(lstWrong.isEmpty(), qPrintable(lstWrong.join("; ")));
}

// Add Picture on a work with a frame template: Browse chooses another
// template from the settings database, Ok hands the files to the main
// window, which appends them to this work with the chosen template's print
// size; the pool pages on.
void TestWorkDialogStation::addPictureWithAnotherTemplate()
{
    QString strFirst, strSecond;
    RoadStation s([&](const QString& strData) {
        // Two user frame templates of 4x6 in the data folder, listed in the
        // settings database the chooser reads; the console prints with the
        // first.
        const QString strFolder = strData + "/Template/Frame/P4x6/Season/";
        QImage paper(600, 400, QImage::Format_RGB32);
        paper.fill(Qt::yellow);
        strFirst = WriteSceneFile(strFolder + "first.kvs", QSize(1800, 1200), paper, 90);
        paper.fill(Qt::cyan);
        strSecond = WriteSceneFile(strFolder + "second.kvs", QSize(1200, 1800), paper, 90);
        QVERIFY(WriteFramePictures(strFirst, QSize(1800, 1200)) && WriteFramePictures(strSecond, QSize(1200, 1800)));
        const QString strDb = strData + "/Setting.sqlite";
        QFile::copy(tessel::ProgramFolder() + "/Setting_Default.sqlite", strDb);
        QFile(strDb).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "templates");
            db.setDatabaseName(strDb);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("DELETE FROM eFrame"));
            for (const char* pszFile : {"first.kvs", "second.kvs"})
                QVERIFY2(q.exec(QString("INSERT INTO eFrame (PaperId, GroupName, GroupFolderName, FileName, "
                                        "UserDefine) VALUES (1, 'Season', 'Season', '%1', 1)")
                                    .arg(pszFile)),
                         qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase("templates");
        CKVTool5 tool;
        const QString strStation = strData + "/837MiniLab.xml";
        tool.WriteProfile("Setting", "UseTemplate", "2", strStation);
        tool.WriteProfile("Setting", "FunTemplate", strFirst, strStation);
        // The first is the one recently used template of the settings.
        tool.WriteProfile("FunTemplate", "RecentlySum", "1", strStation);
        tool.WriteProfile("FunTemplate", "Recently1", strFirst, strStation);
    });
    QVERIFY(!strFirst.isEmpty() && !strSecond.isEmpty());
    QCOMPARE(s.station->ConsoleInfo().lstRecentFunTemplate, QStringList{strFirst});
    QStringList lstRecentShown;
    QStringList lstPhotos;
    for (int i = 0; i < 5; ++i)
        lstPhotos << s.Photo(QString("p%1.jpg").arg(i), QColor(40 * i, 90, 120));
    MINILAB_WORK_INFO* pWork = s.LoadFiles(lstPhotos);
    QVERIFY(pWork);
    QCOMPARE(pWork->lstFunTemplates.size(), 1);
    QCOMPARE(pWork->lstFunTemplates.first().strTemplatePath, strFirst);
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled(), 5000);
    CKVWorkImageDlg5* d = s.station->WorkDialog();
    QVERIFY(d);
    QCOMPARE(d->ImagePool()->GetTtlPageNumbers(), 1);
    const QString strMore = QFileInfo(s.Photo("more/q0.jpg", Qt::gray)).path();
    s.Photo("more/q1.jpg", Qt::darkGray);
    QStringList lstSeen;
    s.answer = [&](QDialog* p) {
        if (auto* pChooser = qobject_cast<CSelectTemplateDialog*>(p)) {
            lstSeen << "chooser";
            // "Recently used" shows the settings' recent templates.
            auto* pRecent = pChooser->findChild<QListWidget*>("RecentlyListWidget");
            QVERIFY(pRecent);
            for (int i = 0; i < pRecent->count(); ++i)
                lstRecentShown << pRecent->item(i)->data(Qt::UserRole).toString();
            auto* pTable = pChooser->findChild<QTableWidget*>("TemplateTableWidget");
            QVERIFY(pTable);
            QTableWidgetItem* pItem = nullptr;
            for (int r = 0; r < pTable->rowCount(); ++r)
                if (pTable->item(r, 0)->text() == "second.kvs")
                    pItem = pTable->item(r, 0);
            QVERIFY(pItem);
            pTable->setCurrentItem(pItem);
            emit pTable->itemClicked(pItem);
            pChooser->findChild<QPushButton*>("OkButton")->click();
            return;
        }
        auto* pPicker = qobject_cast<MyDialog*>(p);
        QVERIFY(pPicker);
        lstSeen << "picker";
        QCOMPARE(pPicker->TemplatePath(), strFirst);
        QCOMPARE(pPicker->ThumbnailReads(), 1);
        pPicker->BrowseButton()->click();
        QCOMPARE(pPicker->TemplatePath(), strSecond);
        QCOMPARE(pPicker->ThumbnailReads(), 2);
        QCOMPARE(pPicker->TemplateThumbnail().size().height() > pPicker->TemplateThumbnail().size().width(), true);
        pPicker->GetFileDialog()->setDirectory(strMore);
        pPicker->GetFileDialog()->selectFile("\"q0.jpg\" \"q1.jpg\"");
        pPicker->OkButton()->setEnabled(true);
        pPicker->OkButton()->click();
    };
    QTest::mouseClick(W<QPushButton>(d, "AddPicButton"), Qt::LeftButton);
    QCOMPARE(lstSeen, (QStringList{"picker", "chooser"}));
    QCOMPARE(lstRecentShown, QStringList{strFirst});
    // The chosen template is recently used now, after the first.
    QCOMPARE(s.station->ConsoleInfo().lstRecentFunTemplate, (QStringList{strFirst, strSecond}));
    QVERIFY2(s.lstPrompts.isEmpty(), qPrintable(s.lstPrompts.join(" | ")));
    // The main window appended the files to this work, with the chosen
    // template from the first new picture on and its print size.
    QCOMPARE(pWork->pItemList->GetItemCnt(), 7);
    QCOMPARE(s.station->OpenWorks(), QList<MINILAB_WORK_INFO*>{pWork});
    QVariant path;
    pWork->pItemList->GetItemAttribute(6, ITEM_ATTRI_PATH, &path);
    QCOMPARE(QFileInfo(path.toString()).fileName(), QString("q1.jpg"));
    QCOMPARE(pWork->lstFunTemplates.size(), 2);
    QCOMPARE(pWork->lstFunTemplates.last().strTemplatePath, strSecond);
    QCOMPARE(GetItemTemplatePath(pWork, 5), strSecond);
    QCOMPARE(GetItemTemplatePath(pWork, 4), strFirst);
    QCOMPARE(pWork->pItemList->GetItemPrintSize(4), QSize(1800, 1200));
    QCOMPARE(pWork->pItemList->GetItemPrintSize(5), QSize(1200, 1800));
    QCOMPARE(pWork->pItemList->GetItemPrintSize(6), QSize(1200, 1800));
    // The pool pages on: two pages, the label says so.
    QCOMPARE(d->ImagePool()->GetTtlPageNumbers(), 2);
    QCOMPARE(W<QLabel>(d, "CurPageLabel")->text(), QString("1/2"));
    QVERIFY(W<QPushButton>(d, "RightPageBtn")->isEnabled());
}

// A work of two sizes sent as an operator prepares it: more copies of one
// picture at 4x6 and of another at 5x7, a picture passed, and the 4x6 crop
// of a square picture moved to its bottom. Each size gets an order folder
// of its own with the copies of that size, without the passed picture, and
// with the crop of that size.
void TestWorkDialogStation::mixedWorkToEachSizesFolder()
{
    RoadStation s({}, {QStringLiteral("4x6"), QStringLiteral("5x7")});
    const QColor red(200, 40, 40), green(40, 170, 60), blue(40, 60, 200);
    // The square picture: white above, black below.
    QImage halves(600, 600, QImage::Format_RGB32);
    halves.fill(Qt::black);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x)
            halves.setPixel(x, y, qRgb(255, 255, 255));
    const QString strHalves = s.dir.filePath("photos/halves.jpg");
    QVERIFY(QDir().mkpath(s.dir.filePath("photos")));
    QVERIFY(tessel::test::WriteBytes(strHalves, tessel::test::EncodeJpeg(halves, 95)));
    MINILAB_WORK_INFO* pWork =
        s.LoadFiles({s.Photo("a.jpg", red), s.Photo("b.jpg", green), s.Photo("c.jpg", blue), strHalves});
    QVERIFY(pWork);
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled(), 5000);
    CKVWorkImageDlg5* d = s.station->WorkDialog();
    QVERIFY(d);
    // 5x7 added through Add Size: its selector checks the size, one copy.
    s.answer = [pWork](QDialog* p) {
        pWork->boSize[1] = true;
        pWork->iCopies[1] = 1;
        p->done(1);
    };
    QVERIFY(QMetaObject::invokeMethod(d, "OnAddSizeBtn"));
    s.answer = {};
    QVERIFY(pWork->boSize[0] && pWork->boSize[1]);
    QTRY_VERIFY_WITH_TIMEOUT(d->CellWidgets().at(3).pAddBtn[0]->isVisible(), 10000);
    const MINILAB_CELL_WIDGETS& cell0 = d->CellWidgets().at(0);
    const MINILAB_CELL_WIDGETS& cell1 = d->CellWidgets().at(1);
    // Picture 0: two more 4x6 copies (its first size is checked).
    QVERIFY(cell0.pSizeRadio[0]->isChecked());
    QTest::mouseClick(cell0.pAddBtn[0], Qt::LeftButton);
    QTest::mouseClick(cell0.pAddBtn[0], Qt::LeftButton);
    // Picture 1: one more 5x7 copy.
    QTest::mouseClick(cell1.pSizeRadio[1], Qt::LeftButton);
    QVERIFY(cell1.pSizeRadio[1]->isChecked());
    QTest::mouseClick(cell1.pAddBtn[0], Qt::LeftButton);
    QCOMPARE(RecordOf(pWork, 0)->iPrintCount[0], 3);
    QCOMPARE(RecordOf(pWork, 0)->iPrintCount[1], 1);
    QCOMPARE(RecordOf(pWork, 1)->iPrintCount[0], 1);
    QCOMPARE(RecordOf(pWork, 1)->iPrintCount[1], 2);
    auto selectOnly = [pWork](int iItem) {
        for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i)
            pWork->pItemList->SetItemAttribute(i, ITEM_ATTRI_SELECT, i == iItem);
    };
    // Picture 2 passed.
    selectOnly(2);
    d->TogglePassSelectedItem();
    QVERIFY(RecordOf(pWork, 2)->bPass);
    // Picture 3: its 4x6 crop moved down as far as it goes.
    QTest::mouseClick(d->CellWidgets().at(3).pSizeRadio[0], Qt::LeftButton);
    selectOnly(3);
    QVERIFY(d->CellWidgets().at(3).pSizeRadio[0]->isChecked());
    auto* pDown = W<QPushButton>(d, "MovDownButton");
    pDown->setEnabled(true);
    const QRectF before4x6 = RecordOf(pWork, 3) ? RecordOf(pWork, 3)->rc4x6 : QRectF();
    for (int i = 0; i < 400 && pDown->isEnabled(); ++i)
        QVERIFY(QMetaObject::invokeMethod(d, "OnMoveDownBtn"));
    MINILAB_IMAGE_INFO* pMoved = RecordOf(pWork, 3);
    QVERIFY(pMoved);
    QVERIFY2(pMoved->rc4x6.y() > before4x6.y() + 20, qPrintable(QString::number(pMoved->rc4x6.y())));
    // Send.
    QTest::mouseClick(W<QPushButton>(d, "PriorityPrintButton"), Qt::LeftButton);
    QCOMPARE(s.lstPrompts, QStringList{"Attention: Are you sure you want to send this print job?"});
    QVERIFY(!s.station->OpenWorks().contains(pWork));
    QTRY_VERIFY_WITH_TIMEOUT(s.station->QueuedJobCount() == 0 && s.station->PrintWorks().isEmpty(), 120000);
    const QString strJobs = s.Jobs();
    const QStringList folders =
        QDir(strJobs + "/clientdata/orderdata").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 2);
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKvMonScene5"));
    QVERIFY(pScene);
    const auto release = qScopeGuard([&] { tool.ReleaseRZ7Class(&pScene); });
    // What each folder holds: its size (by the units' pages), and per unit
    // the picture it shows (by colour; "halves" for the square one, with
    // its lightness) and its copies.
    struct Folder
    {
        QString strSize;
        QMap<QString, int> copies;
        int iHalvesLightness = -1;
    };
    QList<Folder> found;
    for (const QString& strSN : folders) {
        QVERIFY(QFileInfo::exists(strJobs + "/clientdata/order/" + strSN + ".finish"));
        const QString strFolder = strJobs + "/clientdata/orderdata/" + strSN;
        Folder f;
        const QStringList rows = tessel::test::QueryRows(strFolder + "/ClientRecord.sqlite",
                                                         "SELECT ImagePath, Copy FROM ImageTable ORDER BY ImagePath");
        for (const QString& strRow : rows) {
            const QString strUnit = strRow.section('|', 0, 0);
            const int iCopies = strRow.section('|', 1, 1).toInt();
            QCOMPARE(pScene->LoadFile(strFolder + "/" + strUnit, 0), 1);
            double w = 0, h = 0;
            unsigned char bw = 0, bh = 0;
            pScene->GetMontWidthHeight(&w, &h, &bw, &bh);
            const double dRatio = qMax(w, h) / qMax(1.0, qMin(w, h));
            const QString strSize = qAbs(dRatio - 1.5) < 0.04 ? "4x6" : qAbs(dRatio - 1.4) < 0.04 ? "5x7" : "?";
            QVERIFY2(f.strSize.isEmpty() || f.strSize == strSize, qPrintable(strUnit));
            f.strSize = strSize;
            QImage thumb;
            QCOMPARE(pScene->GetThumbnail(strFolder + "/" + strUnit, &thumb), 1);
            const QColor mean = Mean(thumb, thumb.rect().adjusted(thumb.width() / 8, thumb.height() / 8,
                                                                  -thumb.width() / 8, -thumb.height() / 8));
            QString strPicture = "?";
            if (Near(mean, red, 40))
                strPicture = "red";
            else if (Near(mean, green, 40))
                strPicture = "green";
            else if (Near(mean, blue, 40))
                strPicture = "blue";
            else if (qAbs(mean.red() - mean.green()) < 20 && qAbs(mean.green() - mean.blue()) < 20) {
                strPicture = "halves";
                f.iHalvesLightness = mean.lightness();
            }
            QVERIFY2(!f.copies.contains(strPicture), qPrintable(strUnit + " " + mean.name()));
            f.copies.insert(strPicture, iCopies);
        }
        found.append(f);
    }
    std::sort(found.begin(), found.end(), [](const Folder& a, const Folder& b) { return a.strSize < b.strSize; });
    QCOMPARE(found.at(0).strSize, QString("4x6"));
    QCOMPARE(found.at(1).strSize, QString("5x7"));
    QCOMPARE(found.at(0).copies, (QMap<QString, int>{{"red", 3}, {"green", 1}, {"halves", 1}}));
    QCOMPARE(found.at(1).copies, (QMap<QString, int>{{"red", 1}, {"green", 2}, {"halves", 1}}));
    // The moved 4x6 crop shows mostly the black half; the 5x7 one, where
    // the loader centred it, both halves alike.
    QVERIFY2(found.at(0).iHalvesLightness + 40 < found.at(1).iHalvesLightness,
             qPrintable(QString("%1 vs %2").arg(found.at(0).iHalvesLightness).arg(found.at(1).iHalvesLightness)));
    QVERIFY2(s.lstPrompts.size() == 1, qPrintable(s.lstPrompts.join(" | ")));
}

// Camera photos with EXIF orientations, each with an embedded thumbnail:
// the cells show them as stored, turned only by the landscape turn; a
// photo touched in the dialog (Right, copies up and down, D up and down)
// keeps the crop its cell showed, and one whose crop was zoomed and moved
// prints that crop; every unit prints what its cell shows.
void TestWorkDialogStation::turnedPhotosPrintAsTheirCells()
{
    RoadStation s;
    const QStringList lstPhotos = {WriteTurnedPhoto(s.dir.filePath("photos/a.jpg"), 640, 400, 1),
                                   WriteTurnedPhoto(s.dir.filePath("photos/b.jpg"), 640, 400, 6),
                                   WriteTurnedPhoto(s.dir.filePath("photos/c.jpg"), 640, 400, 8),
                                   WriteTurnedPhoto(s.dir.filePath("photos/d.jpg"), 450, 600, 3),
                                   WriteTurnedPhoto(s.dir.filePath("photos/e.jpg"), 450, 600, 6)};
    MINILAB_WORK_INFO* pWork = s.LoadFiles(lstPhotos);
    QVERIFY(pWork);
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled(), 5000);
    CKVWorkImageDlg5* d = s.station->WorkDialog();
    QVERIFY(d);
    QTRY_VERIFY_WITH_TIMEOUT(d->isVisible(), 5000);
    CKvListItem5* pList = pWork->pItemList;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (int i = 0; i < lstPhotos.size(); ++i)
                if (pList->GetItemThumbImage(i).isNull())
                    return false;
            return true;
        }(),
        20000);
    // The second photo, touched as an operator does.
    for (const auto& key : {std::make_pair(Qt::Key_Right, Qt::NoModifier), std::make_pair(Qt::Key_Plus, Qt::KeypadModifier),
                            std::make_pair(Qt::Key_Minus, Qt::KeypadModifier), std::make_pair(Qt::Key_F10, Qt::NoModifier),
                            std::make_pair(Qt::Key_F9, Qt::NoModifier)})
        QTest::keyClick(d, key.first, key.second);
    QVERIFY(RecordOf(pWork, 1));
    // The last photo's crop moved, zoomed and moved again with the
    // dialog's buttons; the others keep the frame their cells show.
    for (int i = 0; i < lstPhotos.size(); ++i)
        pList->SetItemAttribute(i, ITEM_ATTRI_SELECT, i == 4);
    for (int n = 0; n < 8; ++n)
        d->ZoomCropRect(1);
    d->MoveCropRect(10, 1);
    d->MoveCropRect(5, 3);
    QVERIFY(RecordOf(pWork, 4));
    QList<QRectF> frames;
    for (int i = 0; i < lstPhotos.size(); ++i)
        frames << (RecordOf(pWork, i) ? CropRect(*RecordOf(pWork, i), 0) : QRectF());
    QList<QImage> cells;
    for (int i = 0; i < lstPhotos.size(); ++i)
        cells << pList->GetItemThumbImage(i);
    // Each cell is its photo as stored, turned by the item's angle.
    for (int i = 0; i < lstPhotos.size(); ++i) {
        QVariant v;
        pList->GetItemAttribute(i, ITEM_ATTRI_ROTATE, &v);
        QImageReader reader(lstPhotos.at(i));
        reader.setAutoTransform(false);
        const QImage stored = reader.read();
        const double e = ShapeDifference(stored.transformed(QTransform().rotate(v.toDouble())), cells.at(i));
        QVERIFY2(e >= 0 && e < 10, qPrintable(QString("cell %1 at angle %2: difference %3").arg(i).arg(v.toDouble()).arg(e)));
    }
    QTest::mouseClick(W<QPushButton>(d, "PriorityPrintButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(s.station->QueuedJobCount() == 0 && s.station->PrintWorks().isEmpty(), 120000);
    const QString strJobs = s.Jobs();
    const QStringList folders = QDir(strJobs + "/clientdata/orderdata").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    const QString strFolder = strJobs + "/clientdata/orderdata/" + folders.first();
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKvMonScene5"));
    QVERIFY(pScene);
    for (int i = 0; i < lstPhotos.size(); ++i) {
        QCOMPARE(pScene->LoadFile(strFolder + QString("/%1.kvs").arg(i), 0), 1);
        const QImage unit = pScene->GetMonImage();
        // The cell's picture, cut to the page's proportions, or at the
        // frame the dialog shows over it (in the cell's picture box, the
        // picture centred in it).
        QImage want = CentredPart(cells.at(i), unit.size());
        if (!frames.at(i).isEmpty()) {
            const QRect box = FitIntoArea(220, 220, cells.at(i).width(), cells.at(i).height());
            want = cells.at(i).copy(frames.at(i).translated(-box.topLeft()).toRect());
        }
        const double e = ShapeDifference(want, unit);
        QVERIFY2(e >= 0 && e < 10, qPrintable(QString("unit %1 (%2 x %3) against its cell (%4 x %5): difference %6")
                                                  .arg(i).arg(unit.width()).arg(unit.height())
                                                  .arg(cells.at(i).width()).arg(cells.at(i).height()).arg(e)));
    }
    tool.ReleaseRZ7Class(&pScene);
}

void TestWorkDialogStation::editedPhotosShowWhatPrints_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("fileDialogPixels");
    QTest::newRow("painted over") << "painted" << 1 << false;
    QTest::newRow("cropped") << "cropped" << 1 << true;
    QTest::newRow("cropped, orientation 6") << "cropped" << 6 << true;
    QTest::newRow("one pixel") << "pixel" << 1 << true;
}

// Photos edited by a program that kept the camera's thumbnail of the
// picture as it was taken: painted over (the thumbnail of the photo's
// shape shows another picture), cropped to a square off the centre, and
// brought down to one blue pixel. Each is the second picture of a work: its
// cell shows inside its frame what its unit prints. The file dialog shows
// the photo's own pixels where the thumbnail has another shape, and keeps
// the thumbnail, as file managers do, where it has the photo's.
void TestWorkDialogStation::editedPhotosShowWhatPrints()
{
    QFETCH(QString, edit);
    QFETCH(int, orientation);
    QFETCH(bool, fileDialogPixels);
    RoadStation s;
    const QImage taken = tessel::test::GradientPicture(900, 600);
    QImage edited;
    if (edit == "painted") {
        edited = taken;
        QPainter painter(&edited);
        painter.fillRect(QRect(180, 120, 540, 360), QColor(20, 40, 220));
    } else if (edit == "cropped") {
        edited = taken.copy(480, 100, 400, 400);
    } else {
        edited = QImage(1, 1, QImage::Format_RGB32);
        edited.fill(QColor(20, 40, 220));
    }
    const QImage cameraThumb = taken.scaled(240, 160, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString strFolder = s.dir.filePath("photos");
    const QString strFirst = WritePlainPhoto(strFolder + "/a.jpg", 600, 400, QColor(200, 120, 40));
    const QString strEdited = strFolder + "/b.jpg";
    QVERIFY(tessel::test::WriteBytes(strEdited, tessel::test::MakeExifJpeg(edited, orientation, cameraThumb, 95)));
    MINILAB_WORK_INFO* pWork = s.LoadFiles({strFirst, strEdited});
    QVERIFY(pWork);
    QCOMPARE(pWork->pItemList->GetItemCnt(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(s.Settled(), 5000);
    CKVWorkImageDlg5* d = s.station->WorkDialog();
    QVERIFY(d);
    QTRY_VERIFY_WITH_TIMEOUT(d->isVisible(), 5000);
    CKvListItem5* pList = pWork->pItemList;
    // The cell once its picture is read (a camera's thumbnail is no more
    // than a placeholder); what it shows, the comparison below tells.
    (void)QTest::qWaitFor(
        [&] { return !pList->GetItemThumbImage(1).isNull() && !pList->IsItemThumbReplaceable(1); }, 20000);
    const QImage cell = PaintCell(d, 1, d->ThumbWidth() + d->MontMarginW(), d->ThumbWidth() + d->MontMarginH(), 0, 0);
    const QRect frame = FrameBox(cell, QColor(45, 177, 249));
    QVERIFY2(frame.width() > 20 && frame.height() > 20, "no frame in the cell");
    // Sent as the window sends it.
    QTest::mouseClick(W<QPushButton>(d, "PriorityPrintButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(s.station->QueuedJobCount() == 0 && s.station->PrintWorks().isEmpty(), 120000);
    const QStringList folders =
        QDir(s.Jobs() + "/clientdata/orderdata").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    auto* pScene = Create<CKvMonScene5>(tessel::ProgramFolder(), "CKvMonScene5");
    QVERIFY(pScene);
    const auto release = qScopeGuard([&] { CKVTool5().ReleaseRZ7Class(&pScene); });
    QCOMPARE(pScene->LoadFile(s.Jobs() + "/clientdata/orderdata/" + folders.first() + "/1.kvs", 0), 1);
    const QImage unit = pScene->GetMonImage();
    QVERIFY(!unit.isNull());
    const double e = FrameAgainstUnit(cell, frame, unit);
    QVERIFY2(e >= 0 && e < 8, qPrintable(QString("the cell inside its frame %1 x %2 against its unit %3 x %4: "
                                                 "difference %5")
                                             .arg(frame.width()).arg(frame.height()).arg(unit.width())
                                             .arg(unit.height()).arg(e)));

    // The file dialog's thumbnail page over the photos' folder.
    CKvShellFileDialog shell(nullptr, Qt::WindowFlags());
    shell.setFixedSize(720, 530);
    CKvFileDialog* fd = shell.GetFileDialog();
    fd->setGeometry(210, 10, 510, 400);
    fd->setFileMode(QFileDialog::ExistingFiles);
    fd->setNameFilter("All Image Files (*.jpg *.jpeg)");
    fd->SetThumbnailSize(120, 120);
    fd->findChild<QToolButton*>("ThumbnailModeBtn")->click();
    fd->EnterDirectory(strFolder);
    CDrawThumbThread* pThread = fd->DrawThumbThread();
    QVERIFY(pThread);
    auto shown = [&] {
        for (int i = 0; i < pThread->Count(); ++i) {
            const tagTHUMB_ITEM entry = pThread->TakeImage(i);
            if (QFileInfo(entry.strPath) == QFileInfo(strEdited))
                return entry.image;
        }
        return QImage();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!shown().isNull(), 20000);
    const QImage thumb = shown();
    if (fileDialogPixels) {
        const double f = ShapeDifference(CentredPart(thumb, unit.size()), unit);
        QVERIFY2(f >= 0 && f < 8, qPrintable(QString("the file dialog's thumbnail %1 x %2 against the unit: "
                                                     "difference %3")
                                                 .arg(thumb.width()).arg(thumb.height()).arg(f)));
    } else {
        const double f = ShapeDifference(thumb, cameraThumb);
        QVERIFY2(f >= 0 && f < 8, qPrintable(QString("the file dialog's thumbnail %1 x %2 against the camera's: "
                                                     "difference %3")
                                                 .arg(thumb.width()).arg(thumb.height()).arg(f)));
    }
}

QTEST_MAIN(TestWorkDialogStation)
#include "tst_workdialog_station.moc"
