// The face detector on a real photo of a face (the portrait among the sample
// data of the Debian package python-matplotlib-data).

#include "CKVFaceDetect5.h"
#include "KVTool5.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QPixmap>
#include <QtTest>

namespace {

// This path is both checked for existence and loaded, so a machine without the package skips the
// photo test instead of failing it.
const char kPhoto[] = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";
// Where the face of that photo lies (512 x 600 pixels): its centre, the eye line.
const QRectF kFaceCentre(220, 150, 90, 100);
const float kEyeLineMin = 160, kEyeLineMax = 215;

} // namespace

// The photo test gets the detector through CKVTool5 from the built program folder, while the other
// two construct CKVFaceDetect5 directly. In these tests DetectFace's return value tells whether
// the search ran, and HasFace tells whether it found anything.
class TestFaceDetect : public QObject
{
    Q_OBJECT

private slots:
    void findsFaceInRealPhoto();
    void noFaceInFlatPicture();
    void badArguments();
};

void TestFaceDetect::findsFaceInRealPhoto()
{
    // QSKIP leaves the test function at once, so nothing below runs without the photo.
    if (!QFileInfo::exists(kPhoto))
        QSKIP("The sample photo of python-matplotlib-data is not installed "
              "(/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg)");
    QPixmap photo(kPhoto);
    QVERIFY(!photo.isNull());
    CKVTool5 tool;
    CKVFaceDetect5* p =
        static_cast<CKVFaceDetect5*>(tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + "/CKVFaceDetect5"));
    QVERIFY(p);
    QVERIFY(p->DetectFace(&photo, nullptr, 0, 100, 300, 3.0f));
    QVERIFY(p->HasFace() != 0);
    const tagKV_FaceCoord f = p->m_FaceCoord;
    // A search that finds nothing leaves a top of 0, as checked at the end of this test, so a
    // nonzero top marks a real result.
    QVERIFY(f.Face.fTop != 0);
    const QPointF centre((f.Face.fLeft + f.Face.fRight) / 2, (f.Face.fTop + f.Face.fDown) / 2);
    QVERIFY2(kFaceCentre.contains(centre), qPrintable(QString("%1,%2").arg(centre.x()).arg(centre.y())));
    QVERIFY(f.Face.fWidth > 150 && f.Face.fWidth < 300);
    QVERIFY(f.LeftEye.y > kEyeLineMin && f.LeftEye.y < kEyeLineMax);
    QVERIFY(f.RightEye.y > kEyeLineMin && f.RightEye.y < kEyeLineMax);
    QVERIFY(f.Face.fTop < f.LeftEye.y && f.LeftEye.y < f.Face.fDown);
    QVERIFY(f.LeftEye.x < f.RightEye.x);
    QVERIFY(f.Face.fLeft < f.MiddleFace.x && f.MiddleFace.x < f.Face.fRight);
    QVERIFY(f.Crown.y >= f.Face.fTop && f.Crown.y < f.LeftEye.y);
    QVERIFY(f.lFaceArea > 0);

    // Drawing goes to a copy so that the photo stays unmarked for the pixel comparison and for the
    // second search.
    QPixmap copy = photo.copy();
    QVERIFY(p->DrawFace(&copy));
    QVERIFY(copy.toImage() != photo.toImage());

    // A default face elsewhere limits the search: no face there.
    tagKV_Rect elsewhere = {140, 140, 0, 440, 140, 580};
    QVERIFY(p->DetectFace(&photo, &elsewhere, 0, 100, 300, 3.0f));
    QCOMPARE(p->HasFace(), 0);
    QCOMPARE(p->m_FaceCoord.Face.fTop, 0.0f);
    tool.ReleaseRZ7Class(&p);
}

void TestFaceDetect::noFaceInFlatPicture()
{
    // The argument is a non-null pointer to no object, so this works only while the class does not
    // dereference it.
    CKVFaceDetect5 d(reinterpret_cast<void*>(1));
    QPixmap flat(200, 150);
    flat.fill(QColor(120, 110, 100));
    QVERIFY(d.DetectFace(&flat, nullptr, 0, 100, 300, 3.0f));
    QCOMPARE(d.HasFace(), 0);
    QVERIFY(!d.DrawFace(&flat));
}

void TestFaceDetect::badArguments()
{
    CKVFaceDetect5 d(reinterpret_cast<void*>(1));
    QVERIFY(!d.DetectFace(nullptr, nullptr, 0, 100, 300, 3.0f));
    QPixmap empty;
    QVERIFY(!d.DetectFace(&empty, nullptr, 0, 100, 300, 3.0f));
    // The missing folder is refused, yet it still affects the detector: the search below fails
    // even with a valid picture.
    QVERIFY(!d.setWorkingFolder("/no/such/folder"));
    QPixmap flat(50, 50);
    flat.fill(Qt::white);
    QVERIFY(!d.DetectFace(&flat, nullptr, 0, 100, 300, 3.0f)); // no cascades there
    QVERIFY(d.setWorkingFolder(QString()));
}

QTEST_MAIN(TestFaceDetect)
#include "tst_facedetect.moc"
