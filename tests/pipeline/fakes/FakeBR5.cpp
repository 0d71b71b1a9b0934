/*
 * Answers the background-removal calls with recorded, predictable results. Each image method
 * clears g_stop and hands over to fake::ImageStep, which polls the flag only while its operation
 * is named in TESSEL_FAKE_SLOW. StopProcess sets the flag, so a stop counts only once the step has
 * begun.
 */
#include "CKVBR5.h"
#include "FakeCommon.h"

namespace {
std::atomic<int> g_stop{0};
// Load and Save share this size because LoadBlock rejects a record whose stored size differs:
// sub-type 2 gives 148 bytes, sub-type 0 gives 20.
int BlockBytes(unsigned char t) { return t == 1 ? 128 : (t == 2 ? 148 : 20); }
}

CKVBR5::CKVBR5(void* hDll) : CKvDllBase5(hDll), m_pEngine(nullptr) { fake::Log(QStringLiteral("CKVBR5::create")); }
CKVBR5::~CKVBR5() {}
int CKVBR5::StopProcess()
{
    g_stop.store(1);
    return 1;
}
int CKVBR5::Background_Removal_Image(QImage* s, QImage* d, void*)
{
    g_stop.store(0);
    return fake::ImageStep(QStringLiteral("CKVBR5::Background_Removal_Image"), s, d, g_stop);
}
int CKVBR5::ID_Background_Brightness_Image(QImage* s, QImage* d, void*)
{
    g_stop.store(0);
    return fake::ImageStep(QStringLiteral("CKVBR5::ID_Background_Brightness_Image"), s, d, g_stop);
}
int CKVBR5::ID_Background_AutoLevel(QImage* s, QImage* d, void*)
{
    g_stop.store(0);
    return fake::ImageStep(QStringLiteral("CKVBR5::ID_Background_AutoLevel"), s, d, g_stop);
}
int CKVBR5::ID_Background_Removal_Image(QImage* s, QImage* d, void*)
{
    g_stop.store(0);
    return fake::ImageStep(QStringLiteral("CKVBR5::ID_Background_Removal_Image"), s, d, g_stop);
}
int CKVBR5::Load(QFile* f, unsigned char t, void* p)
{
    fake::Log(QStringLiteral("CKVBR5::Load %1").arg(t));
    return fake::LoadBlock(f, 7, t, p, BlockBytes(t));
}
int CKVBR5::Save(QFile* f, unsigned char t, void* p)
{
    fake::Log(QStringLiteral("CKVBR5::Save %1").arg(t));
    return fake::SaveBlock(f, 7, t, p, BlockBytes(t));
}

KV_DECLARE_PLUGIN(CKVBR5)
