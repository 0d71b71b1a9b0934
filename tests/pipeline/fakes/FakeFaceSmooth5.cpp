/*
 * Fakes the face-smoothing plug-in: the image step clears m_iStop before it runs, and StopProcess
 * sets it to end a slow one. The flag belongs to the object, so stopping one instance leaves
 * others running.
 */
#include "CKVFaceSmooth5.h"
#include "FakeCommon.h"

CKVFaceSmooth5::CKVFaceSmooth5(void* hDll) : CKvDllBase5(hDll), m_iStop(0) { fake::Log(QStringLiteral("CKVFaceSmooth5::create")); }
CKVFaceSmooth5::~CKVFaceSmooth5() {}
int CKVFaceSmooth5::ApplyFaceSmooth(QImage* s, QImage* d, void*)
{
    m_iStop.store(0);
    return fake::ImageStep(QStringLiteral("CKVFaceSmooth5::ApplyFaceSmooth"), s, d, m_iStop);
}
int CKVFaceSmooth5::StopProcess()
{
    m_iStop.store(1);
    return 1;
}
int CKVFaceSmooth5::Load(QFile* f, unsigned char t, void* p) { return fake::LoadBlock(f, 10, t, p, 128); }
int CKVFaceSmooth5::Save(QFile* f, unsigned char t, void* p) { return fake::SaveBlock(f, 10, t, p, 128); }

KV_DECLARE_PLUGIN(CKVFaceSmooth5)
