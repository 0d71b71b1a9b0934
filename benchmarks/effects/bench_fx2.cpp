// The operations of CKVMultiEffect5 (every variant of the six categories)
// and CKVRedEye5 (circle and whole-picture correction).

#include "BenchTable.h"

#include "CKVMultiEffect5.h"
#include "CKVRedEye5.h"

#include <cstdlib>
#include <cstring>

namespace {

CKVMultiEffect5* Multi()
{
    static int s_handle;
    static CKVMultiEffect5 s_object(&s_handle);
    return &s_object;
}

int RunMulti(int iCategory, int iType, QImage* pSrc, QImage* pDst)
{
    // A fresh block per run; the style block carries the 4x6 page size.
    QByteArray block(64, '\0');
    block[4] = char(iType);
    const uint16_t w = 1844, h = 1240;
    std::memcpy(block.data() + 8, &w, 2);
    std::memcpy(block.data() + 10, &h, 2);
    std::srand(5);
    CKVMultiEffect5* p = Multi();
    p->ClearAllEffect();
    p->setDoEffect(uchar(iCategory), block.data());
    const bool ok = p->DoEffect(pSrc, pDst);
    p->ClearAllEffect();
    return ok ? 1 : 0;
}

// Two red pupils on the picture, as a red-eye photo has them.
void PaintPupils(QImage* pImg)
{
    const int r = pImg->width() / 120;
    for (int k = 0; k < 2; ++k) {
        const int cx = pImg->width() / 3 + k * pImg->width() / 3, cy = pImg->height() / 3;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    pImg->setPixel(x, y, qRgb(200, 30, 30));
    }
}

struct MultiOps
{
    MultiOps()
    {
        static const struct { int iCategory; const char* pName; int iTypes; } kCategories[] = {
            {5, "skin tone", 6}, {0, "old photo", 3}, {1, "black", 6},
            {2, "tint", 6},      {3, "fish-eye", 6},  {4, "style", 12}};
        for (const auto& c : kCategories)
            for (int t = 1; t <= c.iTypes; ++t) {
                const QByteArray name = QString("CKVMultiEffect5 %1 %2").arg(c.pName).arg(t).toUtf8();
                const int iCategory = c.iCategory;
                // The old photo beside a sepia tone, the glow and the soft
                // focus beside a blur of the same spread.
                const char* pszPeer = iCategory == 0 ? "sepia" : "";
                if (iCategory == 4 && t == 1)
                    pszPeer = "glow";
                else if (iCategory == 4 && t == 11)
                    pszPeer = "softfocus";
                BenchRegistrar(name.constData(), BenchPicture::Photo,
                               [iCategory, t](QImage* pSrc, QImage* pDst) { return RunMulti(iCategory, t, pSrc, pDst); },
                               pszPeer);
            }
    }
};
const MultiOps s_multiOps;

} // namespace

TESSEL_BENCH_OP("CKVRedEye5 circle r = 40 (+ clearAlphaMask)", BenchPicture::Photo, [](QImage* pSrc, QImage* pDst) {
    static int s_handle;
    static CKVRedEye5 s_object(&s_handle);
    PaintPupils(pSrc);
    tagKV_RedEyePara p;
    std::memset(&p, 0, sizeof(p));
    p.lVersion = 1;
    p.lRedEyeCenterX = uint32_t(pSrc->width() / 3);
    p.lRedEyeCenterY = uint32_t(pSrc->height() / 3);
    p.lRedEyeRadius = 40;
    p.lApplyCount = 1;
    const int iResult = s_object.doRedEyeRemove(pSrc, pDst, &p);
    s_object.clearAlphaMask();
    return iResult;
});

TESSEL_BENCH_OP("CKVRedEye5 whole picture", BenchPicture::Photo, [](QImage* pSrc, QImage* pDst) {
    static int s_handle;
    static CKVRedEye5 s_object(&s_handle);
    PaintPupils(pSrc);
    tagKV_RedEyeDoc doc = {0, {0, 0, 0}};
    return s_object.doRedEyeRemove(pSrc, pDst, &doc);
});
