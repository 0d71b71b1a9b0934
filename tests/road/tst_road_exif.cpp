// Chosen photos print as every viewer shows them. Each photo of a table
// (EXIF orientation 1 to 8, the mirrored 2, 4, 5 and 7 among them; stored
// landscape and portrait; with and without the camera's thumbnail) goes
// through the files road beside a control photo whose stored pixels are the
// first one's as a standard tool (ImageMagick's convert -auto-orient) stands
// it upright, with orientation 1: the file dialog's thumbnail, the work
// dialog's cell and the printed unit of each photo must equal those of its
// control. Two pairs get a moved crop and two a quarter turn in the real
// work dialog. The same road is then killed during production and resumed:
// the restored work's units must equal the first road's.
//
// The test program is also its own road child: with TESSEL_EXIF_CHILD set
// it runs one road (possibly killing itself) and prints the summary line.

#include "RoadUnits.h"
#include "RoadDriver.h"
#include "WorkDialogStation.h"

#include "C837MiniLab.h"
#include "CImageProcessDialog5.h"
#include "CKvImgRW5.h"
#include "KvPictureReading.h"
#include "PromptLayer.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsView>
#include <QPainter>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <QtTest>

#include <cmath>

using namespace tessel::road;
using namespace tessel::test;

namespace {

using ExifCase = tessel::test::ExifPhotoCase;

// The cases whose pairs get a moved crop, and those whose pairs get a turn.
const int kCropCases[] = {9, 25};  // orientations 6 and 5, landscape, with thumbnail
const int kTurnCases[] = {14, 30}; // orientations 8 and 7, portrait, plain

// Writes the photo and its control; the photo at item 2i, the control at
// 2i + 1 (the names keep that order). The control's pixels are the photo's
// as the standard tool stands them upright; *pstrError tells why there is
// none.
QStringList WritePair(const QString& strFolder, int i, const ExifCase& c, QString* pstrError)
{
    const QImage stored = GradientPicture(c.bPortrait ? 450 : 640, c.bPortrait ? 600 : 400);
    auto thumbOf = [&](const QImage& image) {
        return c.bThumb ? image.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation) : QImage();
    };
    const QString strPhoto = strFolder + QLatin1Char('/') + c.Name('c', i) + QStringLiteral("_a_photo.jpg");
    const QString strControl = strFolder + QLatin1Char('/') + c.Name('c', i) + QStringLiteral("_b_control.jpg");
    WriteBytes(strPhoto, MakeExifJpeg(stored, c.iOrientation, thumbOf(stored), 95));
    const QImage upright = UprightByStandardTool(strPhoto, pstrError);
    if (upright.isNull())
        return {};
    // The tool and the test's own table of mirrors and turns agree.
    const QImage want = UprightAsViewersShow(stored, c.iOrientation);
    const double d = upright.size() == want.size() ? MeanChannelDifference(upright, want) : -1;
    if (d < 0 || d > 3) {
        *pstrError = QStringLiteral("%1: the tool's upright picture %2 x %3, the table's %4 x %5, difference %6")
                         .arg(c.Name('c', i)).arg(upright.width()).arg(upright.height()).arg(want.width())
                         .arg(want.height()).arg(d);
        return {};
    }
    WriteBytes(strControl, MakeExifJpeg(upright, 1, thumbOf(upright), 95));
    return {strPhoto, strControl};
}

// Writes the photo and control of every case, in the cases' order, into
// plstFiles; false with *pstrError at the first pair that could not be made.
bool WritePairs(const QString& strFolder, const QList<ExifCase>& cases, QStringList* plstFiles, QString* pstrError)
{
    for (int i = 0; i < cases.size(); ++i) {
        const QStringList pair = WritePair(strFolder, i, cases[i], pstrError);
        if (pair.size() != 2)
            return false;
        *plstFiles << pair;
    }
    return true;
}

// The mean channel difference of two pictures at a sixteenth of their size;
// -1 when their sizes differ.
double Difference(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return -1;
    const QSize small(std::max(8, a.width() / 16), std::max(8, a.height() / 16));
    return MeanChannelDifference(
        a.convertToFormat(QImage::Format_RGB32).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
        b.convertToFormat(QImage::Format_RGB32).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The finished order folder of a road (one job of one size).
QString FinishedFolder(const QString& strJobs)
{
    const QStringList finished =
        QDir(strJobs + QStringLiteral("/clientdata/order")).entryList({QStringLiteral("*.finish")}, QDir::Files);
    if (finished.size() != 1)
        return QString();
    QString strSN = finished.first();
    strSN.chop(int(strlen(".finish")));
    return strJobs + QStringLiteral("/clientdata/orderdata/") + strSN;
}

// What the operator does in the work dialog before sending the work: the
// cells are read and shown, the crop pair's crop is moved left three steps
// and the turn pair is turned by a quarter to the right. The cells are
// painted after the steps (into pCells when given).
void EditInWorkDialog(MINILAB_WORK_INFO* pWork, QList<QImage>* pCells)
{
    using namespace tessel::test::workdialog;
    CKvListItem5* pList = pWork->pItemList;
    const DialogOverWork d(pWork);
    // Choosing a cell sets the step buttons for its frame; here they start
    // enabled for each picture.
    auto selectOnly = [&](int iItem) {
        for (int i = 0; i < pList->GetItemCnt(); ++i)
            pList->SetItemAttribute(i, ITEM_ATTRI_SELECT, i == iItem);
        for (const char* name : {"MovLeftButton", "MovRightButton", "MovUpButton", "MovDownButton", "ZoomOutButton",
                                 "ZoomInButton"})
            if (auto* p = W<QPushButton>(d.get(), name))
                p->setEnabled(true);
    };
    for (int iCase : kCropCases)
        for (int iItem : {2 * iCase, 2 * iCase + 1}) {
            selectOnly(iItem);
            for (int n = 0; n < 3; ++n)
                QMetaObject::invokeMethod(d.get(), "OnMoveLeftBtn");
        }
    for (int iCase : kTurnCases)
        for (int iItem : {2 * iCase, 2 * iCase + 1}) {
            selectOnly(iItem);
            QMetaObject::invokeMethod(d.get(), "OnRotateRightBtnClick");
        }
    selectOnly(-1);
    if (pCells)
        for (int i = 0; i < pList->GetItemCnt(); ++i)
            pCells->append(PaintCell(d.get(), i));
    d->FlushPendingWrites();
}

RoadOptions ExifRoadOptions(const QString& strRoot, const QStringList& lstFiles)
{
    RoadOptions options;
    options.strHome = strRoot + QStringLiteral("/home");
    options.strPrintJobFolder = strRoot + QStringLiteral("/jobs");
    options.iTimeoutSeconds = 240;
    options.printers.append({QStringLiteral("SN-EXIF"), {QStringLiteral("4x6")}});
    options.lstFiles = lstFiles;
    return options;
}

// The road child: TESSEL_EXIF_CHILD names the root folder, TESSEL_EXIF_MODE
// is "killed" (edits, then SIGKILL during production) or "resume".
int RunChild()
{
    const QString strRoot = qEnvironmentVariable("TESSEL_EXIF_CHILD");
    const QString strMode = qEnvironmentVariable("TESSEL_EXIF_MODE");
    QStringList lstFiles;
    QFile list(strRoot + QStringLiteral("/files.txt"));
    if (list.open(QIODevice::ReadOnly))
        lstFiles = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    RoadOptions options = ExifRoadOptions(strRoot, strMode == QLatin1String("resume") ? QStringList() : lstFiles);
    if (strMode == QLatin1String("resume")) {
        options.bResume = true;
    } else {
        options.strKillAt = QStringLiteral("production");
        options.workLoaded = [](C837MiniLab&, MINILAB_WORK_INFO* pWork) { EditInWorkDialog(pWork, nullptr); };
    }
    RoadSummary summary;
    const int iResult = RunRoad(options, &summary);
    QTextStream(stdout) << summary.toJson() << '\n';
    return iResult;
}

QJsonObject Child(const QString& strRoot, const QString& strMode, bool* pbKilled, QString* pstrOutput)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSEL_EXIF_CHILD"), strRoot);
    env.insert(QStringLiteral("TESSEL_EXIF_MODE"), strMode);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    child.waitForFinished(300000);
    *pstrOutput = QString::fromUtf8(child.readAll());
    *pbKilled = child.exitStatus() == QProcess::CrashExit;
    const QStringList lines = pstrOutput->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (it->startsWith(QLatin1Char('{')))
            return QJsonDocument::fromJson(it->toUtf8()).object();
    return {};
}

} // namespace

class RoadExifTest : public QObject
{
    Q_OBJECT

private slots:
    void chosenPhotosPrintUpright();
    void editDialogShowsAndSavesUpright();
};

void RoadExifTest::chosenPhotosPrintUpright()
{
    QTemporaryDir dir;
    const QString strPhotos = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(strPhotos);
    const QList<ExifCase> cases = tessel::test::ExifPhotoCases();
    QStringList lstFiles;
    QString strPairError;
    QVERIFY2(WritePairs(strPhotos, cases, &lstFiles, &strPairError), qPrintable(strPairError));
    // What differs from its control, each on a line of its own.
    QStringList lstWrong;
    auto verifyNoneWrong = [&] {
        for (const QString& strWrong : qAsConst(lstWrong))
            qWarning("%s", qPrintable(strWrong));
        return lstWrong.isEmpty();
    };

    // The file dialog's thumbnails, with the image reader's EXIF record and
    // (should the reader be missing) with Qt's own reading of the
    // orientation.
    {
        CKVTool5 tool;
        auto* pReader = static_cast<CKvImgRW5*>(tool.CreateRZ7Class(BuiltProgramFolder() + QStringLiteral("/CKvImgRW5")));
        QVERIFY(pReader);
        for (CKvImgRW5* pWith : {pReader, static_cast<CKvImgRW5*>(nullptr)})
            for (int i = 0; i < cases.size(); ++i) {
                const QImage photo = kvpictures::ReadThumbnail(pWith, lstFiles[2 * i], QSize(100, 100));
                const QImage control = kvpictures::ReadThumbnail(pWith, lstFiles[2 * i + 1], QSize(100, 100));
                const double d = photo.size() == control.size() ? MeanChannelDifference(photo, control) : -1;
                if (!(d >= 0 && d < 8))
                    lstWrong << QStringLiteral("file dialog thumbnail of %1 (%2): %3 x %4 beside %5 x %6, "
                                               "difference %7")
                                    .arg(cases[i].Name('c', i), pWith ? "EXIF record" : "Qt's reading")
                                    .arg(photo.width()).arg(photo.height()).arg(control.width())
                                    .arg(control.height()).arg(d);
            }
        tool.ReleaseRZ7Class(&pReader);
    }

    // The first road, in this process: cells read, edited and painted in
    // the work dialog, then printed.
    const QString strFirst = dir.filePath(QStringLiteral("first"));
    RoadOptions options = ExifRoadOptions(strFirst, lstFiles);
    QList<QImage> cells;
    QStringList lstItemPaths;
    QList<double> angles;
    QList<float> turns;
    QList<QRectF> crops;
    options.workLoaded = [&](C837MiniLab&, MINILAB_WORK_INFO* pWork) {
        EditInWorkDialog(pWork, &cells);
        for (int iCase : kTurnCases)
            for (int i : {2 * iCase, 2 * iCase + 1})
                if (const MINILAB_IMAGE_INFO* p = WorkItemRecord(pWork, i))
                    turns << p->stImageRegion[0].fAngle;
        for (int iCase : kCropCases)
            for (int i : {2 * iCase, 2 * iCase + 1})
                if (const MINILAB_IMAGE_INFO* p = WorkItemRecord(pWork, i))
                    crops << CropRect(*p, 0);
        for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i) {
            QVariant v;
            pWork->pItemList->GetItemAttribute(i, ITEM_ATTRI_PATH, &v);
            lstItemPaths << v.toString();
            pWork->pItemList->GetItemAttribute(i, ITEM_ATTRI_ROTATE, &v);
            angles << v.toDouble();
        }
    };
    RoadSummary summary;
    QVERIFY2(RunRoad(options, &summary) == 0, qPrintable(summary.toJson()));
    QCOMPARE(lstItemPaths, lstFiles);
    QCOMPARE(cells.size(), lstFiles.size());
    const QString strFirstFolder = FinishedFolder(options.strPrintJobFolder);
    QVERIFY2(!strFirstFolder.isEmpty(), qPrintable(summary.toJson()));
    QList<QImage> units;
    for (int i = 0; i < lstFiles.size(); ++i) {
        units << RenderUnit(strFirstFolder + QStringLiteral("/%1.kvs").arg(i));
        QVERIFY2(!units.last().isNull(), qPrintable(QStringLiteral("no unit %1").arg(i)));
    }
    const QString strShots = qEnvironmentVariable("TESSEL_EXIF_SHOTS");
    for (int i = 0; i < cases.size(); ++i) {
        const QString strName = cases[i].Name('c', i) + QStringLiteral(" (angles %1 and %2)")
                                                       .arg(angles[2 * i]).arg(angles[2 * i + 1]);
        const double dCell = Difference(cells[2 * i], cells[2 * i + 1]);
        if (!(dCell >= 0 && dCell < 6))
            lstWrong << QStringLiteral("cell of %1: difference %2").arg(strName).arg(dCell);
        const double dUnit = Difference(units[2 * i], units[2 * i + 1]);
        if (!(dUnit >= 0 && dUnit < 6))
            lstWrong << QStringLiteral("unit of %1: %2 x %3 beside %4 x %5, difference %6")
                            .arg(strName).arg(units[2 * i].width()).arg(units[2 * i].height())
                            .arg(units[2 * i + 1].width()).arg(units[2 * i + 1].height()).arg(dUnit);
        if (!strShots.isEmpty()) {
            QDir().mkpath(strShots);
            // For a look: the photo's and the control's cells and units, and
            // the photo upright as a viewer shows it.
            const QString strBase = strShots + QLatin1Char('/') + cases[i].Name('c', i);
            cells[2 * i].save(strBase + QStringLiteral("_cell.png"));
            cells[2 * i + 1].save(strBase + QStringLiteral("_cell_control.png"));
            units[2 * i].scaled(600, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .save(strBase + QStringLiteral("_unit.png"));
            units[2 * i + 1].scaled(600, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .save(strBase + QStringLiteral("_unit_control.png"));
            QImage(lstFiles[2 * i + 1]).save(strBase + QStringLiteral("_upright.png"));
        }
    }
    QVERIFY2(verifyNoneWrong(), qPrintable(QStringLiteral("%1 pictures differ from their controls (above)")
                                               .arg(lstWrong.size())));
    // The dialog's steps reached the records that were printed.
    QCOMPARE(turns, (QList<float>{90.0f, 90.0f, 90.0f, 90.0f}));
    QCOMPARE(crops.size(), 4);
    QCOMPARE(crops[0], crops[1]);
    QCOMPARE(crops[2], crops[3]);

    // The same road killed during production, then resumed.
    const QString strKilled = dir.filePath(QStringLiteral("killed"));
    QDir().mkpath(strKilled);
    {
        QFile list(strKilled + QStringLiteral("/files.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(lstFiles.join(QLatin1Char('\n')).toUtf8());
    }
    bool bKilled = false;
    QString strOutput;
    Child(strKilled, QStringLiteral("killed"), &bKilled, &strOutput);
    QVERIFY2(bKilled, qPrintable(QStringLiteral("the road ran past its kill point: ") + strOutput));
    const QJsonObject resumed = Child(strKilled, QStringLiteral("resume"), &bKilled, &strOutput);
    QVERIFY2(!bKilled && resumed.value(QStringLiteral("error")).toString().isEmpty(), qPrintable(strOutput));
    QCOMPARE(resumed.value(QStringLiteral("restore_offers")).toInt(), 1);
    const QString strRestoredFolder = FinishedFolder(strKilled + QStringLiteral("/jobs"));
    QVERIFY2(!strRestoredFolder.isEmpty(), qPrintable(strOutput));
    for (int i = 0; i < lstFiles.size(); ++i) {
        const QImage restored = RenderUnit(strRestoredFolder + QStringLiteral("/%1.kvs").arg(i));
        const double d = Difference(restored, units[i]);
        if (!(d >= 0 && d < 1.5))
            lstWrong << QStringLiteral("restored unit of %1: %2 x %3 beside the first %4 x %5, difference %6")
                            .arg(QFileInfo(lstFiles[i]).fileName()).arg(restored.width()).arg(restored.height())
                            .arg(units[i].width()).arg(units[i].height()).arg(d);
    }
    QVERIFY2(verifyNoneWrong(), qPrintable(QStringLiteral("%1 restored units differ from the first (above)")
                                               .arg(lstWrong.size())));
}

// The edit dialog of a chosen photo's work shows each photo as its control
// and saves it so: a work loaded as the loader of chosen files loads one
// (EXIF on), each pair's cell read, then the dialog opened on the photo and
// on the control, its scene rendered and the picture saved at 4x6.
void RoadExifTest::editDialogShowsAndSavesUpright()
{
    QTemporaryDir dir;
    const QString strPhotos = dir.filePath(QStringLiteral("photos"));
    const QString strSaved = dir.filePath(QStringLiteral("saved"));
    QVERIFY(QDir().mkpath(strPhotos) && QDir().mkpath(strSaved));
    const QList<ExifCase> cases = tessel::test::ExifPhotoCases();
    QStringList lstFiles;
    QString strPairError;
    QVERIFY2(WritePairs(strPhotos, cases, &lstFiles, &strPairError), qPrintable(strPairError));
    tessel::test::MessageRecorderScope messages;
    QList<MINILAB_WORK_INFO*> works;
    auto* pWork = new MINILAB_WORK_INFO;
    works.append(pWork);
    auto release = qScopeGuard([&] { qDeleteAll(works); });
    CKVTool5 tool;
    pWork->pItemList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(BuiltProgramFolder() + QStringLiteral("/CKVListItem5")));
    QVERIFY(pWork->pItemList);
    CKvListItem5* pList = pWork->pItemList;
    pList->SetAutoReadThumb(false);
    pList->SetThumbSize(220, 220);
    pList->Initial(BuiltProgramFolder(), BuiltProgramFolder() + QStringLiteral("/CKvImgRW5"));
    pList->SetUseExif(true);
    for (const QString& strFile : lstFiles)
        pList->AddFile(strFile);
    QCOMPARE(pList->GetItemCnt(), lstFiles.size());
    for (int i = 0; i < pList->GetItemCnt(); ++i)
        pList->LoadItemThumb(i);
    pWork->boSize[0] = true;
    pWork->iCopies[0] = 1;
    int iCurrent = 0;
    int iCounter = 0;
    MINILAB_IMAGEDLG_INFO info;
    info.pEditWorkList = &works;
    info.piCurrentWork = &iCurrent;
    info.piEditCounter = &iCounter;
    info.strAppFolder = BuiltProgramFolder();
    // The dialog's scene and the saved picture of item i.
    auto showAndSave = [&](int i, QImage* pShown, QImage* pSaved) {
        info.iItemIndex = i;
        CImageProcessDialog5 d(&info, 1280, 1024, nullptr, Qt::Widget);
        QMetaObject::invokeMethod(&d, "slotInitItem");
        if (auto* pView = d.findChild<QGraphicsView*>()) {
            QImage image(480, 480, QImage::Format_ARGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            pView->scene()->render(&painter, QRectF(0, 0, 480, 480), QRectF(0, 0, 480, 480));
            *pShown = image;
        }
        const QString strName = QStringLiteral("saved%1.jpg").arg(i);
        tessel::ScopedPromptScript answer([&](QDialog* p) {
            auto* pFiles = p->findChild<QFileDialog*>();
            if (!pFiles)
                return;
            pFiles->setDirectory(strSaved);
            pFiles->selectFile(strName);
            QMetaObject::invokeMethod(pFiles, "accept");
        });
        QMetaObject::invokeMethod(&d, "slotSaveImage");
        *pSaved = QImage(strSaved + QLatin1Char('/') + strName);
    };
    QStringList lstWrong;
    for (int i = 0; i < cases.size(); ++i) {
        QImage shown[2], saved[2];
        for (int j : {0, 1})
            showAndSave(2 * i + j, &shown[j], &saved[j]);
        const double dShown = Difference(shown[0], shown[1]);
        if (!(dShown >= 0 && dShown < 6))
            lstWrong << QStringLiteral("edit dialog of %1: difference %2").arg(cases[i].Name('c', i)).arg(dShown);
        const double dSaved = Difference(saved[0], saved[1]);
        if (!(dSaved >= 0 && dSaved < 6))
            lstWrong << QStringLiteral("saved picture of %1: %2 x %3 beside %4 x %5, difference %6")
                            .arg(cases[i].Name('c', i)).arg(saved[0].width()).arg(saved[0].height())
                            .arg(saved[1].width()).arg(saved[1].height()).arg(dSaved);
    }
    for (const QString& strWrong : qAsConst(lstWrong))
        qWarning("%s", qPrintable(strWrong));
    QVERIFY2(lstWrong.isEmpty(), qPrintable(QStringLiteral("%1 pictures differ from their controls (above)")
                                                .arg(lstWrong.size())));
    QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(QLatin1Char('\n'))));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("TESSEL_EXIF_CHILD")) {
        QApplication app(argc, argv);
        return RunChild();
    }
    QApplication app(argc, argv);
    RoadExifTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_road_exif.moc"
