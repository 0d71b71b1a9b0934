/*
 * Records how tone tables are collected and applied: ResetAll, one SetTBMapParam for each table,
 * then a single ApplyTBMap2Image. The parameters are logged but not kept, and the image step runs
 * under g_stop, which StopProcess sets.
 */
#include "CKVTBMap5.h"
#include "FakeCommon.h"

namespace {
std::atomic<int> g_stop{0};
}

CKVTBMap5::CKVTBMap5(void* hDll) : CKvDllBase5(hDll), m_pDoc(nullptr) { fake::Log(QStringLiteral("CKVTBMap5::create")); }
CKVTBMap5::~CKVTBMap5() {}
int CKVTBMap5::ResetAll()
{
    fake::Log(QStringLiteral("CKVTBMap5::ResetAll"));
    return 1;
}
int CKVTBMap5::SetTBMapParam(unsigned char t, void* p)
{
    QString line = QStringLiteral("CKVTBMap5::SetTBMapParam %1").arg(t);
    // Only type 11 may be cast to this struct; the log then tells whether the caller supplied a
    // source image.
    if (t == 11)
        line += static_cast<tagAUTOCOLORRZ7_PARAM*>(p)->pSrcImage ? QStringLiteral(" image") : QStringLiteral(" null");
    fake::Log(line);
    return fake::Named("TESSEL_FAKE_FAIL", QStringLiteral("CKVTBMap5::SetTBMapParam")) ? -2 : 1;
}
int CKVTBMap5::Load(QFile* f, unsigned char t, void* p)
{
    fake::Log(QStringLiteral("CKVTBMap5::Load %1").arg(t));
    // Sub-type 5 has a 4-byte block and the others 128; Save must use the same sizes or LoadBlock
    // refuses the record.
    return fake::LoadBlock(f, 7, t, p, t == 5 ? 4 : 128);
}
int CKVTBMap5::Save(QFile* f, unsigned char t, void* p)
{
    fake::Log(QStringLiteral("CKVTBMap5::Save %1").arg(t));
    return fake::SaveBlock(f, 7, t, p, t == 5 ? 4 : 128);
}
int CKVTBMap5::ApplyTBMap2Image(QImage* s, QImage* d)
{
    g_stop.store(0);
    return fake::ImageStep(QStringLiteral("CKVTBMap5::ApplyTBMap2Image"), s, d, g_stop);
}
int CKVTBMap5::StopProcess()
{
    g_stop.store(1);
    return 1;
}

KV_DECLARE_PLUGIN(CKVTBMap5)
