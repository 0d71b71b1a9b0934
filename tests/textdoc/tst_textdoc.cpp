// The text document: properties and their change signal, the image cache,
// rendering by structure and size, shaped text on small images, the
// kind-5 record.

#include "CKVTextDoc5.h"
#include "KVTool5.h"
#include "KvFileFormat.h"
#include "TestSupport.h"
#include "TextArt.h"
#include "TextDocState.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Only the address is used, as the constructor argument of the documents built directly in the
// tests; nothing here reads the value.
int g_dll = 0;

// Starts from the defaults and raises every flag, so setProperty with the result also resets all
// fields the test did not set. A test that wants a partial update has to narrow lFlags itself.
KV_TextDoc WithText(const QString& text)
{
    KV_TextDoc d = KvTextDocDefaults();
    d.lFlags = KV_TEXTDOC_ALL;
    d.strText = text;
    return d;
}

// Has to match the font the renderer picks for a default record, because the layout tests compare
// pixel sizes exactly against metrics taken from it.
QFont DefaultFont(int iPointSize = 10)
{
    QFont f(QStringLiteral("Serif"));
    f.setPointSize(iPointSize);
    f.setWeight(QFont::Normal);
    return f;
}

// Row y holds the grey value y * step in all columns, so a sampled value tells which source row it
// came from. memset stores only the low byte, so (h - 1) * step must stay at or below 255. Going
// through scanLine matters because Qt pads rows to a multiple of four bytes.
QImage GreyRows(int w, int h, int step)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        std::memset(img.scanLine(y), y * step, size_t(w));
    return img;
}

// Swaps n bytes at iAt with the tool's own routine. The non-const data() detaches the array first,
// so other QByteArrays that shared its contents are unaffected.
void SwapInPlace(QByteArray* pData, int iAt, int n)
{
    CKVTool5 tool;
    tool.ByteSwap(reinterpret_cast<unsigned char*>(pData->data() + iAt), n);
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in _data supplies the
// rows for the slot of the same name. The slots build their own documents, so the temporary folder
// is the only state they share.
class TestTextDoc : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run and is removed with the test object. The slots use different
    // file names in it and open them for writing with Truncate, so no bytes of an earlier file
    // remain.
    QTemporaryDir m_dir;

private slots:
    void propertiesAndSignal()
    {
        CKVTextDoc5 doc(&g_dll);
        QVERIFY(doc.getImage().isNull());
        QSignalSpy changed(&doc, SIGNAL(textdocchanged()));
        // Null records must be ignored in both directions; the count of 0 checked further down
        // covers this call as well.
        doc.setProperty(nullptr);
        doc.getProperty(nullptr);

        KV_TextDoc rec = WithText(QStringLiteral("Hello"));
        // With no flag raised the record still carries "Hello", but no field may be taken over: no
        // signal, and the image stays null because the document has no text.
        rec.lFlags = 0;
        doc.setProperty(&rec);
        QCOMPARE(changed.count(), 0);
        QVERIFY(doc.getImage().isNull());

        rec.lFlags = KV_TEXTDOC_ALL;
        doc.setProperty(&rec);
        QCOMPARE(changed.count(), 1);
        const QImage first = doc.getImage();
        QVERIFY(!first.isNull());
        QCOMPARE(first.format(), QImage::Format_ARGB32);

        // Equal values: no signal, and the cached image is served as it was.
        doc.setProperty(&rec);
        QCOMPARE(changed.count(), 1);
        // cacheKey identifies the pixel data, and copies of a QImage share it until one is
        // modified. Equal keys therefore prove that no new rendering took place, which comparing
        // pixels could not show.
        QCOMPARE(doc.getImage().cacheKey(), first.cacheKey());

        // Several fields at once: one signal.
        rec.iPointSize = 20;
        rec.clrText = Qt::red;
        doc.setProperty(&rec);
        QCOMPARE(changed.count(), 2);
        QVERIFY(doc.getImage().cacheKey() != first.cacheKey());
    }

    // 0x40 is the text colour and 0x80 the text alpha, against field order.
    void flagBits()
    {
        CKVTextDoc5 doc(&g_dll);
        // Three fields differ from the defaults but only one bit is raised at a time, so a value
        // that arrives through the wrong bit shows up in the checks.
        KV_TextDoc rec = KvTextDocDefaults();
        rec.clrText = QColor(1, 2, 3);
        rec.iTextAlpha = 77;
        rec.strText = QStringLiteral("ignored");
        rec.lFlags = 0x40;
        doc.setProperty(&rec);

        KV_TextDoc out = KvTextDocDefaults();
        out.lFlags = KV_TEXTDOC_ALL;
        doc.getProperty(&out);
        QCOMPARE(out.clrText, QColor(1, 2, 3));
        // The record holds 77, yet the document must still report its default of 255, since bit
        // 0x80 was not raised.
        QCOMPARE(out.iTextAlpha, 255);
        QVERIFY(out.strText.isEmpty());
        QCOMPARE(out.strFaceName, QStringLiteral("Serif"));
        QCOMPARE(out.iWeight, 50);
        QCOMPARE(out.clrShadow, QColor(128, 128, 128));
        QCOMPARE(out.clrBackground, QColor(255, 255, 255));

        rec.lFlags = 0x80;
        doc.setProperty(&rec);
        doc.getProperty(&out);
        QCOMPARE(out.iTextAlpha, 77);

        // getProperty with only the text bit fills the text alone.
        rec = WithText(QStringLiteral("abc"));
        doc.setProperty(&rec);
        KV_TextDoc partial;
        partial.lFlags = KV_TEXTDOC_TEXT;
        // The -5 and the odd face name act as sentinels: getProperty must leave fields without a
        // raised flag exactly as the caller had them, and must not alter lFlags either.
        partial.iPointSize = -5;
        partial.strFaceName = QStringLiteral("caller's");
        doc.getProperty(&partial);
        QCOMPARE(partial.strText, QStringLiteral("abc"));
        QCOMPARE(partial.iPointSize, -5);
        QCOMPARE(partial.strFaceName, QStringLiteral("caller's"));
        QCOMPARE(partial.lFlags, uint32_t(KV_TEXTDOC_TEXT));
    }

    // Records store weights on a scale where 50 is normal and 75 is bold, while the numbers behind
    // the QFont names depend on the Qt version. A value not on that scale falls back to Normal:
    // 700 must not be passed through as a QFont weight.
    void weights()
    {
        QCOMPARE(KvTextWeightToFontWeight(25), int(QFont::Light));
        QCOMPARE(KvTextWeightToFontWeight(50), int(QFont::Normal));
        QCOMPARE(KvTextWeightToFontWeight(63), int(QFont::DemiBold));
        QCOMPARE(KvTextWeightToFontWeight(75), int(QFont::Bold));
        QCOMPARE(KvTextWeightToFontWeight(87), int(QFont::Black));
        QCOMPARE(KvTextWeightToFontWeight(700), int(QFont::Normal));
    }

    void horizontalLayout()
    {
        const QFontMetrics fm(DefaultFont());
        const int H = fm.height();
        // The empty middle line counts as a full line: three line heights plus two gaps of 5.
        // Spacing goes between lines only, and the widest line sets the page width.
        KV_TextDoc rec = WithText(QStringLiteral("ab\n\nlonger line"));
        rec.iLineSpacing = 5;
        QImage img = KvRenderTextDoc(rec);
        QCOMPARE(img.height(), 3 * H + 2 * 5);
        QCOMPARE(img.width(), fm.horizontalAdvance(QStringLiteral("longer line")));
        // The background alpha defaults to 0: the corners are transparent.
        QCOMPARE(qAlpha(img.pixel(img.width() - 1, img.height() - 1)), 0);

        // Italic lines are point size / 2 wider; letter spacing after the
        // last character is cut off.
        rec = WithText(QStringLiteral("spaces  "));
        rec.iStyle = 1;
        QFont italic = DefaultFont();
        italic.setStyle(QFont::StyleItalic);
        QCOMPARE(KvRenderTextDoc(rec).width(),
                 QFontMetrics(italic).horizontalAdvance(QStringLiteral("spaces  ")) + 5);
        rec = WithText(QStringLiteral("abc"));
        // Qt adds the spacing after each of the three letters, 12 pixels in total; the page keeps
        // only the two inner gaps, hence the - 4.
        rec.iLetterSpacing = 4;
        QFont spaced = DefaultFont();
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        QCOMPARE(KvRenderTextDoc(rec).width(), QFontMetrics(spaced).horizontalAdvance(QStringLiteral("abc")) - 4);

        // An opaque background fills the whole page.
        rec = WithText(QStringLiteral("x"));
        rec.clrBackground = QColor(0, 0, 255);
        // The alpha is scaled by iAlphaMax: 255 x 50 / 100 = 127.5, cut to 127. The corner pixel
        // lies outside the glyph, so it shows the background alone.
        rec.iBackgroundAlpha = 50;
        rec.iAlphaMax = 100;
        img = KvRenderTextDoc(rec);
        QCOMPARE(img.pixel(0, 0), qRgba(0, 0, 255, 127));

        // A quarter turn swaps the sides.
        rec = WithText(QStringLiteral("wide text"));
        const QImage flat = KvRenderTextDoc(rec);
        rec.dAngle = 90.0;
        img = KvRenderTextDoc(rec);
        // The rotated bounding box is rounded to whole pixels, so each side may differ by up to
        // two from the flat picture.
        QVERIFY(qAbs(img.width() - flat.height()) <= 2);
        QVERIFY(qAbs(img.height() - flat.width()) <= 2);
        QCOMPARE(img.format(), QImage::Format_ARGB32);

        // Empty text gives a null image rather than an empty page; callers have to test for it
        // before using the size.
        QVERIFY(KvRenderTextDoc(WithText(QString())).isNull());
    }

    // The shadow is drawn in its own colour, offset by point size x 0.075.
    void shadow()
    {
        // Counts nearly opaque, nearly pure red pixels. The thresholds leave out antialiased
        // edges, where shadow and text colours blend.
        auto redPixels = [](const QImage& img) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QRgb c = img.pixel(x, y);
                    n += (qAlpha(c) > 200 && qRed(c) > 200 && qGreen(c) < 40 && qBlue(c) < 40) ? 1 : 0;
                }
            return n;
        };
        for (int vertical = 0; vertical < 2; ++vertical) {
            KV_TextDoc rec = WithText(QStringLiteral("WM"));
            rec.bVertical = uint8_t(vertical);
            rec.iPointSize = 40;
            rec.clrShadow = QColor(255, 0, 0);
            const QImage plain = KvRenderTextDoc(rec);
            // Setting the shadow colour alone draws nothing; the shadow appears only once a
            // direction is set.
            QCOMPARE(redPixels(plain), 0);
            rec.iShadowDirection = 4;
            const QImage shadowed = KvRenderTextDoc(rec);
            // At 40 points the offset is 40 x 0.075 = 3. The page must not grow by it, so turning
            // the shadow on never shifts a layout.
            QCOMPARE(shadowed.size(), plain.size());
            QVERIFY(redPixels(shadowed) > 0);
        }
    }

    void verticalLayout()
    {
        const QFontMetrics fm(DefaultFont());
        const int H = fm.height();
        KV_TextDoc rec = WithText(QStringLiteral("ab") + QChar(0x4E2D));
        rec.bVertical = 1;
        const QImage img = KvRenderTextDoc(rec);
        QVERIFY(!img.isNull());
        // One line: the column is as wide as a row is high.
        QCOMPARE(img.width(), H);
        // Two sideways letters and one upright ideograph of height H.
        const int a = fm.horizontalAdvance(QLatin1Char('a'));
        const int b = fm.horizontalAdvance(QLatin1Char('b'));
        const int ba = fm.leftBearing(QLatin1Char('a'));
        // A negative left bearing means the first letter reaches out to the left of its origin, so
        // the column is lengthened by that overhang. With an advance of 6 and a bearing of -1 the
        // letter takes 7.
        const int expected = (ba < 0 ? a - ba : a) + b + H;
        QCOMPARE(img.height(), expected);

        // Two lines with spacing: the page turns, rows become columns.
        rec.strText = QStringLiteral("ab\n") + QChar(0x4E2D);
        rec.iLineSpacing = 3;
        QCOMPARE(KvRenderTextDoc(rec).width(), 2 * H + 3);
        // Letter spacing and underline are applied by hand; no crash and the
        // size follows the spacing.
        rec.strText = QString(QChar(0x4E2D)) + QChar(0x4E2D);
        rec.iLetterSpacing = 6;
        rec.bUnderline = 1;
        rec.iLineSpacing = 0;
        QCOMPARE(KvRenderTextDoc(rec).height(), 2 * H + 6);
    }

    // ew and eh are the envelope sizes CreateShape must report for a 40 x 40 page. Some types come
    // out one row taller than the page, which DrawShape has to cope with when the target keeps its
    // own size.
    void shapes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("ew");
        QTest::addColumn<int>("eh");
        // 40 x 40: q = 10, half = 20, s = 10.
        QTest::newRow("0") << 0 << 40 << 40;
        QTest::newRow("1") << 1 << 40 << 41;
        QTest::newRow("2") << 2 << 40 << 41;
        QTest::newRow("3") << 3 << 40 << 41;
        QTest::newRow("4") << 4 << 40 << 40;
        QTest::newRow("5") << 5 << 40 << 41;
        QTest::newRow("7") << 7 << 40 << 40;
        QTest::newRow("15") << 15 << 40 << 40;
        QTest::newRow("17") << 17 << 40 << 40;
        QTest::newRow("22") << 22 << 40 << 40;
        QTest::newRow("23") << 23 << 40 << 40;
    }
    void shapes()
    {
        QFETCH(int, type);
        QFETCH(int, ew);
        QFETCH(int, eh);
        QImage img(40, 40, QImage::Format_ARGB32);
        img.fill(QColor(10, 20, 30, 255));
        TextArt art;
        int w = 0, h = 0;
        // CreateShape works out the envelope from the image size and keeps it in art, where
        // DrawShape picks it up. The two calls belong together on the same object, in this order.
        QVERIFY(art.CreateShape(&img, &w, &h, static_cast<unsigned long>(type)));
        QCOMPARE(w, ew);
        QCOMPARE(h, eh);
        QColor fill(0, 0, 0, 0);
        // Source and target are the same image here, so DrawShape must not read pixels it has
        // already overwritten. The image keeps its 40 rows even where the envelope reports 41.
        QVERIFY(art.DrawShape(&img, &img, &fill));
        QCOMPARE(img.size(), QSize(40, 40));
        // The middle of a uniform page stays that colour in every envelope.
        QCOMPARE(img.pixel(20, 20), qRgba(10, 20, 30, 255));
    }

    // The sample at floor(u) has weight 1 - f, the next one f.
    void shapeInterpolation()
    {
        // Rows hold 0, 10, 20 and so on up to 70.
        QImage q = GreyRows(3, 8, 10);
        TextArt art;
        int w = 0, h = 0;
        QVERIFY(art.CreateShape(&q, &w, &h, 7));
        QCOMPARE(w, 3);
        QCOMPARE(h, 8);
        // The centre column is squeezed from 8 rows into 5, starting at row 2, so each target row
        // advances the source by 8 / 5 = 1.6. Row 3 is one step below the top and samples u = 1.6.
        QCOMPARE(art.ColumnTop()[1], 2);
        QCOMPARE(art.ColumnHeight()[1], 5);
        QColor black(0, 0, 0);
        QImage out(3, 8, QImage::Format_Grayscale8);
        QVERIFY(art.DrawShape(&q, &out, &black));
        // Centre column row 3 samples u = 1.6: 0.4 x 10 + 0.6 x 20 = 16;
        // then the row smoothing gives (30 + 2 x 16 + 30) / 4.
        QCOMPARE(int(out.constScanLine(3)[1]), 23);
        // The outer column is not blended with its neighbour: smoothing it with the 16 beside it
        // would pull it below 30.
        QCOMPARE(int(out.constScanLine(3)[0]), 30);
    }

    // Stretched columns never sample past the last source row.
    void shapeClamp()
    {
        // The rows hold 0, 10, 20 and 30. Where a column is stretched from 4 rows to 5, the last
        // target row samples u = 4 x 4 / 5 = 3.2, whose second sample would be row 4, one past the
        // end. Clamped to row 3, both samples are 30.
        QImage q = GreyRows(3, 4, 10);
        TextArt art;
        int w = 0, h = 0;
        QVERIFY(art.CreateShape(&q, &w, &h, 5));
        QCOMPARE(h, 5);
        QImage out(w, h, QImage::Format_Grayscale8);
        QColor black(0, 0, 0);
        QVERIFY(art.DrawShape(&q, &out, &black));
        QCOMPARE(int(out.constScanLine(4)[0]), 30);
        // Tiny and thin images stay inside their buffers.
        for (int t = 1; t <= 22; ++t) {
            // With a width of 1 there is no column to the left or right, so smoothing has no
            // neighbours to read. The target also keeps its 3 rows whatever height the envelope
            // reports.
            QImage thin = GreyRows(1, 3, 50);
            TextArt a;
            QVERIFY(a.CreateShape(&thin, &w, &h, static_cast<unsigned long>(t)));
            QImage dst = thin;
            QVERIFY(a.DrawShape(&thin, &dst, &black));
        }
        // The envelope depends on the dimensions only, so CreateShape accepts a one-bit image;
        // DrawShape has to refuse it because its pixels cannot be blended.
        QImage mono(4, 4, QImage::Format_Mono);
        QVERIFY(art.CreateShape(&mono, &w, &h, 1));
        QVERIFY(!art.DrawShape(&mono, &mono, &black));
    }

    // The art type changes the pixels but not the page size, so a layout made for the flat text
    // still fits.
    void shapedText()
    {
        KV_TextDoc rec = WithText(QStringLiteral("Arch"));
        const QImage flat = KvRenderTextDoc(rec);
        rec.iArtType = 8;
        const QImage shaped = KvRenderTextDoc(rec);
        QCOMPARE(shaped.size(), flat.size());
        QVERIFY(shaped != flat);
    }

    void record()
    {
        tessel::test::MessageRecorderScope messages;
        CKVTextDoc5 doc(&g_dll);
        // The text mixes non-ASCII letters with a line break, so both its encoding and its newline
        // have to survive the round trip.
        KV_TextDoc rec = WithText(QStringLiteral("Grüße\nzwei"));
        rec.strFaceName = QStringLiteral("Sans");
        rec.iPointSize = 24;
        rec.iStyle = 2;
        rec.bUnderline = 1;
        rec.iWeight = 75;
        rec.iLetterSpacing = 3;
        rec.iTextAlpha = 200;
        rec.clrText = QColor(10, 20, 30);
        rec.dAngle = 12.5;
        rec.iAlignment = 2;
        rec.clrBackground = QColor(40, 50, 60);
        rec.iBackgroundAlpha = 90;
        rec.iShadowDirection = 4;
        rec.bVertical = 1;
        rec.iArtType = 13;
        rec.clrShadow = QColor(255, 0, 0);
        rec.iLineSpacing = -2;
        rec.iAlphaMax = 300;
        doc.setProperty(&rec);

        QFile file(m_dir.filePath(QStringLiteral("text.kvs")));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        // Six bytes in front move the record to position 6. Offsets counted from the start of the
        // record instead of the file would read the wrong bytes.
        file.write("PREFIX"); // records are nested: positions are absolute
        QCOMPARE(doc.save(&file), 1);
        QCOMPARE(file.pos(), file.size());
        QVERIFY(messages.texts().isEmpty());

        file.seek(6);
        // The ten header bytes are the marker, then three 16-bit numbers: the kind 5, 21 entries
        // in the first table and 1 in the second. Their low bytes come first under the "II"
        // marker, so checking one byte of each is enough here.
        const QByteArray head = file.read(10);
        QCOMPARE(head.left(4), QByteArray("IIKV"));
        QCOMPARE(uint8_t(head[4]), 5);
        QCOMPARE(uint8_t(head[6]), 21);
        QCOMPARE(uint8_t(head[8]), 1);

        CKVTextDoc5 back(&g_dll);
        QSignalSpy changed(&back, SIGNAL(textdocchanged()));
        file.seek(6);
        QCOMPARE(back.load(&file), 1);
        // load returns with the position just behind the tables, 6 + 10 + 176 = 192, although
        // strings and colour blocks lie further on. save, in contrast, leaves it at the end of the
        // file. Code that reads on after a load has to seek for itself.
        QCOMPARE(file.pos(), qint64(6 + 10 + 22 * 8));
        QCOMPARE(changed.count(), 1);
        KV_TextDoc out;
        out.lFlags = KV_TEXTDOC_ALL;
        back.getProperty(&out);
        QCOMPARE(out.strText, rec.strText);
        QCOMPARE(out.strFaceName, rec.strFaceName);
        QCOMPARE(out.iPointSize, 24);
        QCOMPARE(out.iStyle, 2);
        QCOMPARE(out.bUnderline, uint8_t(1));
        QCOMPARE(out.iWeight, 75);
        QCOMPARE(out.iLetterSpacing, 3);
        QCOMPARE(out.iTextAlpha, 200);
        QCOMPARE(out.clrText, QColor(10, 20, 30));
        QCOMPARE(out.dAngle, 12.5);
        QCOMPARE(out.iAlignment, 2);
        QCOMPARE(out.clrBackground, QColor(40, 50, 60));
        QCOMPARE(out.iBackgroundAlpha, 90);
        QCOMPARE(out.iShadowDirection, 4);
        QCOMPARE(out.bVertical, uint8_t(1));
        QCOMPARE(out.iArtType, 13);
        QCOMPARE(out.clrShadow, QColor(255, 0, 0));
        QCOMPARE(out.iLineSpacing, -2);
        QCOMPARE(out.iAlphaMax, 300);

        // The same record again changes nothing.
        file.seek(6);
        // 0 means the record was read but altered nothing, 1 that the document changed. A caller
        // that treats 0 as an error would reject an identical record.
        QCOMPARE(back.load(&file), 0);
        QCOMPARE(changed.count(), 1);
        QVERIFY(messages.texts().isEmpty());
    }

    void recordEmptyStrings()
    {
        CKVTextDoc5 doc(&g_dll);
        KV_TextDoc rec = KvTextDocDefaults();
        rec.lFlags = KV_TEXTDOC_FACENAME;
        rec.strFaceName = QString();
        doc.setProperty(&rec);
        QFile file(m_dir.filePath(QStringLiteral("empty.kvs")));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(doc.save(&file), 1);
        // Header, tables and three colour blocks only.
        QCOMPARE(file.size(), qint64(10 + 22 * 8 + 3 * 12));
        file.seek(0);
        const QByteArray bytes = file.readAll();
        KV_FILE_TAG1 t10, t11;
        // Entries are 8 bytes each behind the 10-byte header, so entries 10 and 11 start at bytes
        // 90 and 98. Offset 0 marks a string without data; it can never be a real position because
        // the header is there.
        std::memcpy(&t10, bytes.constData() + 10 + 10 * 8, 8);
        std::memcpy(&t11, bytes.constData() + 10 + 11 * 8, 8);
        QCOMPARE(t10.sTagID, uint16_t(10));
        QCOMPARE(t10.lOffset, 0);
        QCOMPARE(t11.sTagID, uint16_t(11));
        QCOMPARE(t11.lOffset, 0);

        CKVTextDoc5 back(&g_dll);
        // The old text makes the load prove that an empty string in the record replaces what the
        // document had, instead of being skipped as missing.
        KV_TextDoc start = WithText(QStringLiteral("old"));
        back.setProperty(&start);
        file.seek(0);
        QCOMPARE(back.load(&file), 1);
        KV_TextDoc out;
        out.lFlags = KV_TEXTDOC_ALL;
        back.getProperty(&out);
        // An empty face name comes back as the default face, while an empty text stays empty.
        QCOMPARE(out.strFaceName, QStringLiteral("Serif"));
        QVERIFY(out.strText.isEmpty());
    }

    // A big-endian twin of a record reads back the same.
    void recordBigEndian()
    {
        CKVTextDoc5 doc(&g_dll);
        KV_TextDoc rec = WithText(QStringLiteral("BE"));
        rec.clrShadow = QColor(1, 2, 3);
        rec.iPointSize = 31;
        rec.dAngle = -4.0;
        doc.setProperty(&rec);
        QFile file(m_dir.filePath(QStringLiteral("le.kvs")));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(doc.save(&file), 1);
        file.seek(0);
        QByteArray b = file.readAll();
        // The marker announces the byte order, so every number behind it has to be swapped to
        // match: three in the header, three per table entry and three per colour block. The string
        // bytes stay as they are, since they do not depend on byte order.
        b[0] = 'M';
        b[1] = 'M';
        for (int at : {4, 6, 8})
            SwapInPlace(&b, at, 2);
        QList<int32_t> colourBlocks;
        for (int i = 0; i < 22; ++i) {
            const int at = 10 + i * 8;
            KV_FILE_TAG1 t;
            // The entry is copied out before it is swapped, because the tag and the offset are
            // needed in native order to find the colour blocks.
            std::memcpy(&t, b.constData() + at, 8);
            // Tags 9, 14 and 19 are the entries whose offsets lead to colour blocks. The last of
            // the 22 entries belongs to the second table and is left out of the search.
            if (i < 21 && (t.sTagID == 9 || t.sTagID == 14 || t.sTagID == 19))
                colourBlocks.append(t.lOffset);
            SwapInPlace(&b, at, 2);
            SwapInPlace(&b, at + 2, 2);
            SwapInPlace(&b, at + 4, 4);
        }
        for (int32_t pos : colourBlocks)
            for (int k = 0; k < 3; ++k)
                SwapInPlace(&b, pos + 4 * k, 4);
        QFile be(m_dir.filePath(QStringLiteral("be.kvs")));
        QVERIFY(be.open(QIODevice::ReadWrite | QIODevice::Truncate));
        be.write(b);
        be.seek(0);
        CKVTextDoc5 back(&g_dll);
        QCOMPARE(back.load(&be), 1);
        KV_TextDoc out;
        out.lFlags = KV_TEXTDOC_ALL;
        back.getProperty(&out);
        QCOMPARE(out.strText, QStringLiteral("BE"));
        QCOMPARE(out.iPointSize, 31);
        QCOMPARE(out.clrShadow, QColor(1, 2, 3));
        QCOMPARE(out.dAngle, -4.0);
    }

    void recordFailures()
    {
        tessel::test::MessageRecorderScope messages;
        CKVTextDoc5 doc(&g_dll);
        // A null device is a caller's mistake and returns -2 without a message; a bad record or a
        // failed write returns -1 and reports one.
        QCOMPARE(doc.save(nullptr), -2);
        QCOMPARE(doc.load(nullptr), -2);
        QVERIFY(messages.texts().isEmpty());

        KV_TextDoc rec = WithText(QStringLiteral("keep me"));
        doc.setProperty(&rec);
        QFile good(m_dir.filePath(QStringLiteral("good.kvs")));
        QVERIFY(good.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(doc.save(&good), 1);
        good.seek(0);
        const QByteArray bytes = good.readAll();

        struct Case { QByteArray data; QString text; };
        QByteArray kind4 = bytes;
        kind4[4] = 4;
        QByteArray marker = bytes;
        marker[0] = 'X';
        const QList<Case> cases = {
            {bytes.left(6), QStringLiteral("TextDoc: Can't read KV_FILE_HEADER!")},
            {kind4, QStringLiteral("TextDoc: File format error!")},
            {marker, QStringLiteral("TextDoc: File format error!")},
            {bytes.left(10 + 20 * 8), QStringLiteral("TextDoc: Can't read KV_FILE_TAG1!")},
            {bytes.left(10 + 21 * 8 + 4), QStringLiteral("TextDoc: Can't read KV_FILE_TAG2!")},
        };
        CKVTextDoc5 target(&g_dll);
        KV_TextDoc before = WithText(QStringLiteral("unchanged"));
        target.setProperty(&before);
        QSignalSpy changed(&target, SIGNAL(textdocchanged()));
        for (const Case& c : cases) {
            messages.clear();
            QFile f(m_dir.filePath(QStringLiteral("bad.kvs")));
            QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
            f.write(c.data);
            f.seek(0);
            QCOMPARE(target.load(&f), -1);
            // The whole list is compared, so a failure must produce exactly one message, with no
            // follow-up from a later stage.
            QCOMPARE(messages.texts(), QStringList{c.text});
        }
        // A failed load must be all or nothing: even records that break off late in the tables
        // leave the properties alone and send no signal.
        QCOMPARE(changed.count(), 0);
        KV_TextDoc out;
        out.lFlags = KV_TEXTDOC_TEXT;
        target.getProperty(&out);
        QCOMPARE(out.strText, QStringLiteral("unchanged"));

        // A write that fails is reported and fails the save.
        messages.clear();
        QFile readOnly(good.fileName());
        QVERIFY(readOnly.open(QIODevice::ReadOnly));
        QCOMPARE(doc.save(&readOnly), -1);
        // value(0) gives an empty string when nothing was reported, so a missing message fails the
        // comparison instead of stopping the run on an index check.
        QCOMPARE(messages.texts().value(0), QStringLiteral("TextDoc: Write KV_FILE_HEADER error!"));
    }

    // Stored sizes beyond what a text can have: the record does not load
    // and the document keeps its properties.
    void recordBeyondLimits_data()
    {
        QTest::addColumn<int>("iPointSize");
        QTest::addColumn<int>("iLetterSpacing");
        QTest::addColumn<int>("iLineSpacing");
        QTest::addColumn<double>("dAngle");
        // 1001 is one above the largest point size. The extreme integers would overflow in
        // ordinary size arithmetic, and NaN makes every ordered comparison false, so a check for
        // "too small or too large" alone would let it through.
        QTest::newRow("point size 1001") << 1001 << 0 << 0 << 0.0;
        QTest::newRow("point size most negative") << std::numeric_limits<int>::min() << 0 << 0 << 0.0;
        QTest::newRow("letter spacing largest") << 12 << std::numeric_limits<int>::max() << 0 << 0.0;
        QTest::newRow("line spacing -5000") << 12 << 0 << -5000 << 0.0;
        QTest::newRow("angle NaN") << 12 << 0 << 0 << std::nan("");
        QTest::newRow("angle infinite") << 12 << 0 << 0 << HUGE_VAL;
    }
    void recordBeyondLimits()
    {
        QFETCH(int, iPointSize);
        QFETCH(int, iLetterSpacing);
        QFETCH(int, iLineSpacing);
        QFETCH(double, dAngle);
        tessel::test::MessageRecorderScope messages;
        CKVTextDoc5 doc(&g_dll);
        KV_TextDoc rec = WithText(QStringLiteral("big"));
        rec.iPointSize = iPointSize;
        rec.iLetterSpacing = iLetterSpacing;
        rec.iLineSpacing = iLineSpacing;
        rec.dAngle = dAngle;
        // setProperty and save take the values as they are; the limits are enforced when a record
        // is loaded and when text is rendered. That is why the test can write the bad record with
        // the document itself.
        doc.setProperty(&rec);
        QFile file(m_dir.filePath(QStringLiteral("limits.kvs")));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(doc.save(&file), 1);
        file.seek(0);
        CKVTextDoc5 target(&g_dll);
        KV_TextDoc before = WithText(QStringLiteral("unchanged"));
        target.setProperty(&before);
        QCOMPARE(target.load(&file), -1);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("TextDoc: File format error!")});
        KV_TextDoc out;
        out.lFlags = KV_TEXTDOC_ALL;
        target.getProperty(&out);
        QCOMPARE(out.strText, QStringLiteral("unchanged"));
        QCOMPARE(out.iPointSize, before.iPointSize);
        // Set by a caller, the same values render nothing.
        QVERIFY(KvRenderTextDoc(rec).isNull());
    }

    // The largest point size renders; a text whose picture would pass the
    // picture budget renders nothing, plain, shaped or vertical.
    void renderingBudget_data()
    {
        QTest::addColumn<int>("iChars");
        QTest::addColumn<int>("iArtType");
        QTest::addColumn<bool>("boVertical");
        QTest::addColumn<bool>("boRenders");
        // At 96 dpi, 1000 points are about 1333 pixels, so one letter stays within the budget
        // while 80 wide ones run to the order of 100000 pixels. The point size is legal in all
        // rows; only the resulting area decides.
        QTest::newRow("one letter at 1000 pt") << 1 << 0 << false << true;
        QTest::newRow("one letter shaped") << 1 << 7 << false << true;
        QTest::newRow("a long line at 1000 pt") << 80 << 0 << false << false;
        QTest::newRow("a long line shaped") << 80 << 12 << false << false;
        QTest::newRow("a long column") << 80 << 0 << true << false;
    }
    void renderingBudget()
    {
        QFETCH(int, iChars);
        QFETCH(int, iArtType);
        QFETCH(bool, boVertical);
        QFETCH(bool, boRenders);
        KV_TextDoc rec = WithText(QString(iChars, QLatin1Char('W')));
        rec.iPointSize = KV_TEXT_MAX_POINT_SIZE;
        rec.iArtType = iArtType;
        rec.bVertical = boVertical ? 1 : 0;
        // Going over the budget is signalled by a null image, the same answer as for empty text.
        QCOMPARE(!KvRenderTextDoc(rec).isNull(), boRenders);
    }

    void throughFramework()
    {
        tessel::test::MessageRecorderScope messages;
        CKVTool5 tool;
        // The cast is unchecked, so the library at this path must really provide a CKVTextDoc5. On
        // failure the recorded messages become the test's failure text, and QVERIFY2 returns
        // before the pointer is used.
        CKVTextDoc5* pDoc = static_cast<CKVTextDoc5*>(
            tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKvTextDoc5")));
        QVERIFY2(pDoc, qPrintable(messages.texts().join(QLatin1Char('\n'))));
        QSignalSpy changed(pDoc, SIGNAL(textdocchanged()));
        KV_TextDoc rec = WithText(QStringLiteral("plug-in"));
        pDoc->setProperty(&rec);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!pDoc->getImage().isNull());
        // The object was created through the tool and has to go back through it instead of being
        // deleted here. The tool must therefore outlive the document.
        tool.ReleaseRZ7Class(&pDoc);
    }
};

QTEST_MAIN(TestTextDoc)
#include "tst_textdoc.moc"
