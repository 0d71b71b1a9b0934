// The crop frame stays on the photo, through the files road: photos of six
// shapes printed at 4x6, 6x8 and 6x9, their frames dragged in the work
// dialog's cells to each edge and corner and far past it, moved with the
// edit dialog's Print Range arrows and Enlarge, turned with Rotate 90 (in
// both dialogs) and zoomed; every unit in the order folders is rendered and
// must show photo only: no white band where the frame left the photo. A
// photo replaced on the card by one of other sides after its frame was
// dragged is not printed stretched: it is left out and named, as one that
// can no longer be read is.

#include "RoadUnits.h"
#include "RoadDriver.h"

#include "C837MiniLab.h"
#include "CImageProcessDialog5.h"
#include "CKVWorkImageDlg5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "MinilabDialogs.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PhotoFiles.h"
#include "SqlRows.h"
#include "SystemDiagnosis.h"
#include "TestSupport.h"
#include "WorkDialogStation.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QCheckBox>
#include <QGraphicsSceneMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <QtTest>

#include <memory>

using namespace tessel::road;
using namespace tessel::test;

namespace {

struct Shape
{
    const char* pszName;
    QSize size;
};
// At least as large as the pages they print on, so that no unit enlarges
// its photo (an enlarged photo's last line blends with the paper beside it).
const Shape kShapes[] = {{"3x2", {2800, 1866}},  {"2x3", {1866, 2800}},  {"4x3", {2800, 2100}},
                         {"16x9", {3200, 1800}}, {"3x1", {5400, 1800}},  {"square", {2800, 2800}}};

// What is done to each photo of a shape, in this order.
enum Step
{
    DragLeft,
    DragRight,
    DragUp,
    DragDown,
    DragUpLeft,
    DragUpRight,
    DragDownLeft,
    DragDownRight,
    TurnThenDrag,     // the work dialog's Rotate 90, then a drag down and right
    ApplyHeldTurn,    // dragged down, then Apply setting with the turned photo's setting held
    RangeArrows,      // the edit dialog's Print Range: Reduce twice, up and left to the end, Enlarge
    RotateAndZoom,    // the edit dialog's Rotate 90, Zoom in, then the arrows down to the end
    kSteps
};
const char* const kStepNames[kSteps] = {"drag left",        "drag right",     "drag up",       "drag down",
                                        "drag up-left",     "drag up-right",  "drag down-left", "drag down-right",
                                        "turn, then drag",  "held turn applied", "range arrows",
                                        "rotate 90, zoom in"};
// The work dialog's size classes of the three papers and the edit dialog's radios.
const int kClasses[3] = {0, 2, 3};
const char* const kPaperNames[3] = {"4x6", "6x8", "6x9"};
const char* const kRadios[3] = {"4X6Radio", "6X8Radio", "6X9Radio"};

// The photo: colours far from white everywhere.
QImage Photo(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(40 + 150 * x / size.width(), 40 + 150 * y / size.height(), 90));
    return image;
}

// The share of the page that is paper: pixels near white.
double PaperShare(const QImage& page)
{
    const QImage small = page.convertToFormat(QImage::Format_RGB32)
                             .scaled(page.size() / 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    qint64 n = 0;
    for (int y = 0; y < small.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x)
            if (qRed(line[x]) > 225 && qGreen(line[x]) > 225 && qBlue(line[x]) > 225)
                ++n;
    }
    return small.isNull() ? 1.0 : double(n) / (qint64(small.width()) * small.height());
}

// Whether an outer row or column of the page is mostly paper: a frame on
// the photo's very edge that leaves the last line partly white.
QString PaperEdge(const QImage& page)
{
    const QImage img = page.convertToFormat(QImage::Format_RGB32);
    auto white = [](QRgb c) { return qRed(c) > 225 && qGreen(c) > 225 && qBlue(c) > 225; };
    const int w = img.width(), h = img.height();
    int top = 0, bottom = 0, left = 0, right = 0;
    for (int x = 0; x < w; ++x) {
        top += white(img.pixel(x, 0));
        bottom += white(img.pixel(x, h - 1));
    }
    for (int y = 0; y < h; ++y) {
        left += white(img.pixel(0, y));
        right += white(img.pixel(w - 1, y));
    }
    QStringList edges;
    if (2 * top > w)
        edges << QStringLiteral("top");
    if (2 * bottom > w)
        edges << QStringLiteral("bottom");
    if (2 * left > h)
        edges << QStringLiteral("left");
    if (2 * right > h)
        edges << QStringLiteral("right");
    return edges.join(QLatin1Char(' '));
}

using tessel::test::workdialog::MouseEvent;

void SelectOnly(CKvListItem5* pList, int iItem)
{
    for (int i = 0; i < pList->GetItemCnt(); ++i)
        pList->SetItemAttribute(i, ITEM_ATTRI_SELECT, i == iItem);
}

// Press at the frame's centre and move the pointer far the given way.
void DragFrame(CKVWorkImageDlg5* d, MINILAB_WORK_INFO* pWork, int iItem, int k, QPointF way)
{
    const MINILAB_IMAGE_INFO* p = WorkItemRecord(pWork, iItem);
    QPointF centre(d->ThumbWidth() / 2.0, d->ThumbWidth() / 2.0);
    if (p && CropRect(*p, k).width() > 0)
        centre = CropRect(*p, k).center();
    MouseEvent press(QEvent::GraphicsSceneMousePress, centre, Qt::LeftButton, Qt::LeftButton);
    QMetaObject::invokeMethod(d, "OnItemPress", Q_ARG(QGraphicsSceneMouseEvent*, &press.e), Q_ARG(int, iItem));
    for (int n = 1; n <= 4; ++n) {
        MouseEvent move(QEvent::GraphicsSceneMouseMove, centre + way * (150.0 * n), Qt::NoButton, Qt::LeftButton);
        QMetaObject::invokeMethod(d, "OnItemMouseMove", Q_ARG(QGraphicsSceneMouseEvent*, &move.e), Q_ARG(int, -1));
    }
}

void EditInWorkDialog(MINILAB_WORK_INFO* pWork)
{
    CKvListItem5* pList = pWork->pItemList;
    const tessel::test::workdialog::DialogOverWork d(pWork);
    const QPointF ways[8] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < pList->GetItemCnt(); ++i) {
        const int step = i % kSteps;
        if (step == RangeArrows || step == RotateAndZoom)
            continue;
        const int cell = i % std::max(1, d->CellCount());
        for (int k : kClasses) {
            if (QAbstractButton* pRadio = d->SizeGroups().value(cell)->button(7 * cell + k))
                pRadio->setChecked(true);
            if (step == TurnThenDrag) {
                SelectOnly(pList, i);
                QMetaObject::invokeMethod(d.get(), "OnRotateRightBtnClick");
                DragFrame(d.get(), pWork, i, k, QPointF(1, 1));
            } else if (step == ApplyHeldTurn) {
                DragFrame(d.get(), pWork, i, k, QPointF(0, 1));
            } else {
                DragFrame(d.get(), pWork, i, k, ways[step]);
            }
        }
        if (step == ApplyHeldTurn) {
            // The photo before this one was turned in every size: its
            // setting held and applied to this one.
            auto* pHold = d->findChild<QCheckBox*>(QStringLiteral("HoldSettingCheck"));
            QVERIFY(pHold);
            SelectOnly(pList, i - 1);
            pHold->setChecked(true);
            QMetaObject::invokeMethod(d.get(), "OnHoldSetCheck");
            SelectOnly(pList, i);
            QMetaObject::invokeMethod(d.get(), "OnApplySetBtn");
            pHold->setChecked(false);
            QMetaObject::invokeMethod(d.get(), "OnHoldSetCheck");
        }
    }
    SelectOnly(pList, -1);
    d->FlushPendingWrites();
}

void Click(QWidget* d, const char* name, int n = 1)
{
    auto* p = d->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(p, name);
    for (int i = 0; i < n; ++i)
        if (p->isEnabled())
            p->click();
}

void EditInEditDialog(MINILAB_WORK_INFO* pWork)
{
    QList<MINILAB_WORK_INFO*> works{pWork};
    int iCurrent = 0;
    int iCounter = 0;
    MINILAB_IMAGEDLG_INFO info;
    info.pEditWorkList = &works;
    info.piCurrentWork = &iCurrent;
    info.piEditCounter = &iCounter;
    info.strAppFolder = BuiltProgramFolder();
    for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i) {
        const int step = i % kSteps;
        if (step != RangeArrows && step != RotateAndZoom)
            continue;
        info.iItemIndex = i;
        CImageProcessDialog5 d(&info, 1280, 1024, nullptr, Qt::Widget);
        QMetaObject::invokeMethod(&d, "slotInitItem");
        auto* pTab = d.findChild<QTabWidget*>(QStringLiteral("FunctionTab"));
        QVERIFY(pTab);
        for (const char* radio : kRadios) {
            auto* pRadio = d.findChild<QRadioButton*>(QString::fromLatin1(radio));
            QVERIFY2(pRadio, radio);
            pRadio->click();
            if (step == RangeArrows) {
                pTab->setCurrentIndex(0);
                Click(&d, "RectReduceButton", 2);
                Click(&d, "moveTopButton", 200);
                Click(&d, "moveLeftButton", 200);
                Click(&d, "RectEnlargeButton", 8);
                Click(&d, "moveBottomButton", 200);
                Click(&d, "RectEnlargeButton", 8);
            } else {
                pTab->setCurrentIndex(1);
                Click(&d, "RotateRight90Button");
                Click(&d, "ImageZoomInButton", 6);
                pTab->setCurrentIndex(0);
                Click(&d, "moveBottomButton", 200);
                Click(&d, "moveRightButton", 200);
            }
        }
        d.FlushPendingWrites();
    }
}

} // namespace

class RoadFramesTest : public QObject
{
    Q_OBJECT

private slots:
    void unitsShowPhotoOnly();
    void photoReplacedAfterItsFrameWasDragged();
};

void RoadFramesTest::unitsShowPhotoOnly()
{
    QTemporaryDir dir;
    RoadOptions options;
    options.strHome = dir.filePath(QStringLiteral("home"));
    options.strPrintJobFolder = dir.filePath(QStringLiteral("jobs"));
    options.iTimeoutSeconds = 400;
    options.printers.append({QStringLiteral("SN-FRAME"), {QStringLiteral("4x6"), QStringLiteral("6x8"), QStringLiteral("6x9")}});
    options.lstAddSizes = {QStringLiteral("6x8"), QStringLiteral("6x9")};
    QStringList lstNames;
    for (const Shape& shape : kShapes)
        for (int step = 0; step < kSteps; ++step) {
            const QString strFile = dir.filePath(QStringLiteral("photos/%1_%2.jpg").arg(options.lstFiles.size(), 3, 10, QLatin1Char('0')).arg(QLatin1String(shape.pszName)));
            QDir().mkpath(QFileInfo(strFile).path());
            WriteBytes(strFile, EncodeJpeg(Photo(shape.size), 95));
            options.lstFiles << strFile;
            lstNames << QStringLiteral("%1 photo, %2").arg(QLatin1String(shape.pszName), QLatin1String(kStepNames[step]));
        }
    options.workLoaded = [&](C837MiniLab&, MINILAB_WORK_INFO* pWork) {
        EditInWorkDialog(pWork);
        EditInEditDialog(pWork);
    };
    RoadSummary summary;
    QCOMPARE(RunRoad(options, &summary), 0);
    QVERIFY2(summary.strError.isEmpty(), qPrintable(summary.strError));

    // The order folders by paper: the long side of their pages.
    QHash<int, QString> folders;
    const QString strParent = summary.strPrintJobFolder + QStringLiteral("/clientdata/orderdata/");
    for (const QString& strSN : QDir(strParent).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QImage page = RenderUnit(strParent + strSN + QStringLiteral("/0.kvs"));
        const int iLong = std::max(page.width(), page.height());
        folders.insert(iLong == 1844 ? 0 : iLong == 2434 ? 1 : iLong == 2740 ? 2 : -1, strParent + strSN);
    }
    QStringList lstWrong;
    for (int paper = 0; paper < 3; ++paper) {
        QVERIFY2(folders.contains(paper), qPrintable(QStringLiteral("no order folder of %1").arg(QLatin1String(kPaperNames[paper]))));
        for (int i = 0; i < options.lstFiles.size(); ++i) {
            const QImage page = RenderUnit(folders.value(paper) + QStringLiteral("/%1.kvs").arg(i));
            if (page.isNull()) {
                lstWrong << QStringLiteral("%1 at %2: no unit").arg(lstNames[i], QLatin1String(kPaperNames[paper]));
                continue;
            }
            // TESSEL_FRAMES_SHOTS names a folder that keeps every unit's page.
            const QString strShots = qEnvironmentVariable("TESSEL_FRAMES_SHOTS");
            if (!strShots.isEmpty())
                page.save(strShots + QStringLiteral("/%1_%2.png").arg(QLatin1String(kPaperNames[paper])).arg(i, 3, 10, QLatin1Char('0')));
            const double dPaper = PaperShare(page);
            // An outer line of paper on any side: a unit whose photo ends
            // on the page's edge there (the frame flush with the photo's
            // edge) must still print that last column or row as picture.
            const QString strEdge = PaperEdge(page);
            if (!strEdge.isEmpty())
                lstWrong << QStringLiteral("%1 at %2: the %3 line of the %4 x %5 page is paper")
                                .arg(lstNames[i], QLatin1String(kPaperNames[paper]), strEdge)
                                .arg(page.width()).arg(page.height());
            if (dPaper > 0.003)
                lstWrong << QStringLiteral("%1 at %2: %3 % of the %4 x %5 page is paper")
                                .arg(lstNames[i], QLatin1String(kPaperNames[paper]))
                                .arg(100.0 * dPaper, 0, 'f', 1).arg(page.width()).arg(page.height());
        }
    }
    for (const QString& strWrong : lstWrong)
        qWarning("%s", qPrintable(strWrong));
    QVERIFY2(lstWrong.isEmpty(), qPrintable(QStringLiteral("%1 of %2 units show paper (each named above)")
                                                .arg(lstWrong.size()).arg(3 * options.lstFiles.size())));
}

void RoadFramesTest::photoReplacedAfterItsFrameWasDragged()
{
    QTemporaryDir dir;
    RoadOptions options;
    options.strHome = dir.filePath(QStringLiteral("home"));
    options.strPrintJobFolder = dir.filePath(QStringLiteral("jobs"));
    options.printers.append({QStringLiteral("SN-SWAP"), {QStringLiteral("4x6")}});
    // Photo 0 has its frame dragged and is replaced, photo 1 is replaced
    // with its frame untouched, photo 2 has its frame dragged and stays.
    for (int i = 0; i < 3; ++i) {
        const QString strFile = dir.filePath(QStringLiteral("card/%1.jpg").arg(i));
        QDir().mkpath(QFileInfo(strFile).path());
        QVERIFY(WriteBytes(strFile, EncodeJpeg(Photo(QSize(2560, 1600)), 90)));
        options.lstFiles << strFile;
    }
    options.workLoaded = [&](C837MiniLab&, MINILAB_WORK_INFO* pWork) {
        CKvListItem5* pList = pWork->pItemList;
        {
            const tessel::test::workdialog::DialogOverWork d(pWork);
            for (int i : {0, 2})
                DragFrame(d.get(), pWork, i, 0, QPointF(1, 0));
            SelectOnly(pList, -1);
            d->FlushPendingWrites();
        }
        for (int i : {0, 2}) {
            const MINILAB_IMAGE_INFO* p = WorkItemRecord(pWork, i);
            QVERIFY2(p && CropRect(*p, 0).width() > 0, "the drag set no crop");
        }
        // The card's photos 0 and 1 are replaced by portrait photos.
        for (int i : {0, 1})
            QVERIFY(WriteBytes(options.lstFiles.at(i), EncodeJpeg(Photo(QSize(1080, 1920)), 90)));
    };
    RoadSummary summary;
    QCOMPARE(RunRoad(options, &summary), 0);
    QVERIFY2(summary.strError.isEmpty(), qPrintable(summary.strError));
    const QString strParent = summary.strPrintJobFolder + QStringLiteral("/clientdata/orderdata/");
    const QStringList lstFolders = QDir(strParent).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(lstFolders.size(), 1);
    const QString strFolder = strParent + lstFolders.first();
    for (int i : {0, 1})
        QVERIFY2(!QFileInfo::exists(strFolder + QStringLiteral("/%1.kvs").arg(i)),
                 qPrintable(QStringLiteral("photo %1, replaced by one of other sides, was printed").arg(i)));
    const QImage page = RenderUnit(strFolder + QStringLiteral("/2.kvs"));
    QCOMPARE(page.size(), QSize(1844, 1240));
    QCOMPARE(PaperEdge(page), QString());
    // Each replaced photo is named in the station's rows.
    const QStringList lstNotes = tessel::test::QueryRows(
        options.strHome + QStringLiteral("/Kelv/Tessel/Record.sqlite"),
        QStringLiteral("SELECT Note FROM System_Diagnosis_Table WHERE SystemCodeId = %1").arg(kSystemCodePrintsSkipped));
    QCOMPARE(lstNotes.size(), 2);
    for (int i : {0, 1})
        QVERIFY2(lstNotes.at(i).contains(options.lstFiles.at(i) +
                                         QStringLiteral(" has changed since it was chosen (1080 x 1920 pixels, "
                                                        "chosen at 2560 x 1600)")),
                 qPrintable(lstNotes.at(i)));
}

QTEST_MAIN(RoadFramesTest)
#include "tst_road_frames.moc"
