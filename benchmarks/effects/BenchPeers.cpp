// The comparable operations of the outside image libraries (see
// BenchPeers.h): each section is compiled when the configure step found the
// library's development files with pkg-config.

// The libraries first: their headers use names that Qt defines as macros.
#if TESSEL_BENCH_HAVE_MAGICK
#include <wand/MagickWand.h>
#endif
#if TESSEL_BENCH_HAVE_VIPS
#include <vips/vips.h>
#endif

#include "BenchPeers.h"
#include "BenchSupport.h"


#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>


namespace {

// The spread of a box of n x n pixels as a gaussian's sigma (the same
// variance): sqrt((n^2 - 1) / 12).
double BoxSigma(int iRadius)
{
    // A radius r gives a window of n = 2r + 1 pixels. Radius 5 is n = 11 and sqrt(120 / 12) =
    // 3.16; radius 16 is n = 33 and sqrt(1088 / 12) = 9.52. These are the sigmas that the glow and
    // softfocus labels round.
    const double n = 2.0 * iRadius + 1.0;
    return std::sqrt((n * n - 1.0) / 12.0);
}

using PeerTable = std::map<QString, std::vector<BenchPeerOp>>;

#if TESSEL_BENCH_HAVE_MAGICK

// Times one wand operation on a wand made from the picture beforehand.
BenchPeerOp Magick(const char* pszWhat, std::function<void(MagickWand*)> op)
{
    // The lambda holds its own copy of op, because the entry is stored in the table and run long
    // after this function has returned.
    return {QStringLiteral("magick"), QString::fromUtf8(pszWhat), [op](const QImage& picture) {
                MagickWand* w = NewMagickWand();
                const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
                // On a little-endian machine Format_ARGB32 lies in memory as B, G, R, A, hence the
                // "BGRA" map. The call expects rows without gaps, which holds because four bytes a
                // pixel already meets QImage's row alignment.
                MagickConstituteImage(w, size_t(img.width()), size_t(img.height()), "BGRA", CharPixel,
                                      img.constBits());
                // Conversion and wand set-up lie before the clock starts and the wand's
                // destruction after it is read, so the figure is op alone.
                const double dStart = tessel::bench::ProcessSeconds();
                op(w);
                const double ms = (tessel::bench::ProcessSeconds() - dStart) * 1e3;
                DestroyMagickWand(w);
                return ms;
            }};
}

void AddMagick(PeerTable& table)
{
    // Wand levels run from 0 to QuantumRange, which depends on how the library was built, so 8-bit
    // levels are scaled by it. As q is a double, q * 10 / 255 keeps its fraction.
    const double q = QuantumRange;
    table["sharpen"].push_back(Magick("-unsharp 0x1", [](MagickWand* w) { MagickUnsharpMaskImage(w, 0, 1.0, 1.0, 0.05); }));
    // The arguments are brightness, saturation and hue in percent, where 100 means unchanged; only
    // saturation is raised here.
    table["saturation"].push_back(Magick("-modulate 100,130", [](MagickWand* w) { MagickModulateImage(w, 100, 130, 100); }));
    table["gamma"].push_back(Magick("-gamma 1.8", [](MagickWand* w) { MagickGammaImage(w, 1.8); }));
    table["levels"].push_back(Magick("-level 10,240,2.2", [q](MagickWand* w) { MagickLevelImage(w, q * 10 / 255, 2.2, q * 240 / 255); }));
    table["brightness-contrast"].push_back(
        Magick("-brightness-contrast 30x-20", [](MagickWand* w) { MagickBrightnessContrastImage(w, 30, -20); }));
    table["negate"].push_back(Magick("-negate", [](MagickWand* w) { MagickNegateImage(w, MagickFalse); }));
    table["glow"].push_back(Magick("-blur 0x3.16", [](MagickWand* w) { MagickBlurImage(w, 0, BoxSigma(5)); }));
    table["softfocus"].push_back(Magick("-blur 0x9.5", [](MagickWand* w) { MagickBlurImage(w, 0, BoxSigma(16)); }));
    table["sepia"].push_back(Magick("-sepia-tone 80%", [q](MagickWand* w) { MagickSepiaToneImage(w, 0.8 * q); }));
    table["grey"].push_back(Magick("-colorspace gray", [](MagickWand* w) { MagickTransformImageColorspace(w, GRAYColorspace); }));
    // The stretch of each channel between its 0.5 % and 99.5 % points
    // (counts of pixels, as the command line turns its percentages into).
    table["autolevel"].push_back(Magick("-contrast-stretch 0.5%x0.5%", [](MagickWand* w) {
        // The call wants pixel counts, not percentages. The 3636 x 2464 page has 8,959,104 pixels,
        // so the black point is 44,795.52 and the white point 8,914,308.48.
        const double n = double(MagickGetImageWidth(w)) * double(MagickGetImageHeight(w));
        MagickContrastStretchImage(w, 0.005 * n, n - 0.005 * n);
    }));
    table["equalise"].push_back(Magick("-equalize", [](MagickWand* w) { MagickEqualizeImage(w); }));
}

#endif

#if TESSEL_BENCH_HAVE_VIPS

// Times one operation and the computation of its result into memory.
BenchPeerOp Vips(const char* pszWhat, std::function<int(VipsImage* in, VipsImage** out)> op)
{
    return {QStringLiteral("vips"), QString::fromUtf8(pszWhat), [op](const QImage& picture) {
                const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
                // libvips reads the pixels in place without copying them, so img has to outlive
                // the image made here; in is released below while img is still in scope.
                VipsImage* in = vips_image_new_from_memory(img.constBits(), size_t(img.sizeInBytes()), img.width(),
                                                           img.height(), 4, VIPS_FORMAT_UCHAR);
                const double dStart = tessel::bench::ProcessSeconds();
                VipsImage* out = nullptr;
                // Stays negative when op fails, which the benchmark loop takes as a failure and
                // reports in place of a time.
                double ms = -1.0;
                if (op(in, &out) == 0) {
                    size_t n = 0;
                    // libvips builds a pipeline first and computes pixels on demand. Writing the
                    // result to memory forces the work, so it has to come before the second clock
                    // reading; without it the figure would cover little more than set-up.
                    void* p = vips_image_write_to_memory(out, &n);
                    ms = (tessel::bench::ProcessSeconds() - dStart) * 1e3;
                    g_free(p);
                    g_object_unref(out);
                }
                g_object_unref(in);
                return ms;
            }};
}

// A lookup table of the same curve for every band.
BenchPeerOp Maplut(const char* pszWhat, std::function<int(int)> curve)
{
    return Vips(pszWhat, [curve](VipsImage* in, VipsImage** out) {
        unsigned char lut[256];
        // The curve may leave the byte range and is clamped before the cast. With the levels
        // curve, 5 gives -5 and is stored as 0, while 250 gives 266 and is stored as 255.
        for (int i = 0; i < 256; ++i)
            lut[i] = static_cast<unsigned char>(std::min(255, std::max(0, curve(i))));
        // The copying constructor is needed because lut is on this stack frame, while the mapping
        // runs later, when the result is written out. The table is built inside the timed part.
        VipsImage* l = vips_image_new_from_memory_copy(lut, 256, 256, 1, 1, VIPS_FORMAT_UCHAR);
        const int r = vips_maplut(in, out, l, nullptr);
        // Drops only this function's reference; the pipeline behind out keeps its own until out is
        // released.
        g_object_unref(l);
        return r;
    });
}

void AddVips(PeerTable& table)
{
    table["sharpen"].push_back(Vips("conv 3x3 integer sharpen", [](VipsImage* in, VipsImage** out) {
        // The weights add up to 16 - 8 = 8, so the scale of 8 set below leaves flat areas
        // unchanged: a flat 100 gives (1600 - 800) / 8 = 100.
        VipsImage* m = vips_image_new_matrixv(3, 3, -1.0, -1.0, -1.0, -1.0, 16.0, -1.0, -1.0, -1.0, -1.0);
        vips_image_set_double(m, "scale", 8.0);
        const int r = vips_conv(in, out, m, "precision", VIPS_PRECISION_INTEGER, nullptr);
        g_object_unref(m);
        return r;
    }));
    table["gamma"].push_back(Maplut("maplut (gamma)", [](int i) { return int(std::pow(i / 255.0, 1 / 1.8) * 255.0); }));
    // Maps 10 to 0 and 240 to 255 in a straight line, 230 being the distance between them. It has
    // no gamma term, unlike the wand's levels entry.
    table["levels"].push_back(Maplut("maplut (levels)", [](int i) { return (i - 10) * 255 / 230; }));
    // Contrast shrinks to four fifths and the result is lifted by 40, so 0 becomes 40 and 255
    // becomes 244; no level is clipped.
    table["brightness-contrast"].push_back(Maplut("maplut (brightness-contrast)", [](int i) { return i * 4 / 5 + 40; }));
    table["negate"].push_back(Maplut("maplut (negate)", [](int i) { return 255 - i; }));
    table["glow"].push_back(Vips("gaussblur 3.16", [](VipsImage* in, VipsImage** out) {
        return vips_gaussblur(in, out, BoxSigma(5), nullptr);
    }));
    table["softfocus"].push_back(Vips("gaussblur 9.5", [](VipsImage* in, VipsImage** out) {
        return vips_gaussblur(in, out, BoxSigma(16), nullptr);
    }));
    // The histogram of every band, a table of each band's stretch between
    // its 0.5 % and 99.5 % points, and the map through it.
    table["autolevel"].push_back(Vips("hist_find + maplut (0.5% clip a band)", [](VipsImage* in, VipsImage** out) {
        VipsImage* hist = nullptr;
        if (vips_hist_find(in, &hist, nullptr) != 0)
            return -1;
        size_t n = 0;
        void* pCounts = vips_image_write_to_memory(hist, &n);
        const int bands = vips_image_get_bands(hist);
        g_object_unref(hist);
        // The loops below index 256 * bands counts and a table with room for four bands, so other
        // shapes are turned away here. g_free accepts null, so one exit serves each case.
        if (!pCounts || bands < 1 || bands > 4 || n < size_t(256 * bands) * sizeof(guint32)) {
            g_free(pCounts);
            return -1;
        }
        const guint32* counts = static_cast<const guint32*>(pCounts);
        const double total = double(vips_image_get_width(in)) * vips_image_get_height(in);
        unsigned char lut[256 * 4];
        for (int b = 0; b < bands; ++b) {
            double sum = 0.0;
            int lo = -1, hi = 255;
            for (int i = 0; i < 256; ++i) {
                // Counts are interleaved by band: with four bands, level 10 of band 2 is entry 42.
                sum += counts[i * bands + b];
                if (lo < 0 && sum >= 0.005 * total)
                    lo = i;
                if (sum >= 0.995 * total) {
                    hi = i;
                    break;
                }
            }
            // If the counts never reach either limit, lo is still -1 and hi 255; lifting lo to 0
            // then makes the stretch an identity.
            lo = std::max(lo, 0);
            for (int i = 0; i < 256; ++i) {
                // A band with a single value, such as a fully opaque alpha, has hi equal to lo and
                // is passed through, which also avoids dividing by zero. With lo = 20 and hi =
                // 220, level 120 becomes 127, while 10 gives -12 and is clamped to 0.
                const int v = hi > lo ? (i - lo) * 255 / (hi - lo) : i;
                lut[i * bands + b] = static_cast<unsigned char>(std::min(255, std::max(0, v)));
            }
        }
        g_free(pCounts);
        // The table has as many bands as the picture, so each band goes through its own curve.
        VipsImage* l = vips_image_new_from_memory_copy(lut, size_t(256 * bands), 256, 1, bands, VIPS_FORMAT_UCHAR);
        const int r = vips_maplut(in, out, l, nullptr);
        g_object_unref(l);
        return r;
    }));
    table["equalise"].push_back(Vips("hist_equal", [](VipsImage* in, VipsImage** out) {
        return vips_hist_equal(in, out, nullptr);
    }));
    table["grey"].push_back(Vips("recomb 1x4", [](VipsImage* in, VipsImage** out) {
        // Four columns and one row turn B, G, R, A into one grey band. The weights add up to 1 and
        // alpha counts for nothing: B 50, G 100, R 200 gives 5 + 60 + 60 = 125.
        VipsImage* m = vips_image_new_matrixv(4, 1, 0.1, 0.6, 0.3, 0.0);
        const int r = vips_recomb(in, out, m, nullptr);
        g_object_unref(m);
        return r;
    }));
}

#endif

PeerTable& Table()
{
    static PeerTable s_table;
    return s_table;
}

} // namespace

// Has to run before BenchPeersFor is asked for anything, as it alone fills the table. Entries are
// appended, so a second call would list each peer twice.
void BenchPeersInit()
{
    // TESSEL_BENCH_NO_PEERS set: the effects alone (for a profiler);
    // TESSEL_BENCH_PEERS=magick or vips: that library only.
    if (std::getenv("TESSEL_BENCH_NO_PEERS"))
        return;
    const char* pszOnly = std::getenv("TESSEL_BENCH_PEERS");
    // An unset variable gives an empty string, which selects both libraries.
    const QString only = pszOnly ? QString::fromLocal8Bit(pszOnly) : QString();
    (void)only;
    // One thread each, set before the libraries start.
    setenv("MAGICK_THREAD_LIMIT", "1", 1);
    setenv("VIPS_CONCURRENCY", "1", 1);
#if TESSEL_BENCH_HAVE_MAGICK
    MagickWandGenesis();
    MagickSetResourceLimit(ThreadResource, 1);
    if (only.isEmpty() || only == QLatin1String("magick"))
        AddMagick(Table());
#endif
#if TESSEL_BENCH_HAVE_VIPS
    // When libvips fails to start, its entries are not added and the benchmark carries on without
    // them.
    if (VIPS_INIT("bench_effects") == 0) {
        vips_concurrency_set(1);
        // Turns off the operation cache, so that a repetition cannot be answered from an earlier
        // result.
        vips_cache_set_max(0);
        if (only.isEmpty() || only == QLatin1String("vips"))
            AddVips(Table());
    }
#endif
}

std::vector<BenchPeerOp> BenchPeersFor(const QString& strKey)
{
    // Uses find, not operator[], so an unknown key does not add an empty entry to the table.
    const auto it = Table().find(strKey);
    return it == Table().end() ? std::vector<BenchPeerOp>() : it->second;
}
