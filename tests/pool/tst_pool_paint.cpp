// The pool's skin file, its cell painter and the list's index print pages.

#include "CItemPainter.h"
#include "PhotoFiles.h"
#include "PoolFixture.h"
#include "PoolSkin.h"
#include "ThumbNames.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <thread>

using namespace pooltest;

namespace {

// Compares each channel on its own, with the limit included. The wide default leaves room for JPEG
// loss and smooth scaling: for the picture colour, red may lie between 160 and 240. Tests on flat
// fills pass a smaller tolerance.
bool IsColour(const QImage& image, int x, int y, QColor c, int iTolerance = 40)
{
    const QColor p = image.pixelColor(x, y);
    return qAbs(p.red() - c.red()) <= iTolerance && qAbs(p.green() - c.green()) <= iTolerance &&
           qAbs(p.blue() - c.blue()) <= iTolerance;
}

// Far enough from black and from white that the default tolerance cannot take a background for the
// picture.
const QColor kPicture(200, 20, 20);

// Column c starts at 50 + 230 * c and row r at 40 + 200 * r. Even 4 columns and 7 rows fit the
// page, ending at 940 and 1390. The name and number, at 155, lie below the 150 high cell, in the
// gap before the next row.
tagINDEX_PAGE_LAYOUT Layout(float fColumns, float fRows)
{
    tagINDEX_PAGE_LAYOUT L;
    // The fields not set below must be 0 and not whatever was on the stack.
    memset(&L, 0, sizeof(L));
    L.fPageWidth = 1000;
    L.fPageHeight = 1500;
    L.fColumns = fColumns;
    L.fRows = fRows;
    L.fCellWidth = 200;
    L.fCellHeight = 150;
    L.fLeft = 50;
    L.fTop = 40;
    L.fSpaceX = 30;
    L.fSpaceY = 50;
    L.fNameX = 0;
    L.fNameY = 155;
    L.fNumberX = 150;
    L.fNumberY = 155;
    L.fFontSize = 10;
    return L;
}

} // namespace

// The tests share one temporary directory, which lives as long as the test object, so files and
// skins written by different tests or rows need names of their own.
class TestPoolPaint : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Returns the directory, because skins are passed around as directories. Using a name again
    // overwrites the earlier file. The file is closed on return, so a reader finds all of it.
    QString Skin(const QString& strName, const QByteArray& body)
    {
        const QString strDir = m_dir.filePath(strName);
        QDir().mkpath(strDir);
        QFile f(strDir + "/ImgPool5.ini");
        f.open(QIODevice::WriteOnly);
        f.write(body);
        return strDir;
    }

private slots:
    // ---- Skin --------------------------------------------------------------------
    void skinLookup_data()
    {
        // Each body is written with its line breaks on purpose, since they decide whether a key is
        // found. A lookup that fails gives an empty string and not an error.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QByteArray decl = "<?xml version=\"1.0\"?>\n";
        QTest::newRow("plain") << decl + "<kelv>\n<A>\n<k>12</k>\n</A>\n</kelv>\n" << "A" << "k" << "12";
        QTest::newRow("other root") << decl + "<skin>\n<A>\n<k>12</k>\n</A>\n</skin>\n" << "A" << "k" << "";
        // The root is expected directly after the declaration; with a comment between them, the
        // lookup finds nothing.
        QTest::newRow("comment before root") << decl + "<!-- c -->\n<kelv>\n<A>\n<k>12</k>\n</A>\n</kelv>\n" << "A" << "k" << "";
        // The first A has no k, so the search has to go on to the next element of the same name.
        QTest::newRow("second section element")
            << decl + "<kelv>\n<A>\n<j>1</j>\n</A>\n<A>\n<k>7</k>\n</A>\n</kelv>\n" << "A" << "k" << "7";
        QTest::newRow("nested section") << decl + "<kelv>\n<X>\n<A>\n<k>5</k>\n</A>\n</X>\n</kelv>\n" << "A" << "k" << "5";
        QTest::newRow("wrong section") << decl + "<kelv>\n<B>\n<k>5</k>\n</B>\n</kelv>\n" << "A" << "k" << "";
        QTest::newRow("key after empty element, one per line")
            << decl + "<kelv>\n<A>\n<e></e>\n<k>3</k>\n</A>\n</kelv>\n" << "A" << "k" << "3";
        // Differs from the row before just by the missing line break after the empty element, and
        // the key is not found. A skin therefore has to keep one element per line.
        QTest::newRow("key right after empty element")
            << decl + "<kelv>\n<A>\n<e></e><k>3</k>\n</A>\n</kelv>\n" << "A" << "k" << "";
        QTest::newRow("value untrimmed") << decl + "<kelv>\n<A>\n<k> 3 </k>\n</A>\n</kelv>\n" << "A" << "k" << " 3 ";
    }
    void skinLookup()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString strDir = Skin(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'), body);
        QCOMPARE(ReadSkinString(strDir, "ImgPool5.ini", section, key), expected);
    }

    // The numbers are read from fixed places, four characters each with one character after them.
    // That character is the sign of the number before it: a minus at 4 makes the first number -10,
    // and one at 9 makes the second -20.
    void skinValueForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("four numbers") << "0010,0020,0300,0040" << QRect(10, 20, 300, 40);
        QTest::newRow("signs at 4 and 9") << "0010-0020-0300,0040" << QRect(-10, -20, 300, 40);
        // One space shifts all fields. The first reads " 001" and gives 1; the others begin with a
        // comma and give 0.
        QTest::newRow("leading space") << " 0010,0020,0300,0040" << QRect(1, 0, 0, 0);
        QTest::newRow("not a number") << "abcd,0020,0030,0040" << QRect(0, 20, 30, 40);
        QTest::newRow("empty") << "" << QRect(0, 0, -1, -1);
    }
    void skinValueForms()
    {
        QFETCH(QString, text);
        QFETCH(QRect, rect);
        QCOMPARE(poolskin::ParseFourNumbers(text), rect);
    }

    // The painter set up from a skin: colours, font sizes, pictures, marks.
    void painterFromSkin_data()
    {
        // A colour or a font size the skin does not give keeps the painter's own value, here 240
        // for all three channels and size 10.
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QColor>("name");
        QTest::addColumn<int>("nameSize");
        QTest::addColumn<QPoint>("poorPos");
        QTest::addColumn<bool>("hasDefault");
        QTest::newRow("values") << QByteArray("<FileNameColor>0010,0020,0030,0000</FileNameColor>\n"
                                              "<FileNameFontNormalSize>14</FileNameFontNormalSize>\n")
                                << QColor(10, 20, 30) << 14 << QPoint(0, 0) << false;
        // One negative field rejects the whole colour, so red and blue are not taken either. In
        // the next row text that is no number counts as 0, and the other channels are still used.
        QTest::newRow("negative colour field keeps default")
            << QByteArray("<FileNameColor>0010,-020,0030,0000</FileNameColor>\n") << QColor(240, 240, 240) << 10
            << QPoint(0, 0) << false;
        QTest::newRow("non-numeric red gives 0")
            << QByteArray("<FileNameColor>xx10,0020,0030,0000</FileNameColor>\n") << QColor(0, 20, 30) << 10
            << QPoint(0, 0) << false;
        // A size of 0 or below is not taken over, so the default of 10 remains.
        QTest::newRow("font size 0") << QByteArray("<FileNameFontNormalSize>0</FileNameFontNormalSize>\n")
                                     << QColor(240, 240, 240) << 10 << QPoint(0, 0) << false;
        QTest::newRow("font size -3") << QByteArray("<FileNameFontNormalSize>-3</FileNameFontNormalSize>\n")
                                      << QColor(240, 240, 240) << 10 << QPoint(0, 0) << false;
    }
    void painterFromSkin()
    {
        QFETCH(QByteArray, items);
        QFETCH(QColor, name);
        QFETCH(int, nameSize);
        QFETCH(QPoint, poorPos);
        QFETCH(bool, hasDefault);
        // The default picture named here does not exist in the skin's directory, so the painter's
        // pixmap has to stay null instead of being reported as an error.
        const QByteArray body = "<?xml version=\"1.0\"?>\n<kelv>\n<PainterItem>\n" + items +
                                "</PainterItem>\n<SkinThumbBK>\n<DefaultThumb>missing.png</DefaultThumb>\n"
                                "<PoorImageMarkPos></PoorImageMarkPos>\n</SkinThumbBK>\n</kelv>\n";
        // The prefix keeps these directories apart from the ones skinLookup makes in the same
        // place.
        const QString strDir = Skin(QStringLiteral("p_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'), body);
        Pool pool;
        QVERIFY(pool.Init(GridArea(3, 2, 100, 100), strDir));
        CItemPainter painter;
        pool.pView->InitItemPainter(&painter, 1);
        QCOMPARE(painter.m_clrName, name);
        QCOMPARE(painter.m_iNameFontSize, nameSize);
        QCOMPARE(painter.m_rcPoorMark.topLeft(), poorPos);
        QCOMPARE(!painter.m_pixDefault.isNull(), hasDefault);
    }

    // ---- Painter -----------------------------------------------------------------
    void pictureGeometry_data()
    {
        // The area is a share of the cell's height less one pixel: all of 100 gives 99, five
        // sixths of 60 give 49, and 21/25 of 100 give 83. The wide picture is scaled to 97 across,
        // which makes it 48 high, and half of the 51 pixels left over puts its top at 25.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("area");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("wide") << 1 << QSize(100, 100) << QSize(200, 100) << 99 << QRect(1, 25, 97, 48);
        QTest::newRow("tall") << 1 << QSize(100, 100) << QSize(100, 200) << 99 << QRect(25, 1, 48, 97);
        QTest::newRow("five sixths") << 2 << QSize(100, 60) << QSize(100, 100) << 49 << QRect(26, 1, 47, 47);
        QTest::newRow("21/25") << 0 << QSize(100, 100) << QSize(100, 100) << 83 << QRect(9, 1, 81, 81);
    }
    void pictureGeometry()
    {
        QFETCH(int, mode);
        QFETCH(QSize, cell);
        QFETCH(QSize, picture);
        QFETCH(int, area);
        QFETCH(QRect, drawn);
        QCOMPARE(poolpaint::PictureAreaHeight(mode, cell.height()), area);
        QCOMPARE(poolpaint::FitPicture(cell.width(), area, picture.width(), picture.height()), drawn);

        // The pixels agree for the whole-height mode.
        if (mode != 1)
            return;
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 1);
        CItemPainter painter;
        painter.SetListItem(pList);
        // The same whole-height mode as in the row. Frame, name and copies are off, so nothing but
        // the picture can colour the pixels tested below.
        painter.m_iPictureArea = 1;
        painter.m_boNoFrame = true;
        painter.m_boShowName = painter.m_boShowCopies = false;
        QImage image(cell, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPixmap pix(picture);
        pix.fill(kPicture);
        {
            // The inner block ends the painter before the image is read.
            QPainter p(&image);
            painter.paint(&p, 0, &cell, &pix);
        }
        QVERIFY(IsColour(image, drawn.left(), drawn.top(), kPicture));
        QVERIFY(IsColour(image, drawn.right(), drawn.bottom(), kPicture));
        // One pixel outside the rectangle must still be black, while its corner pixels already
        // belong to the picture. Together these checks pin the edges exactly.
        QVERIFY(IsColour(image, drawn.left() - 1, drawn.center().y(), Qt::black));
        QVERIFY(IsColour(image, drawn.center().x(), drawn.bottom() + 1, Qt::black));
        Release(pList);
    }

    void frames_data()
    {
        // A selected file has the orange edge whether or not frames are turned off. A selected
        // folder has a light grey edge, and with frames off it has none, so the black background
        // shows.
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("noFrame");
        QTest::addColumn<QColor>("edge");
        QTest::newRow("selected file") << false << false << QColor(255, 128, 0);
        QTest::newRow("selected file, no frame") << false << true << QColor(255, 128, 0);
        QTest::newRow("selected folder") << true << false << QColor(240, 240, 240);
        QTest::newRow("selected folder, no frame") << true << true << QColor(0, 0, 0);
    }
    void frames()
    {
        QFETCH(bool, folder);
        QFETCH(bool, noFrame);
        QFETCH(QColor, edge);
        CKvListItem5* pList = NewList();
        QPixmap pix(60, 40);
        pix.fill(kPicture);
        if (folder) {
            // With list mode 2 the file in a directory below the root appears as a folder item.
            // The path need not exist, because the thumbnail is handed over with it.
            pList->SetRootFolder("/r");
            pList->SetListMode(2, nullptr);
            pList->AddFileWithThumb("/r/sub/a.JPG", pix, -1);
            QCOMPARE(Attr(pList, 0, ITEM_ATTRI_KIND).toInt(), int(LIST_ITEM_FOLDER));
        } else {
            AddPhotos(pList, 1);
        }
        pList->SetItemAttribute(0, ITEM_ATTRI_SELECT, true);
        CItemPainter painter;
        painter.SetListItem(pList);
        painter.m_iFrameWidth = 4;
        painter.m_boNoFrame = noFrame;
        painter.m_boShowName = painter.m_boShowCopies = false;
        painter.m_pixFolder = pix;
        const QSize cell(100, 100);
        QImage image(cell, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter p(&image);
            painter.paint(&p, 0, &cell, folder ? nullptr : &pix);
        }
        // The leftmost pixel halfway down lies inside the 4 pixel frame and outside the picture.
        // On failure the message names the colour that was found.
        QVERIFY2(IsColour(image, 0, 50, edge, 10), qPrintable(image.pixelColor(0, 50).name()));
        Release(pList);
    }

    void cropFrame()
    {
        // A 6 x 4 crop on a portrait picture is taken as 4 x 6.
        bool boFullHeight = false;
        // The rectangle of the tall picture in pictureGeometry. The turned crop is 48 wide and 48
        // * 6 / 4 = 72 high, and half of the remaining 25 rows puts its top at 13. Right and
        // bottom come out as 71 and 83, one less than the last pixel of the span.
        const QRect P(25, 1, 48, 97);
        const QRect rc = poolpaint::CropFrame(P, 6, 4, &boFullHeight);
        QVERIFY(boFullHeight == false || rc.width() < P.width());
        // 48 x 97 with 4:6: the crop spans the width, 72 high, centred down.
        QCOMPARE(rc, QRect(QPoint(25, 1 + (97 - 72) / 2), QPoint(25 + 48 - 2, 1 + (97 - 72) / 2 + 72 - 2)));

        CKvListItem5* pList = NewList();
        AddPhotos(pList, 2);
        CItemPainter painter;
        painter.SetListItem(pList);
        painter.m_iPictureArea = 1;
        painter.m_boNoFrame = true;
        painter.m_boGLViewport = false;
        painter.m_boShowName = painter.m_boShowCopies = false;
        painter.m_iCropWidth = 6;
        painter.m_iCropHeight = 4;
        const QSize cell(100, 100);
        QImage image(cell, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPixmap pix(100, 200);
        pix.fill(QColor(250, 250, 250));
        {
            QPainter p(&image);
            painter.paint(&p, 0, &cell, &pix);
        }
        // The painter keeps the crop it has drawn, and it has to agree with the one worked out by
        // the helper for the same picture.
        QCOMPARE(painter.m_rcCrop, rc);
        QVERIFY(IsColour(image, rc.left(), rc.center().y(), QColor(255, 255, 0), 10));          // the outline
        // Four pixels above the crop is row 9, still on the picture, whose top is at 1. The
        // picture's 250 is darkened there to about three tenths, which is 75.
        QVERIFY(IsColour(image, rc.center().x(), rc.top() - 4, QColor(75, 75, 75), 20));         // shaded band
        QVERIFY(IsColour(image, rc.center().x(), rc.center().y(), QColor(250, 250, 250), 10));  // inside

        // A default picture gets no crop frame.
        painter.m_rcCrop = QRect();
        painter.m_pixDefault = pix;
        // Without its own thumbnail, and with no picture passed to paint, item 1 falls back to the
        // default picture. The stored crop was cleared above, so it can be set again only by this
        // paint.
        pList->ReleaseItemThumb(1);
        {
            QPainter p(&image);
            painter.paint(&p, 1, &cell, nullptr);
        }
        QVERIFY(painter.m_rcCrop.isNull());
        Release(pList);
    }

    // With 0 copies the pixel must show the black picture, and with 2 the blue badge. The 20 pixel
    // badge centred on (100, 2) covers columns 90 to 109 and rows up to 11, so (95, 5) lies within
    // the part that is visible.
    void copiesZeroHasNoBadge()
    {
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 1);
        CItemPainter painter;
        painter.SetListItem(pList);
        painter.m_boShowName = false;
        QPixmap badge(20, 20);
        badge.fill(QColor(0, 0, 255));
        painter.m_pixCopiesPic = badge;
        const QSize cell(100, 100);
        QPixmap pix(100, 100);
        pix.fill(Qt::black);
        for (int iCopies : {0, 2}) {
            pList->SetItemAttribute(0, ITEM_ATTRI_COPIES, iCopies);
            // A new image for each number of copies, so that nothing painted in one round can show
            // in the other.
            QImage image(cell, QImage::Format_RGB32);
            image.fill(Qt::black);
            {
                QPainter p(&image);
                painter.paint(&p, 0, &cell, &pix);
            }
            // The badge sits centred on (w, 2): its left half is inside the cell.
            QCOMPARE(IsColour(image, 95, 5, QColor(0, 0, 255), 10), iCopies > 0);
        }
        Release(pList);
    }

    // A name shown as one text is cut to six characters and three dots, while one of nine
    // characters stays whole. Shown apart, the base is cut to six characters and ~1. The texts a
    // mode does not use stay empty.
    void nameRules_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("nameAndExt");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("name");
        QTest::newRow("long, one text") << "DSC_20170215_0815.JPG" << false << 0 << "" << "" << "DSC_20...";
        QTest::newRow("long, apart") << "DSC_20170215_0815.JPG" << true << 2 << "DSC_20~1" << "JPG" << "";
        // Without a dot the whole name serves as both base and extension.
        QTest::newRow("no dot, apart") << "README" << true << 2 << "README" << "README" << "";
        // With flag 16 the directory is dropped, but the name keeps its full length.
        QTest::newRow("centred whole") << "/a/DSC_20170215_0815.JPG" << false << 16 << "" << "" << "DSC_20170215_0815.JPG";
        QTest::newRow("nine characters") << "IMG_1.JPG" << false << 0 << "" << "" << "IMG_1.JPG";
        // The base ends at the first dot and the extension begins after the last one, so the parts
        // between them are not shown.
        QTest::newRow("several dots") << "a.b.c.jpg" << true << 2 << "a" << "jpg" << "";
    }
    void nameRules()
    {
        QFETCH(QString, shown);
        QFETCH(bool, nameAndExt);
        QFETCH(int, flags);
        const poolpaint::NameTexts t = poolpaint::CellNameTexts(shown, false, nameAndExt, flags);
        QTEST(t.strBase, "base");
        QTEST(t.strExt, "ext");
        QTEST(t.strName, "name");
    }

    // ---- Index print pages -------------------------------------------------------
    void unreadablePictureIsReadAgain_data()
    {
        QTest::addColumn<QString>("before"); // the file when it is first read
        QTest::newRow("cut short") << "cut";
        QTest::newRow("gone") << "gone";
        QTest::newRow("no picture") << "text";
    }

    // A cell whose file cannot be read gets the blank thumbnail; read again
    // while the file is as it was, it keeps that blank without a decode;
    // once the file can be read, the next read gives its picture.
    void unreadablePictureIsReadAgain()
    {
        QFETCH(QString, before);
        const QByteArray whole = tessel::test::EncodeJpeg(tessel::test::MakePicture(64, 48, kPicture));
        const QString strFile = m_dir.filePath(QStringLiteral("again_%1.jpg").arg(before));
        // For the row "gone" the file is written whole here and removed once the list has taken it
        // in, so the list holds an entry for a file that no longer exists.
        QVERIFY(tessel::test::WriteBytes(strFile, before == "cut" ? whole.left(100)
                                                  : before == "text" ? QByteArray("this is no picture")
                                                                     : whole));
        CKvListItem5* p = NewList(80);
        QVERIFY(p);
        p->AddFile(strFile);
        if (before == "gone")
            QVERIFY(QFile::remove(strFile));
        QVERIFY(!p->LoadItemThumb(0).isNull());
        int w = -1, h = -1;
        p->GetItemImageSize(0, &w, &h, true);
        // A size of 0 x 0 tells the blank from a real picture, since the thumbnail itself is not
        // null in either case.
        QCOMPARE(QSize(w, h), QSize(0, 0));
        // The cache key changes when the image is replaced. The same key after the second read
        // shows that the blank was kept and not made anew.
        const qint64 llBlank = p->GetItemThumbImage(0).cacheKey();
        p->LoadItemThumb(0);
        QCOMPARE(p->GetItemThumbImage(0).cacheKey(), llBlank);
        // The file whole now.
        QVERIFY(tessel::test::WriteBytes(strFile, whole));
        const QImage thumb = p->LoadItemThumb(0).toImage();
        p->GetItemImageSize(0, &w, &h, true);
        QCOMPARE(QSize(w, h), QSize(64, 48));
        // 64 x 48 is scaled up to the list's thumbnail size of 80, which gives 60 for the height
        // at the same proportions.
        QCOMPARE(thumb.size(), QSize(80, 60));
        QVERIFY(IsColour(thumb, 40, 30, kPicture));
        // The attribute has to follow the file as well; in two of the rows it was shorter when the
        // list took it in.
        QCOMPARE(Attr(p, 0, ITEM_ATTRI_FILESIZE).toLongLong(), qint64(whole.size()));
        Release(p);
    }

    // Items without copies are skipped, and the others take one cell each whatever their number of
    // copies. Items 0, 2 and 4 remain; with two cells to a page, item 4 starts the second one.
    // Counting the copies would give six cells and three pages. A page beyond the last has the
    // start -1.
    void indexNumbering()
    {
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 5);
        const int copies[] = {1, 0, 2, 0, 3};
        for (int i = 0; i < 5; ++i)
            pList->SetItemAttribute(i, ITEM_ATTRI_COPIES, copies[i]);
        const tagINDEX_PAGE_LAYOUT L = Layout(2, 1);
        pList->SetIndexLayout(&L);
        QCOMPARE(pList->BuildIndexPages(), 2);
        QCOMPARE(pList->GetIndexPageStart(0), 0);
        QCOMPARE(pList->GetIndexPageStart(1), 4);
        QCOMPARE(pList->GetIndexPageStart(2), -1);
        Release(pList);
    }

    // The same cut as for the cells on screen, six characters and the suffix, but the extension is
    // left out.
    void indexNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("long") << "/p/PICT_987654.JPG" << "PICT_9~1";
        QTest::newRow("short") << "/p/IMG_1.JPG" << "IMG_1";
        QTest::newRow("dots") << "/p/a.b.c.jpg" << "a";
    }
    void indexNames()
    {
        QFETCH(QString, path);
        QTEST(tessel::thumbs::IndexCellName(path, QStringLiteral("~1")), "name");
    }

    // Position 30 of a 4 x 7 layout lies on page 1, in both orders.
    void indexCellPlace_data()
    {
        // A page holds 28 cells, so position 30 is slot 2 of page 1, counting from 0. Going down
        // the columns that is column 0, row 2; going along the rows it is column 2, row 0.
        QTest::addColumn<bool>("columnMajor");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::newRow("column-major") << true << 0 << 2;
        QTest::newRow("row-major") << false << 2 << 0;
    }
    void indexCellPlace()
    {
        QFETCH(bool, columnMajor);
        QFETCH(int, column);
        QFETCH(int, row);
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 40, QSize(200, 150), kPicture);
        for (int i = 0; i < 40; ++i)
            pList->SetItemAttribute(i, ITEM_ATTRI_COPIES, 1);
        const tagINDEX_PAGE_LAYOUT L = Layout(4, 7);
        pList->SetIndexLayout(&L);
        pList->SetIndexTextOptions(false, false, columnMajor);
        QCOMPARE(pList->BuildIndexPages(), 2);
        QImage image(1000, 1500, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // Position 30 is not on page 0, and -1 names no single cell when the whole page is not
        // asked for. Both calls must return false; they use the same image, so the count below
        // would show anything they painted.
        QVERIFY(!pList->DrawIndexPage(&p, 0, false, 30));
        QVERIFY(!pList->DrawIndexPage(&p, 1, false, -1));
        QVERIFY(pList->DrawIndexPage(&p, 1, false, 30));
        p.end();
        const int x = int((200 + 30) * column + 50), y = int((150 + 50) * row + 40);
        QVERIFY(IsColour(image, x + 100, y + 75, kPicture));
        // Samples a point every 25 pixels. A cell of 200 x 150 holds at most 8 * 6 = 48 of them
        // and two full cells would hold 96, so the limit of 60 tells one cell from two.
        int iPainted = 0;
        for (int yy = 0; yy < 1500; yy += 25)
            for (int xx = 0; xx < 1000; xx += 25)
                iPainted += IsColour(image, xx, yy, kPicture) ? 1 : 0;
        QVERIFY(iPainted > 0 && iPainted < 60); // one cell only
        Release(pList);
    }

    void indexBlackCellAndSignal()
    {
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 2);
        pList->SetItemAttribute(0, ITEM_ATTRI_COPIES, 1);
        // Leaves the item without a thumbnail, so its cell has to be filled with black. It covers
        // 50 to 249 across and 40 to 189 down, and the pixels tested are its first corner, its
        // last corner and a point just outside.
        pList->ReleaseItemThumb(0);
        const tagINDEX_PAGE_LAYOUT L = Layout(2, 2);
        pList->SetIndexLayout(&L);
        // The signal has to come in spite of this setting. It carries -1 and not an item's index,
        // because the text options concern the whole list.
        pList->SetChangeNotify(false);
        QSignalSpy spy(pList, SIGNAL(itemModify(int)));
        pList->SetIndexTextOptions(false, false, true);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), -1);
        QImage image(1000, 1500, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        QVERIFY(pList->DrawIndexPage(&p, 0, false, 0));
        p.end();
        QVERIFY(IsColour(image, 50, 40, Qt::black, 5));
        QVERIFY(IsColour(image, 249, 189, Qt::black, 5));
        QVERIFY(IsColour(image, 251, 191, Qt::white, 5));
        Release(pList);
    }

    // A whole page painted into an image on another thread while the
    // list's reading thread reads the pictures.
    void indexWholePageOnWorker()
    {
        // Real files are needed here, since the reading thread gets its pictures from disk and not
        // from thumbnails handed to the list.
        QTemporaryDir photos;
        CKvListItem5* pList = NewList(160);
        pList->Initial(photos.path(), QStringLiteral("CKvImgRW5"));
        for (int i = 0; i < 12; ++i) {
            const QString strPath = photos.filePath(QStringLiteral("P%1.JPG").arg(i));
            QImage img(320, 240, QImage::Format_RGB32);
            img.fill(kPicture);
            img.save(strPath, "JPG");
            pList->AddFile(strPath);
            pList->SetItemAttribute(i, ITEM_ATTRI_COPIES, 1);
        }
        const tagINDEX_PAGE_LAYOUT L = Layout(4, 3);
        pList->SetIndexLayout(&L);
        pList->BuildIndexPages();
        pList->SetAutoReadThumb(true);
        pList->StartReadThumb();
        // The image is left unfilled on purpose: the white found later at (5, 5), in the margin,
        // shows that drawing a whole page also paints its background.
        QImage page(1000, 1500, QImage::Format_RGB32);
        bool boDrawn = false;
        // Qt allows painting into a QImage outside the main thread. The page and the result are
        // shared by reference and are read only after the join, so they need no lock.
        std::thread worker([&] {
            QPainter p(&page);
            boDrawn = pList->DrawIndexPage(&p, 0, true, -1);
        });
        // The main thread is blocked here and handles no events, so drawing the page must not wait
        // for anything the main thread would have to deliver.
        worker.join();
        QVERIFY(boDrawn);
        QVERIFY(IsColour(page, 5, 5, Qt::white, 5));
        // The middle of the first cell. Nothing waits for the reading thread before the drawing
        // starts, so the picture must be there even if that thread had not reached it yet.
        QVERIFY(IsColour(page, 50 + 100, 40 + 75, kPicture));
        // The reading thread is stopped first, so that it does not work on the list while the list
        // is released.
        pList->StopReadThumb();
        Release(pList);
    }
};

QTEST_MAIN(TestPoolPaint)
#include "tst_pool_paint.moc"
