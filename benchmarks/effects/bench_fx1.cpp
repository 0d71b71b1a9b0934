// The operations of CKVBIP5, CKVTBMap5 and CKVBR5.

#include "BenchTable.h"

#include "CKVBIP5.h"
#include "CKVBR5.h"
#include "CKVTBMap5.h"

#include <cstring>

namespace {

// Keeps one object for each class, built at the first call and reused by all entries and
// repetitions of that class. Whatever state it holds therefore carries over from one operation to
// the next. The address of s_handle gives it a non-null handle that lives as long as the program.
template <class T>
T* Object()
{
    static int s_handle;
    static T s_object(&s_handle);
    return &s_object;
}

tagKVSHARPEN_PARAM Sharpen(uint8_t mode)
{
    // Cleared first, as in the other helpers here, so that fields not set by name are zero and not
    // stack contents.
    tagKVSHARPEN_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.Version = 1;
    p.Mode = mode;
    p.nMax = 100;
    p.nVal = 60;
    return p;
}

tagKVBIP_PARAM Saturation(int16_t val)
{
    tagKVBIP_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.Version = 1;
    p.nMin = -100;
    p.nMax = 100;
    p.nVal = val;
    return p;
}

tagKVTBMAP_PARAM Level(int16_t val)
{
    tagKVTBMAP_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.nVersion = 1;
    p.nMin = -100;
    p.nMax = 100;
    p.nVal = val;
    return p;
}

tagKV_IDBBI_PARAM Face(const QImage* pImg)
{
    tagKV_IDBBI_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.Version = 1;
    p.Mode = 1;
    // The rectangle covers the middle third of the width and starts a fifth of the way down. On
    // the 3636 x 2464 page, integer division gives left 1212, top 492, width 1212 and height 985.
    p.Rect_Left = pImg->width() / 3;
    p.Rect_Top = pImg->height() / 5;
    p.Rect_Width = pImg->width() / 3;
    p.Rect_Height = pImg->height() * 2 / 5;
    return p;
}

int Sharp(uint8_t mode, QImage* s, QImage* d)
{
    tagKVSHARPEN_PARAM p = Sharpen(mode);
    return Object<CKVBIP5>()->ApplySharpeImage(s, d, &p);
}

} // namespace

// These macros define static registrars whose constructors fill the table before main runs. The
// line number makes each variable's name unique, so two entries cannot share a line.
TESSEL_BENCH_OP_PEER("CKVBIP5 sharpen soft (mode 1)", BenchPicture::Photo, "sharpen",
                [](QImage* s, QImage* d) { return Sharp(1, s, d); });
TESSEL_BENCH_OP_PEER("CKVBIP5 sharpen strong (mode 3)", BenchPicture::Photo, "sharpen",
                [](QImage* s, QImage* d) { return Sharp(3, s, d); });
TESSEL_BENCH_OP_PEER("CKVBIP5 sharpen adaptive (mode 2)", BenchPicture::Photo, "sharpen",
                [](QImage* s, QImage* d) { return Sharp(2, s, d); });
// Passes the destination as both source and result. It starts as a fresh copy of the page in each
// iteration, so no run sharpens an already sharpened picture.
TESSEL_BENCH_OP_PEER("CKVBIP5 sharpen soft, in place", BenchPicture::Photo, "sharpen",
                [](QImage*, QImage* d) { return Sharp(1, d, d); });
TESSEL_BENCH_OP_PEER("CKVBIP5 saturation +50", BenchPicture::Photo, "saturation", [](QImage* s, QImage* d) {
    tagKVBIP_PARAM p = Saturation(50);
    return Object<CKVBIP5>()->ApplySaturateImage(s, d, &p);
});
// Shares its peer with the +50 entry, and that peer raises saturation; the comparison is one of
// cost, not of equal pixels.
TESSEL_BENCH_OP_PEER("CKVBIP5 saturation -50", BenchPicture::Photo, "saturation", [](QImage* s, QImage* d) {
    tagKVBIP_PARAM p = Saturation(-50);
    return Object<CKVBIP5>()->ApplySaturateImage(s, d, &p);
});
TESSEL_BENCH_OP_PEER("CKVBIP5 light enhancement", BenchPicture::Photo, "sharpen", [](QImage* s, QImage* d) {
    tagKVLIGHT_ENH_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.Version = 1;
    p.Mode = 1;
    return Object<CKVBIP5>()->ApplyLightEnhanceImage(s, d, &p);
});

TESSEL_BENCH_OP_PEER("CKVTBMap5 brightness+contrast+gamma", BenchPicture::Photo, "brightness-contrast", [](QImage* s, QImage* d) {
    CKVTBMap5* t = Object<CKVTBMap5>();
    // The map object is shared by all CKVTBMap5 entries, so each one resets it before setting its
    // own parameters.
    t->ResetAll();
    // The commas between declarators reach the lambda intact because the macro takes its body as
    // variadic arguments.
    tagKVTBMAP_PARAM b = Level(30), c = Level(-20);
    tagKVGAMMA_PARAM g = {1.8f};
    t->SetTBMapParam(1, &b);
    t->SetTBMapParam(2, &c);
    t->SetTBMapParam(5, &g);
    return t->ApplyTBMap2Image(s, d);
});
TESSEL_BENCH_OP_PEER("CKVTBMap5 brightness+contrast", BenchPicture::Photo, "brightness-contrast", [](QImage* s, QImage* d) {
    CKVTBMap5* t = Object<CKVTBMap5>();
    t->ResetAll();
    // The same two settings as the entry before, without the gamma, so the pair shows what the
    // third parameter costs.
    tagKVTBMAP_PARAM b = Level(30), c = Level(-20);
    t->SetTBMapParam(1, &b);
    t->SetTBMapParam(2, &c);
    return t->ApplyTBMap2Image(s, d);
});
TESSEL_BENCH_OP_PEER("CKVTBMap5 gamma 1.8", BenchPicture::Photo, "gamma", [](QImage* s, QImage* d) {
    CKVTBMap5* t = Object<CKVTBMap5>();
    t->ResetAll();
    tagKVGAMMA_PARAM g = {1.8f};
    t->SetTBMapParam(5, &g);
    return t->ApplyTBMap2Image(s, d);
});
TESSEL_BENCH_OP_PEER("CKVTBMap5 negative", BenchPicture::Photo, "negate", [](QImage* s, QImage* d) {
    CKVTBMap5* t = Object<CKVTBMap5>();
    t->ResetAll();
    tagKVTBMAP_PARAM n = Level(0);
    t->SetTBMapParam(9, &n);
    return t->ApplyTBMap2Image(s, d);
});
TESSEL_BENCH_OP_PEER("CKVTBMap5 auto colour (measure + map)", BenchPicture::Photo, "autolevel", [](QImage* s, QImage* d) {
    CKVTBMap5* t = Object<CKVTBMap5>();
    t->ResetAll();
    tagAUTOCOLORRZ7_PARAM a;
    t->InitAUTOCOLORParam(&a);
    // Set after InitAUTOCOLORParam, so the initialiser cannot overwrite it. It names the picture
    // to be measured, here the same one that is then mapped.
    a.pSrcImage = s;
    t->SetTBMapParam(11, &a);
    return t->ApplyTBMap2Image(s, d);
});
TESSEL_BENCH_OP_PEER("CKVTBMap5 equalisation (measure + map)", BenchPicture::Photo, "equalise", [](QImage* s, QImage* d) {
    CKVTBMap5* t = Object<CKVTBMap5>();
    t->ResetAll();
    tagAUTOCOLORRZ7_PARAM a;
    t->InitAUTOCOLORParam(&a);
    // The only setting that differs from the auto colour entry, which keeps the mode that the
    // initialiser leaves.
    a.nMode = 4;
    a.pSrcImage = s;
    t->SetTBMapParam(11, &a);
    return t->ApplyTBMap2Image(s, d);
});
TESSEL_BENCH_OP_PEER("CKVTBMap5 levels", BenchPicture::Photo, "levels", [](QImage* s, QImage* d) {
    CKVTBMap5* t = Object<CKVTBMap5>();
    t->ResetAll();
    tagKVLEVELS_PARAM l;
    std::memset(&l, 0, sizeof(l));
    l.nChannel = 3;
    // Input limits 10 and 240 with gamma 2.2 match the wand peer's -level 10,240,2.2.
    l.lInLow = 10;
    l.lInHigh = 240;
    l.lOutHigh = 255;
    l.fGamma = 2.2f;
    t->SetTBMapParam(7, &l);
    return t->ApplyTBMap2Image(s, d);
});
TESSEL_BENCH_OP_PEER("CKVTBMap5 monochrome (warm)", BenchPicture::Photo, "grey", [](QImage* s, QImage* d) {
    CKVTBMap5* t = Object<CKVTBMap5>();
    t->ResetAll();
    tagKVMONO_PARAM m;
    std::memset(&m, 0, sizeof(m));
    m.nMode = 3;
    t->SetTBMapParam(10, &m);
    return t->ApplyTBMap2Image(s, d);
});

// No peer key is given here or below, so strPeer stays empty and only the effect itself is
// registered.
TESSEL_BENCH_OP("CKVBR5 background removal (16)", BenchPicture::GreenScreen, [](QImage* s, QImage* d) {
    tagKV_BR_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.Version = 1;
    p.nVal_H = 35;
    return Object<CKVBR5>()->Background_Removal_Image(s, d, &p);
});
TESSEL_BENCH_OP("CKVBR5 ID background brightness (18)", BenchPicture::GreenScreen, [](QImage* s, QImage* d) {
    tagKV_IDBBI_PARAM p = Face(s);
    return Object<CKVBR5>()->ID_Background_Brightness_Image(s, d, &p);
});
TESSEL_BENCH_OP("CKVBR5 ID auto level (19)", BenchPicture::GreenScreen, [](QImage* s, QImage* d) {
    tagKV_IDBBI_PARAM p = Face(s);
    return Object<CKVBR5>()->ID_Background_AutoLevel(s, d, &p);
});
TESSEL_BENCH_OP("CKVBR5 ID background removal (20)", BenchPicture::GreenScreen, [](QImage* s, QImage* d) {
    tagKV_IDBR_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.Version = 1;
    p.Mode = 1;
    // The eyes sit 7 % of the width either side of the centre. Multiplying before dividing keeps
    // the integer arithmetic exact to a pixel: on the 3636 x 2464 page they are at x 1563 and
    // 2072, y 936, inside the rectangle that Face gives.
    p.left_eye_x = s->width() * 43 / 100;
    p.left_eye_y = s->height() * 38 / 100;
    p.right_eye_x = s->width() * 57 / 100;
    p.right_eye_y = s->height() * 38 / 100;
    return Object<CKVBR5>()->ID_Background_Removal_Image(s, d, &p);
});
