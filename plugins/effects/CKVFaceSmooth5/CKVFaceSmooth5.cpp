/*
 * Passes smoothing calls on to the engine and keeps the parameter block as a record in a scene
 * file. ApplyFaceSmooth and StopProcess share the atomic m_iStop: the first clears it when a run
 * begins, the second sets it to end that run. Save and Load have to agree on the tags, 0 for the
 * block's size and 1 for its position.
 */
#include "CKVFaceSmooth5.h"

#include "FaceSmoothEngine.h"
#include "KvFileFormat.h"
#include "MessageSink.h"

#include <QFile>
#include <QImage>

#include <cstring>

namespace {

KvFileMessages FaceSmoothMessages()
{
    KvFileMessages m = KvFileMessages::ForPrefix(QStringLiteral("CKVFaceSmooth5"));
    return m;
}

} // namespace

CKVFaceSmooth5::CKVFaceSmooth5(void* hDll) : CKvDllBase5(hDll), m_iStop(0) {}

CKVFaceSmooth5::~CKVFaceSmooth5() = default;

int CKVFaceSmooth5::StopProcess()
{
    m_iStop.store(1);
    return 1;
}

int CKVFaceSmooth5::ApplyFaceSmooth(QImage* pSrc, QImage* pDst, void* pParam)
{
    // A stop left over from an earlier call would otherwise end this run at its first row.
    m_iStop.store(0);
    if (!pSrc || !pDst || !pParam)
        return -2;
    return facesmooth::Smooth(pSrc, pDst, *static_cast<const tagKV_FaceSmooth_PARAM*>(pParam), m_iStop);
}

// Record: the header of kind 10, then TAG1 0 (type 6) the block's byte size
// and TAG1 1 (type 0) the position of the block; the block holds the fields
// in the writer's byte order.
int CKVFaceSmooth5::Save(QFile* pFile, unsigned char bType, void* pParam)
{
    if (!pFile || !pParam || bType != 1)
        return -2;
    CKvFileRecordWriter w(pFile, KV_FILE_ID_FACE_SMOOTH, FaceSmoothMessages());
    const int iBlock = w.AddBlock(QByteArray(static_cast<const char*>(pParam), sizeof(tagKV_FaceSmooth_PARAM)),
                                  QStringLiteral("CKVFaceSmooth5: Write Data error!"));
    w.AddUInt32(0, uint32_t(sizeof(tagKV_FaceSmooth_PARAM)));
    w.AddPosition(1, KV_TAG_DATA, iBlock);
    return w.Finish();
}

int CKVFaceSmooth5::Load(QFile* pFile, unsigned char bType, void* pParam)
{
    if (!pFile || !pParam || bType != 1)
        return -2;
    const KvFileMessages msg = FaceSmoothMessages();
    CKvFileRecordReader r(pFile, KV_FILE_ID_FACE_SMOOTH, msg);
    const int iResult = r.ReadRecord();
    if (iResult != 1)
        return iResult;
    const uint32_t lSize = uint32_t(r.Tag1Value(0));
    QByteArray data;
    // The size must match exactly, because the memcpy below copies the whole struct.
    if (lSize != sizeof(tagKV_FaceSmooth_PARAM) || !r.CountBefore(0, 1)
        || !r.ReadBytes(r.Tag1Value(1), lSize, &data)) {
        tessel::ShowError(QStringLiteral("CKVFaceSmooth5: Can't Read Data!"));
        return -1;
    }
    tagKV_FaceSmooth_PARAM block;
    std::memcpy(&block, data.constData(), sizeof block);
    if (r.EndianConvert())
        facesmooth::SwapBlock(&block);
    // The caller's block is written only here, so a failed load leaves it as it was.
    std::memcpy(pParam, &block, sizeof block);
    return 1;
}
