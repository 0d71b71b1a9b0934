/*
 * Fakes the red-eye plug-in by logging each circle it is given. Only the overload taking a
 * tagKV_RedEyePara succeeds; the other removal entry points and initial answer -2.
 */
#include "CKVRedEye5.h"
#include "FakeCommon.h"

CKVRedEye5::CKVRedEye5(void* hDll) : CKvDllBase5(hDll), m_pEngine(nullptr) { fake::Log(QStringLiteral("CKVRedEye5::create")); }
CKVRedEye5::~CKVRedEye5() {}
int CKVRedEye5::initial(QImage*, QImage*, tagKV_RedEyeDoc*) { return -2; }
int CKVRedEye5::doRedEyeRemove() { return -2; }
int CKVRedEye5::doRedEyeRemove(QImage*, QImage*, tagKV_RedEyeDoc*) { return -2; }
// The pixels stay untouched; the log tells whether source and destination are the same image.
// Failure is 0 here, not a negative code.
int CKVRedEye5::doRedEyeRemove(QImage* s, QImage* d, tagKV_RedEyePara* p)
{
    fake::Log(QStringLiteral("CKVRedEye5::doRedEyeRemove %1,%2,%3 %4")
                  .arg(p->lRedEyeCenterX).arg(p->lRedEyeCenterY).arg(p->lRedEyeRadius)
                  .arg(s == d ? QStringLiteral("in=dst") : QStringLiteral("in=src")));
    return fake::Named("TESSEL_FAKE_FAIL", QStringLiteral("CKVRedEye5::doRedEyeRemove")) ? 0 : 1;
}
bool CKVRedEye5::setWorkingFolder(QString)
{
    fake::Log(QStringLiteral("CKVRedEye5::setWorkingFolder"));
    return true;
}
int CKVRedEye5::StopProcess() { return 1; }
int CKVRedEye5::clearAlphaMask()
{
    fake::Log(QStringLiteral("CKVRedEye5::clearAlphaMask"));
    return 1;
}
int CKVRedEye5::Save(QFile* f, void* p)
{
    fake::Log(QStringLiteral("CKVRedEye5::Save"));
    return fake::SaveBlock(f, 8, 0, p, 68);
}
int CKVRedEye5::Load(QFile* f, void* p)
{
    // lVersion is logged before the block is read, so it shows the value the caller preset, not
    // the one in the file.
    fake::Log(QStringLiteral("CKVRedEye5::Load version %1").arg(static_cast<tagKV_RedEyePara*>(p)->lVersion));
    return fake::LoadBlock(f, 8, 0, p, 68);
}

KV_DECLARE_PLUGIN(CKVRedEye5)
