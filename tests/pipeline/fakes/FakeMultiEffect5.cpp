/*
 * Records how the document drives the multi-effect plug-in: clear the effects, add each one, then
 * run them in one DoEffect. Nothing is stored between those calls, so the log is the only trace of
 * which effects were set.
 */
#include "CKVMultiEffect5.h"
#include "FakeCommon.h"

CKVMultiEffect5::CKVMultiEffect5(void* hDll)
    : CKvDllBase5(hDll), m_bStop(0), m_bEffectCount(EFFECT_COUNT), m_bDoEffectType{}, m_pDoEffectParam{}
{
    fake::Log(QStringLiteral("CKVMultiEffect5::create"));
}
CKVMultiEffect5::~CKVMultiEffect5() {}
int CKVMultiEffect5::setDoEffect(unsigned char c, void*)
{
    fake::Log(QStringLiteral("CKVMultiEffect5::setDoEffect %1").arg(c));
    return c;
}
void CKVMultiEffect5::setUnDoEffect(unsigned char, unsigned char) {}
unsigned char CKVMultiEffect5::getDoEffectType(unsigned char) { return 0; }
int CKVMultiEffect5::ClearAllEffect()
{
    fake::Log(QStringLiteral("CKVMultiEffect5::ClearAllEffect"));
    return 1;
}
bool CKVMultiEffect5::DoEffect(QImage* s, QImage* d)
{
    static std::atomic<int> stop{0};
    stop.store(0);
    return fake::ImageStep(QStringLiteral("CKVMultiEffect5::DoEffect"), s, d, stop) == 1;
}
int CKVMultiEffect5::StopEffect() { return 1; }
int CKVMultiEffect5::Load(QFile* f, unsigned char t, void* p)
{
    // The version is read from the caller's block before LoadBlock overwrites it, so p must
    // already hold an int32 here. The log thus shows what the document filled in beforehand.
    fake::Log(QStringLiteral("CKVMultiEffect5::Load %1 version %2").arg(t).arg(*static_cast<int32_t*>(p)));
    return fake::LoadBlock(f, 9, t, p, 64);
}
int CKVMultiEffect5::Save(QFile* f, unsigned char t, void* p)
{
    fake::Log(QStringLiteral("CKVMultiEffect5::Save %1").arg(t));
    return fake::SaveBlock(f, 9, t, p, 64);
}

KV_DECLARE_PLUGIN(CKVMultiEffect5)
