// Camera photos that carry an EXIF orientation, through the files road and
// the kiosk road: every unit in the order folders is rendered and compared
// with the picture it must show (a chosen photo upright as every viewer
// shows it, then the landscape turn of an upright portrait; a kiosk's
// picture as stored, where its placements lie; a cell's turn is the print's
// turn). Each photo is a
// two-way gradient, so a turn, a mirror, a stretch or a lost edge shows as
// a large difference. A work of two sizes also checks the ImageTable rows
// of each order folder against their pages.

#include "RoadUnits.h"
#include "SqlRows.h"
#include "RoadDriver.h"

#include "C837MiniLab.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PhotoFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTransform>
#include <QVariant>

#include <QtTest>

#include <cmath>

using namespace tessel::road;
using namespace tessel::test;

namespace {

using TurnCase = tessel::test::ExifPhotoCase;

// The stored pixels: red grows to the right, green downwards, so every turn
// and mirror of the picture differs from it. The two shapes have different
// proportions from the pages', so the centred crop cuts something off.
QImage StoredPicture(bool bPortrait)
{
    return bPortrait ? GradientPicture(450, 600) : GradientPicture(640, 400);
}

// The case's photo as its camera stores it; a camera's thumbnail is the
// stored picture made small, in the stored frame.
QString WriteCasePhoto(const QString& strPath, const TurnCase& c)
{
    return c.bPortrait ? WriteTurnedPhoto(strPath, 450, 600, c.iOrientation, c.bThumb)
                       : WriteTurnedPhoto(strPath, 640, 400, c.iOrientation, c.bThumb);
}

// The largest rectangle of the proportions w : h centred in size.
QRectF CentredRect(QSizeF size, double w, double h)
{
    if (size.width() * h > size.height() * w) {
        const double cw = size.height() * w / h;
        return QRectF((size.width() - cw) / 2, 0, cw, size.height());
    }
    const double ch = size.width() * h / w;
    return QRectF(0, (size.height() - ch) / 2, size.width(), ch);
}

// The part rc of a picture brought to the page's size.
QImage PagePart(const QImage& picture, const QRectF& rc, QSize page)
{
    return picture.copy(rc.toAlignedRect().intersected(picture.rect()))
        .scaled(page, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The mean difference of two pictures of one size, per channel, at a
// sixteenth of their size; -1 when the sizes differ.
double Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QSize small(std::max(8, a.width() / 16), std::max(8, a.height() / 16));
    return MeanChannelDifference(
        a.convertToFormat(QImage::Format_RGB32).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
        b.convertToFormat(QImage::Format_RGB32).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The landscape page of a size slot.
QSize LandscapePage(int k) { return k == 0 ? QSize(1844, 1240) : QSize(2434, 1844); }

// The order folders of a road by the size slot of their pages (0 4x6, 2 6x8).
QHash<int, QString> FoldersBySize(const QString& strJobs)
{
    QHash<int, QString> folders;
    const QString strParent = strJobs + QStringLiteral("/clientdata/orderdata/");
    for (const QString& strSN : QDir(strParent).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QStringList units = QDir(strParent + strSN).entryList({QStringLiteral("*.kvs")}, QDir::Files);
        if (units.isEmpty())
            continue;
        const QImage page = RenderUnit(strParent + strSN + QLatin1Char('/') + units.first());
        const int iLong = std::max(page.width(), page.height());
        folders.insert(iLong == 1844 ? 0 : iLong == 2434 ? 2 : -1, strParent + strSN);
    }
    return folders;
}

// What a unit must show: the part of the stored picture, turned by the
// item's angle, that the crop keeps.
struct UnitWant
{
    QString strName;
    QImage turned;   // the stored picture (mirrored where the item mirrors it) turned by the item's angle
    QRectF rcShown;  // in the turned picture; empty: the centred crop of the page's proportions
    bool bPortraitPage;
};

// Compares every unit of a folder with what it must show; a failure names
// the photo and the difference.
void CheckUnits(const QString& strFolder, int k, const QList<UnitWant>& wants, const QString& strRoad)
{
    for (int i = 0; i < wants.size(); ++i) {
        const UnitWant& want = wants.at(i);
        const QString strUnit = strFolder + QStringLiteral("/%1.kvs").arg(i);
        const QImage page = RenderUnit(strUnit);
        QVERIFY2(!page.isNull(), qPrintable(strRoad + QLatin1Char(' ') + want.strName + QStringLiteral(": no unit")));
        QSize size = LandscapePage(k);
        if (want.bPortraitPage)
            size.transpose();
        const QRectF rc = want.rcShown.isEmpty() ? CentredRect(want.turned.size(), size.width(), size.height())
                                                 : want.rcShown;
        const double d = Difference(page, PagePart(want.turned, rc, size));
        QVERIFY2(d >= 0 && d < 8,
                 qPrintable(QStringLiteral("%1 %2 at %3: page %4 x %5 (want %6 x %7), difference %8")
                                .arg(strRoad, want.strName, k == 0 ? QStringLiteral("4x6") : QStringLiteral("6x8"))
                                .arg(page.width()).arg(page.height()).arg(size.width()).arg(size.height()).arg(d)));
    }
}

QImage Turned(const QImage& image, double dAngle)
{
    return dAngle == 0.0 ? image : image.transformed(QTransform().rotate(dAngle), Qt::SmoothTransformation);
}

// Reads every cell's thumbnail as the work dialog does when it shows them.
void ReadCells(MINILAB_WORK_INFO* pWork)
{
    for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i)
        pWork->pItemList->LoadItemThumb(i);
}

double ItemAngle(CKvListItem5* pList, int i)
{
    QVariant v;
    pList->GetItemAttribute(i, ITEM_ATTRI_ROTATE, &v);
    return v.toDouble();
}

} // namespace

class RoadTurnsTest : public QObject
{
    Q_OBJECT

private slots:
    void filesRoadPrintsUpright();
    void kioskRoadPrintsStoredPixels_data();
    void kioskRoadPrintsStoredPixels();
};

// Chosen files at 4x6 and 6x8. A chosen photo's angle starts at its EXIF
// turn (upright as every viewer shows it); an upright portrait then takes
// the landscape turn. The last photo carries a portrait crop placed by hand
// (as the work dialog keeps it), which prints as chosen at both sizes.
void RoadTurnsTest::filesRoadPrintsUpright()
{
    QTemporaryDir dir;
    RoadOptions options;
    options.strHome = dir.filePath(QStringLiteral("home"));
    options.strPrintJobFolder = dir.filePath(QStringLiteral("jobs"));
    options.iTimeoutSeconds = 240;
    options.printers.append({QStringLiteral("SN-TURN"), {QStringLiteral("4x6"), QStringLiteral("6x8")}});
    options.lstAddSizes = {QStringLiteral("6x8")};
    const QList<TurnCase> cases = tessel::test::ExifPhotoCases();
    for (int i = 0; i < cases.size(); ++i)
        options.lstFiles << WriteCasePhoto(dir.filePath(QStringLiteral("photos/%1.jpg").arg(cases[i].Name('p', i))), cases[i]);
    const TurnCase cropped{6, false, true};
    options.lstFiles << WriteCasePhoto(dir.filePath(QStringLiteral("photos/p99_cropped.jpg")), cropped);
    const int iCropped = int(cases.size());
    // The hand-placed crop, in the picture as the item turns it (upright
    // portrait by the EXIF turn of 90, then the landscape turn: 180 in
    // all): a portrait part of the right half, the picture placed whole at
    // its own size.
    const QImage storedCropped = Turned(StoredPicture(false), 180.0);
    const QRectF rcCrop6x4(330, 20, 240, 360);   // 2 : 3
    const QRectF rcCrop8x6(330, 20, 270, 360);   // 3 : 4
    QList<double> angles;
    options.workLoaded = [&](C837MiniLab&, MINILAB_WORK_INFO* pWork) {
        ReadCells(pWork);
        for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i)
            angles << ItemAngle(pWork->pItemList, i);
        auto* pRecord = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(pRecord);
        for (int k : {0, 2}) {
            pRecord->iPrintCount[k] = 1;
            pRecord->stImageRegion[k] = MINILAB_IMAGE_REGION{320.0, 200.0, 640.0, 400.0, 0.0f};
        }
        CropRect(*pRecord, 0) = rcCrop6x4;
        CropRect(*pRecord, 2) = rcCrop8x6;
        pWork->pItemList->SetItemData(iCropped, pRecord);
    };
    RoadSummary summary;
    QCOMPARE(RunRoad(options, &summary), 0);
    QVERIFY2(summary.strError.isEmpty(), qPrintable(summary.strError));
    QCOMPARE(angles.size(), cases.size() + 1);

    const QHash<int, QString> folders = FoldersBySize(summary.strPrintJobFolder);
    QCOMPARE(folders.size(), 2);
    for (int k : {0, 2}) {
        QVERIFY2(folders.contains(k), qPrintable(folders.values().join(' ')));
        QList<UnitWant> wants;
        for (int i = 0; i < cases.size(); ++i) {
            const TurnCase& c = cases[i];
            const double dExif = ExifTurn(c.iOrientation);
            const bool bUprightPortrait = c.bPortrait != (dExif == 90.0 || dExif == 270.0);
            const double dAngle = dExif + (bUprightPortrait ? 90.0 : 0.0);
            // A mirrored orientation's picture is mirrored before it turns.
            const QImage stored = StoredPicture(c.bPortrait);
            wants.append({cases[i].Name('p', i) + QStringLiteral(" (item angle %1)").arg(angles.at(i)),
                          Turned(ExifMirror(c.iOrientation) ? stored.mirrored(true, false) : stored, dAngle),
                          QRectF(), false});
        }
        const QRectF rcCrop = k == 0 ? rcCrop6x4 : rcCrop8x6;
        const QSize portrait = LandscapePage(k).transposed();
        wants.append({QStringLiteral("hand-placed portrait crop"), storedCropped,
                      QRectF(rcCrop.topLeft(), QSizeF(rcCrop.width(), rcCrop.width() * portrait.height() / portrait.width())),
                      true});
        CheckUnits(folders.value(k), k, wants, QStringLiteral("files road"));
        if (QTest::currentTestFailed())
            return;
        // Each row of the folder carries its own job's paper: the sides of
        // its page.
        const QStringList rows = QueryRows(folders.value(k) + QStringLiteral("/ClientRecord.sqlite"),
                                           QStringLiteral("SELECT ImagePath, ImgWidth, ImgHeight FROM ImageTable"));
        QCOMPARE(rows.size(), cases.size() + 1);
        for (const QString& strRow : rows) {
            const QStringList f = strRow.split(QLatin1Char('|'));
            const QImage page = RenderUnit(folders.value(k) + QLatin1Char('/') + f.at(0));
            const QSize row(f.at(1).toInt(), f.at(2).toInt());
            QVERIFY2(std::max(row.width(), row.height()) == std::max(page.width(), page.height()) &&
                         std::min(row.width(), row.height()) == std::min(page.width(), page.height()),
                     qPrintable(QStringLiteral("%1: row %2 x %3, page %4 x %5").arg(f.at(0)).arg(row.width())
                                    .arg(row.height()).arg(page.width()).arg(page.height())));
        }
    }
}

void RoadTurnsTest::kioskRoadPrintsStoredPixels_data()
{
    // Without scene files the pictures fill the page as themselves; with
    // them the kiosk's placement and crop, given in the picture's stored
    // frame, print as placed.
    QTest::addColumn<bool>("bPlaced");
    QTest::newRow("without scene files") << false;
    QTest::newRow("kiosk placements") << true;
}

void RoadTurnsTest::kioskRoadPrintsStoredPixels()
{
    QFETCH(bool, bPlaced);
    QTemporaryDir dir;
    const QString strIncoming = dir.filePath(QStringLiteral("incoming"));
    const QString strData = strIncoming + QStringLiteral("/orderT");
    QDir().mkpath(strData);
    const QList<TurnCase> cases = tessel::test::ExifPhotoCases();
    // The placed part of each picture, in its stored pixels, by size slot.
    auto placedPart = [](const TurnCase& c, int k) {
        const QSize stored = StoredPicture(c.bPortrait).size();
        const QSizeF aspect = k == 0 ? QSizeF(3, 2) : QSizeF(4, 3);
        const QSizeF shape = c.bPortrait ? aspect.transposed() : aspect;
        // Two thirds of the picture's width, off the centre to the top left.
        const double w = stored.width() * 2.0 / 3.0;
        return QRectF(stored.width() / 12.0, stored.height() / 12.0, w, w * shape.height() / shape.width());
    };
    QList<KioskJob> jobs;
    for (int k : {0, 2}) {
        KioskJob job;
        job.iPaperId = k + 1;
        for (int i = 0; i < cases.size(); ++i) {
            const QString strName = QStringLiteral("s%1_%2").arg(k).arg(cases[i].Name('p', i));
            WriteCasePhoto(strData + QLatin1Char('/') + strName + QStringLiteral(".jpg"), cases[i]);
            KioskPicture picture{strName + QStringLiteral(".jpg"), 1, QString(), false};
            if (bPlaced) {
                // The kiosk's scene of the picture and its settings.
                picture.strName = strName + QStringLiteral(".kvs");
                QImage stored = StoredPicture(cases[i].bPortrait);
                CKVTool5 tool;
                auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(BuiltProgramFolder() + QStringLiteral("/CKvMonScene5")));
                QVERIFY(pScene);
                pScene->InitialMont(300.0f, 0, stored.width(), stored.height(), 0, 0);
                pScene->CreateImageFromQImage(nullptr, &stored, 5, 0, 1, 0.0f, 0x3f, QString(), 0);
                QCOMPARE(pScene->SaveFile(strData + QLatin1Char('/') + picture.strName, true, 1, true, true, 160), 1);
                tool.ReleaseRZ7Class(&pScene);
                const QRectF rc = placedPart(cases[i], k);
                job.extra << qMakePair(QStringLiteral("SaveKVS%1").arg(i + 1),
                                       QStringLiteral("1;%1;%2;%3;%4;0;%5;%6;%7;%8;%3;%4")
                                           .arg(stored.width() / 2.0).arg(stored.height() / 2.0)
                                           .arg(stored.width()).arg(stored.height())
                                           .arg(rc.x()).arg(rc.y()).arg(rc.width()).arg(rc.height()));
            }
            job.pictures << picture;
        }
        jobs << job;
    }
    MakeKioskUpload(strIncoming, QStringLiteral("orderT"), jobs);

    RoadOptions options;
    options.strHome = dir.filePath(QStringLiteral("home"));
    options.strPrintJobFolder = dir.filePath(QStringLiteral("jobs"));
    options.strIncoming = strIncoming;
    options.bKiosk = true;
    options.iTimeoutSeconds = 240;
    options.printers = {{QStringLiteral("SN-K"), {QStringLiteral("4x6"), QStringLiteral("6x8")}}};
    QList<double> angles;
    options.workLoaded = [&](C837MiniLab&, MINILAB_WORK_INFO* pWork) {
        ReadCells(pWork);
        for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i)
            angles << ItemAngle(pWork->pItemList, i);
    };
    RoadSummary summary;
    QVERIFY2(RunRoad(options, &summary) == 0, qPrintable(summary.toJson() + QLatin1Char(' ') + summary.lstMessages.join("; ")));
    QCOMPARE(angles.size(), 2 * cases.size());
    const QHash<int, QString> folders = FoldersBySize(summary.strPrintJobFolder);
    QCOMPARE(folders.size(), 2);
    for (int k : {0, 2}) {
        QVERIFY2(folders.contains(k), qPrintable(folders.values().join(' ')));
        // The 6x8 job's items follow the 4x6 job's in the work.
        const int iFirst = k == 0 ? 0 : int(cases.size());
        QList<UnitWant> wants;
        for (int i = 0; i < cases.size(); ++i)
            wants.append({cases[i].Name('p', i) + QStringLiteral(" (item angle %1)").arg(angles.at(iFirst + i)),
                          StoredPicture(cases[i].bPortrait), bPlaced ? placedPart(cases[i], k) : QRectF(),
                          cases[i].bPortrait});
        // The unit files are named by the item's index in the work.
        for (int i = 0; i < wants.size(); ++i) {
            const QImage page = RenderUnit(folders.value(k) + QStringLiteral("/%1.kvs").arg(iFirst + i));
            const UnitWant& want = wants.at(i);
            QVERIFY2(!page.isNull(), qPrintable(want.strName));
            QSize size = LandscapePage(k);
            if (want.bPortraitPage)
                size.transpose();
            QRectF rc = want.rcShown.isEmpty() ? CentredRect(want.turned.size(), size.width(), size.height())
                                               : want.rcShown;
            // The page's side decides the scale; the other side shows as
            // much as the page's proportions take.
            rc.setHeight(rc.width() * size.height() / size.width());
            const double d = Difference(page, PagePart(want.turned, rc, size));
            QVERIFY2(d >= 0 && d < 8, qPrintable(QStringLiteral("kiosk road %1 at %2: page %3 x %4 (want %5 x %6), "
                                                                "difference %7")
                                                     .arg(want.strName, k == 0 ? "4x6" : "6x8")
                                                     .arg(page.width()).arg(page.height()).arg(size.width())
                                                     .arg(size.height()).arg(d)));
        }
    }
}

QTEST_MAIN(RoadTurnsTest)
#include "tst_road_turns.moc"
