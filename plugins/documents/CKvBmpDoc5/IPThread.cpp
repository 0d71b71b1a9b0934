/*
 * Runs a document's effects from a source image into a destination image, on the worker thread
 * through run() or in the caller's thread through DoIP(). SetParameter() has to come first,
 * because RunPass() works on the pointers it stored and returns false while an image or effect
 * array is null. m_ProcessMutex is held for the whole pass, so the parameters cannot be swapped
 * halfway. Once a step has written the destination, later image steps read it back, which chains
 * the effects; a failure within that chain ends the pass.
 */
#include "IPThread.h"

#include "CKvBmpDoc5.h"
#include "KVTool5.h"
#include "TesselPlaces.h"

#include "CKVBIP5.h"
#include "CKVBR5.h"
#include "CKVFaceSmooth5.h"
#include "CKVMultiEffect5.h"
#include "CKVRedEye5.h"
#include "CKVTBMap5.h"

#include <QDateTime>
#include <QFile>
#include <QImage>

#include <cstring>

CIPThread::CIPThread(QObject* parent)
    : QThread(parent),
      m_strWorkingFolder(QStringLiteral(".")),
      m_pSrcImage(nullptr),
      m_pDstImage(nullptr),
      m_pHasEffectArray(nullptr),
      m_ppEffectParamArray(nullptr),
      m_pIPListCountArray(nullptr),
      m_ppIPListArray(nullptr),
      m_pBIP(nullptr),
      m_pKVMultiEffect5(nullptr),
      m_pKVTBMap5(nullptr),
      m_pCKVRedEye5(nullptr),
      m_pCKVBR5(nullptr),
      m_pCKVFaceSmooth5(nullptr),
      m_fDownScale(1.0f),
      m_pParent(parent)
{
}

CIPThread::~CIPThread()
{
    // A pass on this thread may still be using the plug-ins, so it has to finish before they are
    // released.
    wait();
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&m_pBIP);
    tool.ReleaseRZ7Class(&m_pKVMultiEffect5);
    tool.ReleaseRZ7Class(&m_pKVTBMap5);
    tool.ReleaseRZ7Class(&m_pCKVRedEye5);
    tool.ReleaseRZ7Class(&m_pCKVBR5);
    tool.ReleaseRZ7Class(&m_pCKVFaceSmooth5);
}

// Affects only plug-ins loaded afterwards, since LoadPlugin() keeps an instance it already has.
void CIPThread::SetWorkingFolder(QString strWorkingFolder)
{
    m_strWorkingFolder = strWorkingFolder;
}

// Stores pointers, not copies: the images, arrays and parameter blocks must stay alive for every
// pass that uses them. The call blocks while a pass is running, because that pass holds the mutex.
void CIPThread::SetParameter(QImage* pSrcImage, QImage* pDstImage, unsigned char* pHasEffectArray,
                             void** ppEffectParamArray, unsigned char* pIPListCountArray, void** ppIPListArray,
                             float fDownScale)
{
    QMutexLocker lock(&m_ProcessMutex);
    m_pSrcImage = pSrcImage;
    m_pDstImage = pDstImage;
    m_pHasEffectArray = pHasEffectArray;
    m_ppEffectParamArray = ppEffectParamArray;
    m_pIPListCountArray = pIPListCountArray;
    m_ppIPListArray = ppIPListArray;
    m_fDownScale = fDownScale;
}

void CIPThread::run()
{
    DoIP();
}

// Forwards the request to the plug-ins loaded so far and returns without waiting. A caller that
// needs the pass to be over must still take m_ProcessMutex or wait for the thread.
void CIPThread::Stop()
{
    if (m_pBIP)
        m_pBIP->StopProcess();
    if (m_pKVMultiEffect5)
        m_pKVMultiEffect5->StopEffect();
    if (m_pKVTBMap5)
        m_pKVTBMap5->StopProcess();
    if (m_pCKVRedEye5)
        m_pCKVRedEye5->StopProcess();
    if (m_pCKVBR5)
        m_pCKVBR5->StopProcess();
    if (m_pCKVFaceSmooth5)
        m_pCKVFaceSmooth5->StopProcess();
}

// Searches only the nodes behind pNode, so among circles with equal centre and radius just the
// last one reports false. Other fields of the entry are not compared. An entry too short to hold a
// circle never counts as a duplicate.
bool CIPThread::HasSameRedEyePosition(void* pNode)
{
    const KV_IP_LIST* pThis = static_cast<const KV_IP_LIST*>(pNode);
    if (!pThis || !pThis->pIP_Param || pThis->lIPSize < sizeof(tagKV_RedEyePara))
        return false;
    const tagKV_RedEyePara* pA = static_cast<const tagKV_RedEyePara*>(pThis->pIP_Param);
    for (const KV_IP_LIST* p = pThis->pNextKV_IP_LIST; p; p = p->pNextKV_IP_LIST) {
        if (!p->pIP_Param || p->lIPSize < sizeof(tagKV_RedEyePara))
            continue;
        const tagKV_RedEyePara* pB = static_cast<const tagKV_RedEyePara*>(p->pIP_Param);
        if (pA->lRedEyeCenterX == pB->lRedEyeCenterX && pA->lRedEyeCenterY == pB->lRedEyeCenterY
            && pA->lRedEyeRadius == pB->lRedEyeRadius)
            return true;
    }
    return false;
}

// The time follows the text without a separator, so callers supply their own spacing. A file that
// cannot be opened drops the line silently.
void WriteBmpDocDebugTime(const QString& strText)
{
    if (!tessel::DiagnosticsEnabled())
        return;
    QFile file(tessel::DiagnosticsFile(QStringLiteral("c:/OXM_Debug.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString line = strText + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh:mm ss.zzz"))
                         + QStringLiteral("\r\n");
    file.write(line.toUtf8());
}

void CIPThread::WriteDebugTime(QString strText)
{
    WriteBmpDocDebugTime(strText);
}

// The signal goes out after the mutex is released: a directly connected slot that takes the mutex
// would otherwise deadlock. A pass that fails or applies nothing emits no signal, so listeners
// cannot rely on it to learn that a pass has ended.
bool CIPThread::DoIP()
{
    m_ProcessMutex.lock();
    const bool boApplied = RunPass();
    m_ProcessMutex.unlock();
    if (boApplied)
        emit IPFinished();
    return boApplied;
}

namespace {

// Loads a plug-in once and reuses it in later passes. After a failed load the pointer stays null,
// so the next pass that needs it tries again.
template <class T>
bool LoadPlugin(T** ppPlugin, const QString& strFolder, const char* pName)
{
    if (*ppPlugin)
        return true;
    CKVTool5 tool;
    *ppPlugin = static_cast<T*>(tool.CreateRZ7Class(strFolder + QLatin1Char('/') + QLatin1String(pName)));
    return *ppPlugin != nullptr;
}

} // namespace

// One pass under the mutex; true when the last step that ran succeeded.
bool CIPThread::RunPass()
{
    // The red-eye arrays are not tested here because they are optional; without them the circles
    // are skipped.
    if (!m_pSrcImage || !m_pDstImage || !m_pHasEffectArray || !m_ppEffectParamArray)
        return false;
    const unsigned char* has = m_pHasEffectArray;
    void** param = m_ppEffectParamArray;
    // An effect counts only when its flag is set and its parameter block exists, so the steps
    // below can pass param[id] on without a null test.
    auto active = [&](int id) { return has[id] != 0 && param[id] != nullptr; };
    bool applied = false;

    // Background removal first; its failure does not end the pass.
    if (active(IP_BACKGROUND_REMOVAL)) {
        if (!LoadPlugin(&m_pCKVBR5, m_strWorkingFolder, "CKVBR5"))
            return false;
        // On failure applied stays false, so later steps start from the source image instead of
        // the destination.
        applied = m_pCKVBR5->Background_Removal_Image(m_pSrcImage, m_pDstImage, param[IP_BACKGROUND_REMOVAL]) == 1;
    }

    // Red-eye circles, always read from the source image.
    if (m_pIPListCountArray && m_ppIPListArray && m_pIPListCountArray[IP_LIST_RED_EYE] != 0) {
        if (!m_pCKVRedEye5) {
            if (!LoadPlugin(&m_pCKVRedEye5, m_strWorkingFolder, "CKVRedEye5"))
                return false;
            m_pCKVRedEye5->setWorkingFolder(m_strWorkingFolder);
        }
        for (KV_IP_LIST* p = static_cast<KV_IP_LIST*>(m_ppIPListArray[IP_LIST_RED_EYE]); p;
             p = p->pNextKV_IP_LIST) {
            // With circles A, B, A in the list, the first A is skipped and B and the last A are
            // processed, so no spot is corrected twice.
            if (HasSameRedEyePosition(p))
                continue;
            tagKV_RedEyePara circle;
            std::memset(&circle, 0, sizeof circle);
            // Works on a local copy so that scaling never alters the document's stored circle. An
            // entry shorter than the structure leaves the remaining fields zero.
            std::memcpy(&circle, p->pIP_Param, qMin<size_t>(p->lIPSize, sizeof circle));
            // Circles are stored in unscaled coordinates and must match the image of this pass.
            // The casts cut off fractions: at 0.5, centre (101, 60) with radius 15 becomes (50,
            // 30) with radius 7.
            if (m_fDownScale != 1.0f) {
                circle.lRedEyeCenterX = uint32_t(circle.lRedEyeCenterX * m_fDownScale);
                circle.lRedEyeCenterY = uint32_t(circle.lRedEyeCenterY * m_fDownScale);
                circle.lRedEyeRadius = uint32_t(circle.lRedEyeRadius * m_fDownScale);
            }
            if (m_pCKVRedEye5->doRedEyeRemove(m_pSrcImage, m_pDstImage, &circle) <= 0) {
                // The mask is left alone between circles, so this early exit has to clear it just
                // as the normal end of the loop does.
                m_pCKVRedEye5->clearAlphaMask();
                return false;
            }
            applied = true;
        }
        m_pCKVRedEye5->clearAlphaMask();
    }

    // Finds out which plug-ins the active effects need, so that they are all loaded before the
    // chained steps begin and a missing one ends the pass here.
    const bool boBIP = active(IP_SHARPEN) || active(IP_SATURATION) || active(IP_LIGHT_ENHANCE);
    bool boMulti = false;
    for (int id = IP_OLD_EFFECT; id <= IP_SKIN_EFFECT; ++id)
        boMulti = boMulti || active(id);
    bool boTable = active(IP_GAMMA);
    for (int id = IP_AUTO_COLOR; id <= IP_CHANNEL_LEVEL_3; ++id)
        boTable = boTable || active(id);
    const bool boBR = active(IP_ID_BACKGROUND_BRIGHTNESS) || active(IP_ID_BACKGROUND_AUTOLEVEL)
                      || active(IP_ID_BACKGROUND_REMOVAL);

    if (boBIP && !LoadPlugin(&m_pBIP, m_strWorkingFolder, "CKVBIP5"))
        return false;
    if (boMulti) {
        if (!LoadPlugin(&m_pKVMultiEffect5, m_strWorkingFolder, "CKVMultiEffect5"))
            return false;
        // The instance survives from pass to pass, so settings from the previous one are cleared
        // before new ones are added. The table plug-in is reset below for the same reason.
        m_pKVMultiEffect5->ClearAllEffect();
    }
    if (boTable) {
        if (!LoadPlugin(&m_pKVTBMap5, m_strWorkingFolder, "CKVTBMap5"))
            return false;
        m_pKVTBMap5->ResetAll();
    }
    if (active(IP_FACE_SMOOTH) && !LoadPlugin(&m_pCKVFaceSmooth5, m_strWorkingFolder, "CKVFaceSmooth5"))
        return false;
    if (boBR && !LoadPlugin(&m_pCKVBR5, m_strWorkingFolder, "CKVBR5"))
        return false;

    // From here every step reads the destination once something applied.
    auto input = [&]() { return applied ? m_pDstImage : m_pSrcImage; };
    // The argument, including its input() call, is evaluated before applied changes, so each step
    // reads the result of the one before it.
    auto step = [&](int iResult) {
        applied = iResult == 1;
        return applied;
    };
    // Folding an adjustment into the tables changes no image: a failure
    // ends the pass, but the next image step still reads where it would.
    auto fold = [](int iResult) { return iResult == 1; };

    if (active(IP_ID_BACKGROUND_AUTOLEVEL)
        && !step(m_pCKVBR5->ID_Background_AutoLevel(input(), m_pDstImage, param[IP_ID_BACKGROUND_AUTOLEVEL])))
        return false;
    if (active(IP_ID_BACKGROUND_REMOVAL)) {
        if (!step(m_pCKVBR5->ID_Background_Removal_Image(input(), m_pDstImage, param[IP_ID_BACKGROUND_REMOVAL])))
            return false;
        // A customer's photo: kept only when diagnostics are on.
        if (tessel::DiagnosticsEnabled())
            m_pDstImage->save(tessel::DiagnosticsFile(QStringLiteral("c:/BR.png")));
    }
    if (active(IP_ID_BACKGROUND_BRIGHTNESS)
        && !step(m_pCKVBR5->ID_Background_Brightness_Image(input(), m_pDstImage,
                                                           param[IP_ID_BACKGROUND_BRIGHTNESS])))
        return false;

    const bool boAuto = active(IP_AUTO_COLOR);
    const bool boLight = active(IP_LIGHT_ENHANCE);
    if (boAuto || boLight) {
        if (boAuto) {
            // Writes into the caller's parameter block. The pointer is refreshed in every pass and
            // refers to the source image, not to the output of the steps above.
            static_cast<tagAUTOCOLORRZ7_PARAM*>(param[IP_AUTO_COLOR])->pSrcImage = m_pSrcImage;
            if (!fold(m_pKVTBMap5->SetTBMapParam(11, param[IP_AUTO_COLOR])))
                return false;
        }
        if (boLight && !step(m_pBIP->ApplyLightEnhanceImage(input(), m_pDstImage, param[IP_LIGHT_ENHANCE])))
            return false;
    } else {
        // Used only when neither auto colour nor light enhancement is active; either one replaces
        // these manual adjustments. The three channel levels share type 3 and differ only in their
        // blocks.
        static const struct { int id; unsigned char type; } s_table[] = {
            {IP_CONTRAST, 2}, {IP_BRIGHTNESS, 1}, {IP_CHANNEL_LEVEL_1, 3},
            {IP_CHANNEL_LEVEL_2, 3}, {IP_CHANNEL_LEVEL_3, 3}, {IP_GAMMA, 5}};
        for (const auto& e : s_table) {
            if (active(e.id) && !fold(m_pKVTBMap5->SetTBMapParam(e.type, param[e.id])))
                return false;
        }
    }
    // The adjustments folded so far reach the image in this single call. With light enhancement
    // but no auto colour nothing was folded, so an active contrast, for example, makes boTable
    // true and the call is still skipped.
    if (boTable && (boAuto || !boLight) && !step(m_pKVTBMap5->ApplyTBMap2Image(input(), m_pDstImage)))
        return false;
    if (!boAuto && !boLight && active(IP_SATURATION)
        && !step(m_pBIP->ApplySaturateImage(input(), m_pDstImage, param[IP_SATURATION])))
        return false;
    if (boMulti) {
        for (int id = IP_OLD_EFFECT; id <= IP_SKIN_EFFECT; ++id) {
            // The plug-in numbers its effects from 0 while the document's range starts at 1, so
            // ids 1 to 6 become 0 to 5. All are registered first and then run by one DoEffect()
            // call.
            if (active(id))
                m_pKVMultiEffect5->setDoEffect(static_cast<unsigned char>(id - 1), param[id]);
        }
        if (!step(m_pKVMultiEffect5->DoEffect(input(), m_pDstImage) ? 1 : 0))
            return false;
    }
    if (active(IP_FACE_SMOOTH)
        && !step(m_pCKVFaceSmooth5->ApplyFaceSmooth(input(), m_pDstImage, param[IP_FACE_SMOOTH])))
        return false;
    if (active(IP_SHARPEN) && !step(m_pBIP->ApplySharpeImage(input(), m_pDstImage, param[IP_SHARPEN])))
        return false;
    return applied;
}
