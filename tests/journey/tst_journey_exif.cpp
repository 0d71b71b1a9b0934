// Camera and phone photos on the real station window, under a virtual X
// server with a window manager: one photo of each EXIF orientation 1 to 8
// (mirrored ones among them), upright landscape and portrait, with and
// without the camera's thumbnail (of the stored pixels, not turned), and
// files laid out as other cameras and programs write them (progressive, the
// JFIF block first, Motorola byte order). Chosen with Load File, two opened
// in the edit dialog and finished, sent: every unit the station makes, read
// back from its scene file, is the photo as a viewer shows it (orientation
// applied), its middle at the page's proportions. The same photos in a
// kiosk order print in their stored frame, as the kiosk placed them.

#include "JourneyScreen.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "PhotoFiles.h"
#include "StationJourney.h"

#include <QDir>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace journey;
using namespace tessel::test;

const QString kWarningTitle = QStringLiteral("Warning");

// How the photo's file is laid out: a baseline JPEG with the EXIF block
// first, a progressive one, one whose JFIF block comes ahead of the EXIF
// block (as phones and editing programs write it), one whose EXIF block is
// in Motorola byte order.
enum class Layout { Baseline, Progressive, JfifFirst, Motorola };

// One photo: its orientation, its shape as a viewer shows it, whether the
// camera embedded a thumbnail, how its file is laid out, its long side.
struct Photo
{
    int iOrientation;
    bool bPortrait;
    bool bThumb;
    Layout layout = Layout::Baseline;
    int iLongSide = 640;
    QString Name(int i) const
    {
        static const char* const kLayouts[] = {"", "_progressive", "_jfif_first", "_motorola"};
        return QStringLiteral("%1_o%2_%3_%4%5_%6.jpg")
            .arg(QChar(QLatin1Char('a' + i)))
            .arg(iOrientation)
            .arg(bPortrait ? "portrait" : "landscape", bThumb ? "thumb" : "plain", kLayouts[int(layout)])
            .arg(iLongSide);
    }
};

const QList<Photo> kPhotos = {
    // The first cell's picture is read on a thread of its own: a mirrored
    // and turned photo whose shape differs from the page's.
    {7, true, true},
    {1, false, true},  {2, true, false}, {3, false, false}, {4, true, true},
    {5, false, true},  {6, true, true},  {7, false, false}, {8, true, false},
    {6, true, true, Layout::Progressive}, {6, true, true, Layout::JfifFirst}, {8, true, false, Layout::Motorola},
    // A phone's photo at its full size.
    {6, true, true, Layout::JfifFirst, 4032},
};

// What a viewer shows: a gradient (every turn and mirror of it differs),
// a large "F", a red top-left corner and iMarks white squares in a row
// (which photo it is), 4:3 so that the page's 3:2 crop shows whether it is
// taken from the middle.
QImage UprightPicture(bool bPortrait, int iLongSide, int iMarks)
{
    const int iShort = iLongSide * 3 / 4;
    QImage image = GradientPicture(bPortrait ? iShort : iLongSide, bPortrait ? iLongSide : iShort);
    QPainter p(&image);
    p.fillRect(0, 0, image.width() / 5, image.height() / 5, QColor(230, 20, 20));
    const int x = image.width() / 3, y = image.height() / 4, u = image.height() / 12;
    p.fillRect(x, y, u, 6 * u, Qt::black);
    p.fillRect(x, y, 4 * u, u, Qt::black);
    p.fillRect(x, y + 5 * u / 2, 3 * u, u, Qt::black);
    for (int i = 0; i < iMarks; ++i)
        p.fillRect(x + 2 * u + (i % 3) * u, y + 4 * u + (i / 3) * u, u / 2, u / 2, Qt::white);
    return image;
}

// The pixels a camera stores for a viewer's picture: the viewer's turn
// undone, then its mirror.
QImage StoredPixels(const QImage& upright, int iOrientation)
{
    QImage stored = upright.transformed(QTransform().rotate(-ExifTurn(iOrientation)));
    if (ExifMirror(iOrientation))
        stored = stored.mirrored(true, false);
    return stored;
}

// The photo file as the camera writes it: the EXIF block (orientation,
// thumbnail of the stored pixels) in a JPEG of the photo's layout.
QByteArray PhotoFile(const QImage& stored, const Photo& photo)
{
    const QImage thumb =
        photo.bThumb ? stored.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation) : QImage();
    const QByteArray exif = MakeExifJpeg(stored, photo.iOrientation, thumb, 95, photo.layout == Layout::Motorola);
    const int iExif = 2 + ((uchar(exif[4]) << 8) | uchar(exif[5]));
    switch (photo.layout) {
    case Layout::Progressive: {
        const QByteArray progressive = EncodeJpegKind(stored, 3, true, 95);
        return progressive.left(2) + exif.mid(2, iExif) + progressive.mid(2);
    }
    case Layout::JfifFirst: {
        // The JFIF block the encoder wrote follows the EXIF block: moved ahead.
        const QByteArray jpeg = exif.mid(2 + iExif);
        const int iJfif = 2 + ((uchar(jpeg[2]) << 8) | uchar(jpeg[3]));
        if (uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xE0)
            return QByteArray();
        return exif.left(2) + jpeg.left(iJfif) + exif.mid(2, iExif) + jpeg.mid(iJfif);
    }
    default:
        return exif;
    }
}

} // namespace

class TestJourneyExif : public QObject, public StationJourney
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { StopJourney(); }
    void loadFilePrintsAsViewersShow();
    void kioskOrderPrintsAsStored();

private:
    QList<QImage> m_upright; // as a viewer shows each photo
    QList<QImage> m_stored;  // the photo's stored pixels
    QList<QByteArray> m_files;

    QPoint CellPoint(int iCell, bool bEdit) const;
    void OpenAndFinishEdit(int iCell, const QString& strShot);
    // The units of the one order made since lstBefore, each beside its
    // picture (unit i of picture i) at the page's proportions.
    void CheckUnits(const QStringList& lstBefore, const QList<QImage>& pictures, const QString& strShot);
};

void TestJourneyExif::initTestCase()
{
    for (const Photo& photo : kPhotos) {
        m_upright << UprightPicture(photo.bPortrait, photo.iLongSide, int(m_upright.size()) + 1);
        m_stored << StoredPixels(m_upright.last(), photo.iOrientation);
        m_files << PhotoFile(m_stored.last(), photo);
        QVERIFY(!m_files.last().isEmpty());
        // The layout is the one named: the JFIF block right after the start
        // of the file, the EXIF block's TIFF header in Motorola order.
        if (photo.layout == Layout::JfifFirst)
            QCOMPARE(m_files.last().mid(2, 2), QByteArray("\xFF\xE0"));
        if (photo.layout == Layout::Motorola)
            QCOMPARE(m_files.last().mid(6, 8), QByteArray("Exif\0\0MM", 8));
        // The photo's stored pixels stand upright by the viewers' table.
        QVERIFY(MeanDifference(UprightAsViewersShow(m_stored.last(), photo.iOrientation), m_upright.last()) < 1.0);
    }
    StartJourney();
}

QPoint TestJourneyExif::CellPoint(int iCell, bool bEdit) const
{
    // The work dialog's first cell and the steps to the next across and
    // down in the main window's own area, at both screen sizes.
    const bool bWide = m_driver->ScreenSize().width() > 1679;
    const QPoint step = bWide ? QPoint(560, 425) : QPoint(346, 315);
    const QPoint first = bEdit ? (bWide ? QPoint(449, 522) : QPoint(379, 406)) : (bWide ? QPoint(245, 327) : QPoint(272, 272));
    return first + QPoint(step.x() * (iCell % 3), step.y() * (iCell / 3));
}

void TestJourneyExif::OpenAndFinishEdit(int iCell, const QString& strShot)
{
    const QPoint ptEdit = CellPoint(iCell, true);
    const QImage before = m_driver->Screen();
    QVERIFY(ClickInClient(MainWindow(), ptEdit));
    JOURNEY_WAIT(StationDriver::Difference(m_driver->Screen(), before) > 0.2, 30000);
    QImage last;
    JOURNEY_WAIT(m_driver->Painted(&last), 30000);
    m_driver->Shot(strShot);
    const bool bWide = m_driver->ScreenSize().width() > 1679;
    const QPoint ptFinish = bWide ? QPoint(304, 960) : QPoint(210, 684);
    QVERIFY(ClickInClient(MainWindow(), ptFinish));
    JOURNEY_WAIT(StationDriver::Difference(m_driver->Screen(), last) > 0.2, 30000);
    JOURNEY_WAIT(m_driver->Painted(&last), 30000);
}

void TestJourneyExif::CheckUnits(const QStringList& lstBefore, const QList<QImage>& pictures, const QString& strShot)
{
    QString strOrder;
    WaitForNewFinishedOrder(lstBefore, &strOrder);
    if (QTest::currentTestFailed())
        return;
    const QString strFolder = OrderFolder(strOrder);
    const UnitPages pages(m_driver->ProgramFolder(), strFolder);
    QVERIFY(pages.IsValid());
    QStringList lstWrong;
    for (int i = 0; i < pictures.size(); ++i) {
        const QImage unit = pages.Page(QStringLiteral("%1.kvs").arg(i));
        QVERIFY(!unit.isNull());
        const QString strName = kPhotos[i].Name(i);
        unit.save(QStringLiteral(TESSEL_JOURNEY_SHOTS) + QStringLiteral("/%1-%2-unit.png").arg(strShot, strName));
        // The picture's middle at the page's proportions, filling the page;
        // a picture of the other shape than the page lies on it turned a
        // quarter to the right, as its cell shows it.
        QImage picture = pictures[i];
        if ((qint64(picture.width()) - picture.height()) * (qint64(unit.width()) - unit.height()) < 0)
            picture = picture.transformed(QTransform().rotate(90));
        const QImage expected = PageOfPicture(picture, unit.size());
        const double dMean = MeanDifference(unit, expected);
        qInfo("%s unit %d x %d, mean difference %.2f", qPrintable(strName), unit.width(), unit.height(), dMean);
        if (!(dMean < 8.0))
            lstWrong << QStringLiteral("%1: unit %2 x %3, mean difference %4")
                            .arg(strName).arg(unit.width()).arg(unit.height()).arg(dMean);
    }
    QVERIFY(!QFileInfo::exists(strFolder + QStringLiteral("/%1.kvs").arg(pictures.size())));
    QVERIFY2(lstWrong.isEmpty(), qPrintable(lstWrong.join(QStringLiteral("; "))));
}

// F1, the card's folder typed into the folder tree and opened, every photo
// selected, Ok: the work dialog shows them (no import warning); two are
// opened in the edit dialog and finished unchanged; Send makes one unit of
// each, the photo as a viewer shows it.
void TestJourneyExif::loadFilePrintsAsViewersShow()
{
    QVERIFY(StationRunning());
    const QString strCard = m_driver->Root() + QStringLiteral("/photos");
    QVERIFY(QDir().mkpath(strCard));
    for (int i = 0; i < kPhotos.size(); ++i)
        QVERIFY(WriteBytes(strCard + QLatin1Char('/') + kPhotos[i].Name(i), m_files[i]));
    const QStringList lstBefore = OrderFolders();
    QString strDialog;
    OpenLoadFileFolder(QStringLiteral("photos"), &strDialog);
    if (QTest::currentTestFailed())
        return;
    // The folder's thumbnail page (the last button of the look-in row), for
    // a look, then back to the list.
    QImage last;
    QVERIFY(ClickInClient(strDialog, QPoint(696, 29)));
    JOURNEY_WAIT(m_driver->Painted(&last), 10000);
    m_driver->Shot(QStringLiteral("exif-1-load-file-thumbnails"));
    QVERIFY(ClickInClient(strDialog, QPoint(641, 29)));
    JOURNEY_WAIT(m_driver->Painted(&last), 10000);
    QVERIFY(ClickInClient(strDialog, kFileList.center()));
    QVERIFY(m_driver->Key(QStringLiteral("ctrl+a")));
    m_driver->Shot(QStringLiteral("exif-1-load-file"));
    QVERIFY(ClickInClient(strDialog, QPoint(500 + 50, 475 + 20)));
    JOURNEY_WAIT(!Shown(kLoadFileTitle), 10000);
    WaitForWorkDialog();
    QVERIFY(!Shown(kWarningTitle));
    m_driver->Shot(QStringLiteral("exif-1-work"));
    OpenAndFinishEdit(0, QStringLiteral("exif-1-edit-o7"));
    OpenAndFinishEdit(5, QStringLiteral("exif-1-edit-o5"));
    m_driver->Shot(QStringLiteral("exif-1-work-edited"));
    // The second page of cells (the last three photos), for a look.
    const bool bWide = m_driver->ScreenSize().width() > 1679;
    const QImage firstPage = m_driver->Screen();
    QVERIFY(m_driver->Click(bWide ? 1622 : 1197, bWide ? 618 : 466));
    JOURNEY_WAIT(StationDriver::Difference(m_driver->Screen(), firstPage) > 0.05, 10000);
    JOURNEY_WAIT(m_driver->Painted(&last), 10000);
    m_driver->Shot(QStringLiteral("exif-1-work-page2"));
    SendShownWork();
    CheckUnits(lstBefore, m_upright, QStringLiteral("exif-1"));
}

// The same photos as a kiosk's 4x6 prints: uploaded, loaded through the
// kiosk-order button, sent; one unit of each in its stored frame.
void TestJourneyExif::kioskOrderPrintsAsStored()
{
    QVERIFY(StationRunning());
    QTemporaryDir stage;
    QList<KioskJob> jobs(1);
    jobs[0].iPaperId = 1;
    for (int i = 0; i < kPhotos.size(); ++i)
        jobs[0].pictures << KioskPicture{kPhotos[i].Name(i), 1, QString(), true};
    MakeKioskUpload(stage.path(), QStringLiteral("exiforder"), jobs, {}, 640);
    for (int i = 0; i < kPhotos.size(); ++i)
        QVERIFY(WriteBytes(stage.path() + QStringLiteral("/exiforder/") + kPhotos[i].Name(i), m_files[i]));
    const QStringList lstBefore = OrderFolders();
    LoadKioskOrder(stage.path(), QStringLiteral("exiforder"));
    if (QTest::currentTestFailed())
        return;
    m_driver->Shot(QStringLiteral("exif-2-kiosk-work"));
    SendShownWork();
    CheckUnits(lstBefore, m_stored, QStringLiteral("exif-2"));
}

QTEST_MAIN(TestJourneyExif)
#include "tst_journey_exif.moc"
