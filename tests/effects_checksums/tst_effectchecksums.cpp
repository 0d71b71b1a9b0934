// The output bytes of every effect and variant of the sharpening, saturation
// and light plug-in, the table-map plug-in and the multi-effect plug-in, on a
// few fixed pictures, as digests. The inner loops of these effects are tuned
// for speed; whatever is tuned must leave every byte as it was, on the
// baseline path and on the wide (AVX2) path alike.
//
// Each digest covers the whole destination buffer (row padding included),
// the result code and, for the multi-effect, the next value of the C
// library's rand() after the effect (the jitter styles draw from it).
//
// Run with TESSEL_PRINT_CHECKSUMS=1 to print the table rows of the current
// code instead of checking them.

#include "CKVBIP5.h"
#include "CKVMultiEffect5.h"
#include "CKVTBMap5.h"
#include "EffectsTestSupport.h"
#include "KvCpu.h"
#include "LibcRandStream.h"

#include <QCryptographicHash>
#include <QImage>
#include <QMap>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <functional>

using tessel::test::ImageBytes;

namespace {

// A photo-like picture: gradients, noise, flat patches with sharp edges, a
// varying alpha byte; the row padding (RGB888) is zero.
QImage Picture(int w, int h, QImage::Format f)
{
    QImage img(w, h, f);
    // QImage leaves new pixels uninitialised, and the digest covers row padding too. Without this
    // clearing the padding bytes would differ from run to run.
    std::memset(img.bits(), 0, size_t(img.sizeInBytes()));
    uint32_t seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A fixed seed and a generator of its own, with wrapping unsigned arithmetic, give the
            // same noise in every run and leave rand() alone. The noise n lies in 0..39.
            seed = seed * 1103515245u + 12345u;
            const int n = int((seed >> 16) % 40u);
            int r = x * 230 / w + n, g = y * 200 / h + n / 2, b = (x + y) * 140 / (w + h) + 40 + n;
            // Tiles of 13 by 11 pixels. At x = 30, y = 33 the sum is 2 + 3 = 5, so the pixel is
            // flat 235; one tile to the right the sum is 6 and the gradient stays.
            if ((x / 13 + y / 11) % 5 == 0)
                r = g = b = 235;
            else if ((x / 17 + y / 7) % 9 == 0)
                r = g = b = 12;
            // The caps are needed: near the right edge r can reach 229 + 39 = 268. Alpha wraps at
            // 256, so x = 40, y = 2 gives 286 & 255 = 30.
            img.setPixel(x, y, qRgba(std::min(r, 255), std::min(g, 255), std::min(b, 255), (x * 7 + y * 3) & 255));
        }
    return img;
}

// How the destination is handed over: a copy of the source, a picture of
// other bytes, or the source itself.
enum class Dst { Copy, Foreign, InPlace };

using Effect = std::function<int(QImage* pSrc, QImage* pDst)>;

// Three things are fed into one hash, so a change in the pixels, the result code or the use of
// rand() alike shows up as another digest. The first 16 hex digits, 64 bits of the SHA-1, are
// kept.
QByteArray Digest(const QImage& img, int iResult, int iAfter)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(ImageBytes(img));
    h.addData(QByteArray::number(iResult));
    h.addData(QByteArray::number(iAfter));
    return h.result().toHex().left(16);
}

// Runs one effect under repeatable conditions. The picture is shared by many rows, so the effect
// gets deep copies and may write to either of them.
QByteArray RunEffect(const Effect& fx, const QImage& picture, Dst dst)
{
    QImage src = picture.copy();
    QImage other = picture.copy();
    // An effect that mixes in old destination bytes, or leaves some unwritten, gives another
    // digest here than with a copy of the source. The term i % 7 keeps the bytes from being a
    // plain inverse: value 10 at i = 9 becomes ~10 + 2 = -9, stored as 247.
    if (dst == Dst::Foreign) {
        uint8_t* p = other.bits();
        for (qsizetype i = 0; i < other.sizeInBytes(); ++i)
            p[i] = uint8_t(~p[i] + i % 7);
    }
    QImage* pDst = dst == Dst::InPlace ? &src : &other;
    // Seeded directly before the effect, so the draws don't depend on which rows ran earlier.
    std::srand(5);
    const int iResult = fx(&src, pDst);
    // The number that follows the effect's own draws. One draw more or fewer shifts it, even where
    // the pixels happen to agree.
    const int iAfter = std::rand();
    return Digest(*pDst, iResult, iAfter);
}

// ---- The effects -------------------------------------------------------------

template <class T>
T* Object()
{
    // One object per type serves all the cases, so settings can carry over from one row to the
    // next; Maps and Multi therefore reset theirs first. The handle is static as well, so its
    // address stays valid as long as the object.
    static int s_handle;
    static T s_object(&s_handle);
    return &s_object;
}

Effect Sharpen(uint8_t mode, uint8_t val, uint8_t offset)
{
    // Captured by value, since the arguments are gone when the effect runs. The block is built
    // anew in each call, so nothing an effect writes into it reaches the next row.
    return [=](QImage* s, QImage* d) {
        tagKVSHARPEN_PARAM p;
        // Fields not set below are then zero rather than leftover stack bytes, which could change
        // the output between runs.
        std::memset(&p, 0, sizeof(p));
        p.Version = 1;
        p.Mode = mode;
        p.nMax = 100;
        p.nVal = val;
        p.nOffset = offset;
        return Object<CKVBIP5>()->ApplySharpeImage(s, d, &p);
    };
}

Effect Saturation(int16_t val)
{
    return [=](QImage* s, QImage* d) {
        tagKVBIP_PARAM p;
        std::memset(&p, 0, sizeof(p));
        p.Version = 1;
        p.nMin = -100;
        p.nMax = 100;
        p.nVal = val;
        return Object<CKVBIP5>()->ApplySaturateImage(s, d, &p);
    };
}

Effect Light()
{
    return [](QImage* s, QImage* d) {
        tagKVLIGHT_ENH_PARAM p;
        std::memset(&p, 0, sizeof(p));
        p.Version = 1;
        p.Mode = 1;
        return Object<CKVBIP5>()->ApplyLightEnhanceImage(s, d, &p);
    };
}

// Builds the block shared by the level-type maps, on a scale of -100..100. Channel 0 is the
// default; one case passes 1.
tagKVTBMAP_PARAM Level(int16_t val, uint8_t channel = 0)
{
    tagKVTBMAP_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.nVersion = 1;
    p.nChannel = channel;
    p.nMin = -100;
    p.nMax = 100;
    p.nVal = val;
    return p;
}

// A chain of table maps set one after the other, then applied.
Effect Maps(std::function<void(CKVTBMap5*, QImage* pSrc)> set)
{
    // The setter gets the source image because some maps need it, see Auto. Parameter blocks local
    // to a setter are gone before ApplyTBMap2Image runs, so SetTBMapParam has to take what it
    // needs during its own call.
    return [=](QImage* s, QImage* d) {
        CKVTBMap5* t = Object<CKVTBMap5>();
        t->ResetAll();
        set(t, s);
        return t->ApplyTBMap2Image(s, d);
    };
}

Effect OneMap(unsigned char bType, tagKVTBMAP_PARAM p)
{
    // SetTBMapParam is given a non-const pointer, and the captured p would be const without
    // mutable.
    return Maps([=](CKVTBMap5* t, QImage*) mutable { t->SetTBMapParam(bType, &p); });
}

Effect Gamma(float g)
{
    return Maps([=](CKVTBMap5* t, QImage*) {
        tagKVGAMMA_PARAM p = {g};
        t->SetTBMapParam(5, &p);
    });
}

Effect Levels(uint8_t channel, int lo, int hi, int outLo, int outHi, float g)
{
    return Maps([=](CKVTBMap5* t, QImage*) {
        tagKVLEVELS_PARAM l;
        std::memset(&l, 0, sizeof(l));
        l.nChannel = channel;
        l.lInLow = lo;
        l.lInHigh = hi;
        l.lOutLow = outLo;
        l.lOutHigh = outHi;
        l.fGamma = g;
        t->SetTBMapParam(7, &l);
    });
}

Effect Mono(uint8_t mode)
{
    return Maps([=](CKVTBMap5* t, QImage*) {
        tagKVMONO_PARAM m;
        std::memset(&m, 0, sizeof(m));
        m.nMode = mode;
        t->SetTBMapParam(10, &m);
    });
}

Effect Auto(uint8_t mode)
{
    return Maps([=](CKVTBMap5* t, QImage* s) {
        tagAUTOCOLORRZ7_PARAM a;
        // The block is not zeroed here, so the init call has to come before the mode and the
        // source are set.
        t->InitAUTOCOLORParam(&a);
        a.nMode = mode;
        // Points at this run's own copy of the picture, which exists only once the effect is
        // called. This is why Maps hands the source to its setter.
        a.pSrcImage = s;
        t->SetTBMapParam(11, &a);
    });
}

Effect Negative()
{
    return Maps([](CKVTBMap5* t, QImage*) {
        tagKVTBMAP_PARAM p = Level(0);
        t->SetTBMapParam(9, &p);
    });
}

// Categories and sub-types of the multi-effect, applied in one call; the
// style block carries the 4x6 page size.
Effect Multi(std::vector<std::pair<int, int>> effects)
{
    return [=](QImage* s, QImage* d) {
        // Owns the parameter blocks. It is declared outside the loops so that the pointers passed
        // to setDoEffect stay valid until DoEffect has returned.
        std::vector<QByteArray> blocks;
        CKVMultiEffect5* p = Object<CKVMultiEffect5>();
        p->ClearAllEffect();
        for (const auto& e : effects) {
            QByteArray block(64, '\0');
            // Byte 4 holds the sub-type; the page width and height follow as 16-bit numbers at
            // bytes 8 and 10, in the machine's byte order.
            block[4] = char(e.second);
            const uint16_t w = 1844, h = 1240;
            std::memcpy(block.data() + 8, &w, 2);
            std::memcpy(block.data() + 10, &h, 2);
            blocks.push_back(block);
        }
        // A second loop, so that all blocks are in place before a pointer to one is handed out and
        // the vector no longer grows.
        for (size_t i = 0; i < effects.size(); ++i)
            p->setDoEffect(uchar(effects[i].first), blocks[i].data());
        const bool ok = p->DoEffect(s, d);
        // Cleared again before the blocks go out of scope, so that the shared object isn't left
        // set up with them.
        p->ClearAllEffect();
        return ok ? 1 : 0;
    };
}

struct Case
{
    QByteArray name;
    Effect fx;
};

// Builds the list in the same order each time; the test rows refer to cases by index. A name is
// half of the key in the digest table, so renaming a case means changing its rows there too.
std::vector<Case> Cases()
{
    std::vector<Case> v = {
        {"sharpen soft 60", Sharpen(1, 60, 0)},
        {"sharpen soft 100", Sharpen(1, 100, 0)},
        {"sharpen soft 15 of 40", Sharpen(1, 15, 40)},
        {"sharpen strong 60", Sharpen(3, 60, 0)},
        {"sharpen strong 100", Sharpen(3, 100, 0)},
        {"sharpen adaptive 60", Sharpen(2, 60, 0)},
        {"sharpen adaptive 100", Sharpen(2, 100, 0)},
        {"saturation -100", Saturation(-100)},
        {"saturation -50", Saturation(-50)},
        {"saturation +50", Saturation(50)},
        {"saturation +100", Saturation(100)},
        {"light enhancement", Light()},
        {"brightness +30", OneMap(1, Level(30))},
        {"brightness -60", OneMap(1, Level(-60))},
        {"contrast +40", OneMap(2, Level(40))},
        {"contrast -40", OneMap(2, Level(-40))},
        {"channel 1 brightness +50", OneMap(3, Level(50, 1))},
        {"gamma of level -30", OneMap(4, Level(-30))},
        {"gamma 1.8", Gamma(1.8f)},
        {"gamma 0.45", Gamma(0.45f)},
        {"levels 10-240 g 2.2", Levels(3, 10, 240, 0, 255, 2.2f)},
        {"levels channel 2", Levels(2, 30, 200, 20, 230, 0.8f)},
        {"final stretch", OneMap(8, Level(40))},
        {"identity chain", OneMap(6, Level(0))},
        {"negative", Negative()},
        {"negative + brightness", Maps([](CKVTBMap5* t, QImage*) {
             tagKVTBMAP_PARAM n = Level(0), b = Level(20);
             t->SetTBMapParam(9, &n);
             t->SetTBMapParam(1, &b);
         })},
        {"brightness + contrast + gamma", Maps([](CKVTBMap5* t, QImage*) {
             tagKVTBMAP_PARAM b = Level(30), c = Level(-20);
             tagKVGAMMA_PARAM g = {1.8f};
             t->SetTBMapParam(1, &b);
             t->SetTBMapParam(2, &c);
             t->SetTBMapParam(5, &g);
         })},
        {"monochrome grey", Mono(1)},
        {"monochrome cool", Mono(2)},
        {"monochrome warm", Mono(3)},
        {"auto levels per channel", Auto(1)},
        {"auto levels luminance", Auto(2)},
        {"auto contrast", Auto(3)},
        {"auto equalisation", Auto(4)},
        {"old photo + glow", Multi({{0, 2}, {4, 1}})},
        {"skin + tint + sketch", Multi({{5, 1}, {2, 3}, {4, 6}})},
    };
    // Sub-types count from 1 to iTypes: {0, "old photo", 3} adds "old photo 1" to "old photo 3".
    // The table adds 39 cases to the 36 listed above.
    static const struct { int iCategory; const char* pszName; int iTypes; } kCategories[] = {
        {5, "skin tone", 6}, {0, "old photo", 3}, {1, "black", 6},
        {2, "tint", 6},      {3, "fish-eye", 6},  {4, "style", 12}};
    for (const auto& c : kCategories)
        for (int t = 1; t <= c.iTypes; ++t)
            v.push_back({QByteArray(c.pszName) + ' ' + QByteArray::number(t), Multi({{c.iCategory, t}})});
    return v;
}

struct PictureCase
{
    const char* pszName;
    QImage image;
    Dst dst;
};

const std::vector<PictureCase>& Pictures()
{
    // The odd widths leave leftover pixels at the row ends for loops that take several at once. An
    // RGB888 row of 97 pixels is 291 bytes, padded to 292, so there the padding is checked as
    // well.
    static const std::vector<PictureCase> s_pictures = {
        {"argb 211x157", Picture(211, 157, QImage::Format_ARGB32), Dst::Copy},
        {"argb 211x157 foreign", Picture(211, 157, QImage::Format_ARGB32), Dst::Foreign},
        {"argb 211x157 in place", Picture(211, 157, QImage::Format_ARGB32), Dst::InPlace},
        {"rgb888 97x61", Picture(97, 61, QImage::Format_RGB888), Dst::Copy},
        {"rgb888 97x61 in place", Picture(97, 61, QImage::Format_RGB888), Dst::InPlace},
        {"rgb32 23x19", Picture(23, 19, QImage::Format_RGB32), Dst::Copy},
    };
    return s_pictures;
}

// The digests of the code before any of its loops were tuned, by
// "effect | picture".
const QMap<QByteArray, QByteArray>& Expected()
{
    // The included rows are pairs of key and digest, in the form outputBytes prints.
    static const QMap<QByteArray, QByteArray> s_expected = {
#include "effect_checksums.inc"
    };
    return s_expected;
}

} // namespace

// Qt Test runs each slot ending in _data first, then calls the slot of the same name once for
// every row it added.
class TestEffectChecksums : public QObject
{
    Q_OBJECT

private slots:
    void outputBytes_data()
    {
        QTest::addColumn<int>("iCase");
        QTest::addColumn<int>("iPicture");
        QTest::addColumn<bool>("boBaseline");
        const std::vector<Case> cases = Cases();
        // With 75 cases, 6 pictures and 2 paths this makes 900 rows.
        for (bool boBaseline : {false, true})
            for (size_t c = 0; c < cases.size(); ++c)
                for (size_t p = 0; p < Pictures().size(); ++p)
                    QTest::addRow("%s | %s | %s", cases[c].name.constData(), Pictures()[p].pszName,
                                  boBaseline ? "baseline" : "best")
                        << int(c) << int(p) << boBaseline;
    }

    void outputBytes()
    {
        QFETCH(int, iCase);
        QFETCH(int, iPicture);
        QFETCH(bool, boBaseline);
        // A list separate from the one in outputBytes_data, built once; the indices fit because
        // Cases() gives the same order.
        static const std::vector<Case> s_cases = Cases();
        const Case& c = s_cases[size_t(iCase)];
        const PictureCase& pic = Pictures()[size_t(iPicture)];
        KvForceBaseline(boBaseline);
        const QByteArray digest = RunEffect(c.fx, pic.image, pic.dst);
        // Switched back before any check, because a failing QVERIFY2 or QCOMPARE returns at once
        // and would leave the next test on the baseline path.
        KvForceBaseline(false);
        // The key doesn't name the path, so both paths are held to the same digest.
        const QByteArray key = c.name + " | " + pic.pszName;
        if (qEnvironmentVariableIsSet("TESSEL_PRINT_CHECKSUMS")) {
            // One path is enough for printing, as both share a key; otherwise each row would
            // appear twice.
            if (!boBaseline)
                std::printf("{\"%s\", \"%s\"},\n", key.constData(), digest.constData());
            return;
        }
        // Checked first, so a case without a table row is reported by its key and not as a
        // mismatch with an empty digest.
        QVERIFY2(Expected().contains(key), key.constData());
        QCOMPARE(digest, Expected().value(key));
    }

    // Two images over one pixel buffer are treated as one image in place:
    // the filters still read the source as it was.
    void multiEffectOnSharedBuffer_data()
    {
        QTest::addColumn<int>("iCategory");
        QTest::addColumn<int>("iType");
        QTest::newRow("glow") << 4 << 1;
        QTest::newRow("blurred overlay") << 4 << 3;
        QTest::newRow("soft light edges") << 4 << 10;
        QTest::newRow("old photo") << 0 << 1;
        QTest::newRow("fish-eye") << 3 << 2;
    }

    void multiEffectOnSharedBuffer()
    {
        QFETCH(int, iCategory);
        QFETCH(int, iType);
        const Effect fx = Multi({{iCategory, iType}});
        const QImage picture = Picture(211, 157, QImage::Format_ARGB32);
        // The plain in-place result is the reference for the aliased run below.
        QImage inPlace = picture.copy();
        QCOMPARE(fx(&inPlace, &inPlace), 1);
        QImage owner = picture.copy();
        // This constructor wraps the buffer without copying or owning it, so owner has to outlive
        // alias, and what is written through alias appears in owner.
        QImage alias(owner.bits(), owner.width(), owner.height(), owner.bytesPerLine(), owner.format());
        // Makes sure neither image has detached to a buffer of its own, which would turn this into
        // an ordinary two-buffer run.
        QVERIFY(alias.constBits() == owner.constBits());
        QCOMPARE(fx(&owner, &alias), 1);
        QCOMPARE(ImageBytes(owner), ImageBytes(inPlace));
    }

    // The jitter styles draw rand()'s numbers without calling it: the same
    // numbers, and rand() goes on after them as if it had given them, for
    // the default generator and for a state of the caller's own.
    void randStreamIsRand_data()
    {
        QTest::addColumn<unsigned>("uSeed");
        QTest::addColumn<int>("iDraws");
        QTest::addColumn<int>("iStateBytes"); // 0: the library's default state
        QTest::newRow("seed 5, 1000 draws") << 5u << 1000 << 0;
        QTest::newRow("seed 1, none") << 1u << 0 << 0;
        QTest::newRow("seed 0, 31 draws (one turn)") << 0u << 31 << 0;
        QTest::newRow("seed 4294967295, 100000 draws") << 4294967295u << 100000 << 0;
        QTest::newRow("own 128-byte state (the default kind)") << 7u << 500 << 128;
        QTest::newRow("own 8-byte state (another kind)") << 7u << 500 << 8;
        QTest::newRow("own 256-byte state (another kind)") << 7u << 500 << 256;
    }

    void randStreamIsRand()
    {
        QFETCH(unsigned, uSeed);
        QFETCH(int, iDraws);
        QFETCH(int, iStateBytes);
        // A separate state for each of the two runs, so the second starts fresh from the same
        // seed.
        alignas(8) char own[2][256];
        char* pDefault = nullptr;
        auto start = [&](int k) {
            if (iStateBytes) {
                // initstate returns the state in use until then. Only the first call sees the
                // library's default; the second gets back own[0], which must not replace it.
                char* pWas = initstate(uSeed, own[k], size_t(iStateBytes));
                if (k == 0)
                    pDefault = pWas; // given back at the end
            }
            else
                std::srand(uSeed);
        };
        std::vector<int> expected;
        start(0);
        // The 40 extra draws go beyond the 31 words of glibc's default state, so a wrong word left
        // in any place would show.
        for (int i = 0; i < iDraws + 40; ++i)
            expected.push_back(std::rand());

        start(1);
        std::vector<int> got;
        {
            // The inner block ends the stream's life before rand() is called again; the draws
            // after it test the state it leaves behind.
            LibcRandStream stream;
#if defined(__GLIBC__)
            // On glibc a 128-byte state is of the same kind as the default one. For the other
            // sizes the stream must report false, and its numbers still have to match.
            QCOMPARE(stream.Owned(), iStateBytes == 0 || iStateBytes == 128);
#endif
            for (int i = 0; i < iDraws; ++i)
                got.push_back(stream.Next());
        }
        for (int i = 0; i < 40; ++i)
            got.push_back(std::rand());
        // own lives on this function's stack, so rand() must stop using it before the function
        // returns. It is done ahead of QCOMPARE, which returns early on failure.
        if (pDefault)
            setstate(pDefault);
        QCOMPARE(got, expected);
    }
};

// Runs without a GUI application, as QImage needs no display. The .moc include is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEffectChecksums)
#include "tst_effectchecksums.moc"
