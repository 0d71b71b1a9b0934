/*
 * Replaces the image work of CKVBIP5 with calls into the fake helpers, most of which log the call
 * by name. Three image steps share one stop flag for all instances: each clears it, then passes it
 * to ImageStep, so StopProcess() can only reach a step already begun.
 */
#include "CKVBIP5.h"
#include "FakeCommon.h"

namespace {
std::atomic<int> g_stop{0};
}

CKVBIP5::CKVBIP5(void* hDll) : CKvDllBase5(hDll), m_pDoc(nullptr) { fake::Log(QStringLiteral("CKVBIP5::create")); }
CKVBIP5::~CKVBIP5() { fake::Log(QStringLiteral("CKVBIP5::release")); }
int CKVBIP5::StopProcess()
{
    g_stop.store(1);
    fake::Log(QStringLiteral("CKVBIP5::StopProcess"));
    return 1;
}
int CKVBIP5::ApplySharpeImage(QImage* s, QImage* d, void*)
{
    g_stop.store(0);
    return fake::ImageStep(QStringLiteral("CKVBIP5::ApplySharpeImage"), s, d, g_stop);
}
int CKVBIP5::ApplySaturateImage(QImage* s, QImage* d, void*)
{
    g_stop.store(0);
    return fake::ImageStep(QStringLiteral("CKVBIP5::ApplySaturateImage"), s, d, g_stop);
}
// Returns -2 without logging, clearing the stop flag or touching the images.
int CKVBIP5::ApplySharpBlurImage(QImage*, QImage*, void*) { return -2; }
int CKVBIP5::Load(QFile* f, unsigned char t, void* p)
{
    fake::Log(QStringLiteral("CKVBIP5::Load %1").arg(t));
    return fake::LoadBlock(f, 6, t, p, 128);
}
int CKVBIP5::Save(QFile* f, unsigned char t, void* p)
{
    fake::Log(QStringLiteral("CKVBIP5::Save %1").arg(t));
    return fake::SaveBlock(f, 6, t, p, 128);
}
int CKVBIP5::ApplyLightEnhanceImage(QImage* s, QImage* d, void*)
{
    g_stop.store(0);
    return fake::ImageStep(QStringLiteral("CKVBIP5::ApplyLightEnhanceImage"), s, d, g_stop);
}

KV_DECLARE_PLUGIN(CKVBIP5)
