// Reference lines and conditions of ID-photo layouts, their check through
// the ID auto-fit plug-in, length conversion, relative paths, the frame
// conversion of four-channel images and the debug log.

#include "CKvMonScene5.h"

#include "../../effects/CKVIDAutoFit5/CKVIDAutoFit5.h"
#include "CMyMonWidget.h"
#include "FilePaths.h"
#include "KVTool5.h"
#include "KvCheckedNumbers.h"
#include "TesselPlaces.h"

#include <QDateTime>
#include <QFile>
#include <QImageReader>

#include <cmath>
#include <vector>

// ---- Reference lines ---------------------------------------------------------------------

unsigned char CKvMonScene5::GetReferenceLineNo()
{
    // The count is narrowed to a byte, like the index the other calls take, so it is exact up to
    // 255 lines.
    return static_cast<unsigned char>(m_ReferenceLineList.size());
}

int CKvMonScene5::AddReferenceLine(unsigned char bType, unsigned char bUnit, float fPos)
{
    // Type and position alone decide what is a duplicate. A line at 10 in one unit therefore
    // blocks a line of the same type at 10 in another, and the call returns 0 without a signal.
    for (const tagKV_REFERENCE_LINE_INFO& line : m_ReferenceLineList)
        if (line.bType == bType && line.fPos == fPos)
            return 0;
    tagKV_REFERENCE_LINE_INFO line{};
    line.bType = bType;
    line.bUnit = bUnit;
    line.fPos = fPos;
    m_ReferenceLineList.append(line);
    emit ReferenceLineChanged();
    return 1;
}

int CKvMonScene5::DeleteReferenceLine(unsigned char bIndex)
{
    if (bIndex >= m_ReferenceLineList.size())
        return -2;
    m_ReferenceLineList.removeAt(bIndex);
    emit ReferenceLineChanged();
    return 1;
}

int CKvMonScene5::ModifyReferenceLine(unsigned char bIndex, unsigned char bType, unsigned char bUnit, float fPos)
{
    if (bIndex >= m_ReferenceLineList.size())
        return -2;
    tagKV_REFERENCE_LINE_INFO& line = m_ReferenceLineList[bIndex];
    // Here the unit is compared as well, so a change of unit alone is stored and signalled. An
    // identical line returns 0 and stays silent, which spares listeners a needless update.
    if (line.bType == bType && line.bUnit == bUnit && line.fPos == fPos)
        return 0;
    line.bType = bType;
    line.bUnit = bUnit;
    line.fPos = fPos;
    emit ReferenceLineChanged();
    return 1;
}

int CKvMonScene5::GetReferenceLineInfo(unsigned char bIndex, unsigned char* pbType, unsigned char* pbUnit,
                                       float* pfPos)
{
    if (bIndex >= m_ReferenceLineList.size())
        return -2;
    const tagKV_REFERENCE_LINE_INFO& line = m_ReferenceLineList.at(bIndex);
    // Each output is optional; a null pointer just skips that value.
    if (pbType)
        *pbType = line.bType;
    if (pbUnit)
        *pbUnit = line.bUnit;
    if (pfPos)
        *pfPos = line.fPos;
    return 1;
}

int CKvMonScene5::DeleteAllReferenceLine()
{
    if (m_ReferenceLineList.isEmpty())
        return 0;
    m_ReferenceLineList.clear();
    emit ReferenceLineChanged();
    return 1;
}

// ---- Reference conditions ----------------------------------------------------------------

unsigned char CKvMonScene5::GetReferenceConditionNo()
{
    return static_cast<unsigned char>(m_ReferenceCondition.size());
}

int CKvMonScene5::AddReferenceCondition(unsigned char bType, unsigned char bCondition, unsigned char bUnit,
                                        unsigned char bPriority, float fMaximum, float fMinimum)
{
    // One condition is kept per pair of type and condition code. To change the limits of an
    // existing pair, use ModifyReferenceCondition; adding it again returns 0 and keeps the old
    // limits.
    for (const tagKV_REFERENCE_CONDITION_INFO& c : m_ReferenceCondition)
        if (c.bType == bType && c.bCondition == bCondition)
            return 0;
    // The braces fill the members in order, with the maximum before the minimum; swapping them
    // would still compile, as both are floats.
    m_ReferenceCondition.append({bType, bCondition, bUnit, bPriority, fMaximum, fMinimum});
    emit ReferenceConditionChanged();
    // The result is that of the check, not of the insertion. The condition is already stored and
    // signalled by now, so a negative value does not mean that it was refused.
    return CheckReferenceCondition();
}

int CKvMonScene5::DeleteReferenceCondition(unsigned char bIndex)
{
    if (bIndex >= m_ReferenceCondition.size())
        return -2;
    // Removal moves later conditions down by one index and, unlike adding or modifying, does not
    // run the check again.
    m_ReferenceCondition.removeAt(bIndex);
    emit ReferenceConditionChanged();
    return 1;
}

int CKvMonScene5::ModifyReferenceCondition(unsigned char bIndex, unsigned char bType, unsigned char bCondition,
                                           unsigned char bUnit, unsigned char bPriority, float fMaximum,
                                           float fMinimum)
{
    if (bIndex >= m_ReferenceCondition.size())
        return -2;
    tagKV_REFERENCE_CONDITION_INFO& c = m_ReferenceCondition[bIndex];
    if (c.bType == bType && c.bCondition == bCondition && c.bUnit == bUnit && c.bPriority == bPriority &&
        c.fMaximum == fMaximum && c.fMinimum == fMinimum)
        return 0;
    c = {bType, bCondition, bUnit, bPriority, fMaximum, fMinimum};
    emit ReferenceConditionChanged();
    // As when adding, the new values stay in place whatever the check returns.
    return CheckReferenceCondition();
}

int CKvMonScene5::GetReferenceConditionInfo(unsigned char bIndex, unsigned char* pbType, unsigned char* pbCondition,
                                            unsigned char* pbUnit, unsigned char* pbPriority, float* pfMaximum,
                                            float* pfMinimum)
{
    // All outputs are required here, unlike in GetReferenceLineInfo; one null pointer gives -2 and
    // nothing is written.
    if (bIndex >= m_ReferenceCondition.size() || !pbType || !pbCondition || !pbUnit || !pbPriority || !pfMaximum ||
        !pfMinimum)
        return -2;
    const tagKV_REFERENCE_CONDITION_INFO& c = m_ReferenceCondition.at(bIndex);
    *pbType = c.bType;
    *pbCondition = c.bCondition;
    *pbUnit = c.bUnit;
    *pbPriority = c.bPriority;
    *pfMaximum = c.fMaximum;
    *pfMinimum = c.fMinimum;
    return 1;
}

int CKvMonScene5::DeleteAllReferenceCondition()
{
    if (m_ReferenceCondition.isEmpty())
        return 0;
    m_ReferenceCondition.clear();
    emit ReferenceConditionChanged();
    return 1;
}

int CKvMonScene5::GetReferenceCondition(unsigned char bType, unsigned char* pbCondition, int32_t* plMinimum,
                                        int32_t* plMaximum)
{
    if (!pbCondition || !plMinimum || !plMaximum)
        return -2;
    const unsigned char n = GetReferenceConditionNo();
    for (unsigned char i = 0; i < n; ++i) {
        unsigned char bT = 0, bC = 0, bU = 0, bP = 0;
        float fMax = 0, fMin = 0;
        // The first condition stored for this type settles the answer. Later ones of the same type
        // are not consulted, even if this one turns out to be unusable.
        if (GetReferenceConditionInfo(i, &bT, &bC, &bU, &bP, &fMax, &fMin) != 1 || bT != bType)
            continue;
        // Limits become whole pixels (or ratio numbers); one that is not a
        // number gives no condition, one beyond the integer range stays at
        // its end, which the check reports as larger than any target.
        float fPixMax = fMax, fPixMin = fMin;
        // Type 0 with condition 6 holds ratio numbers, which must not be scaled by the resolution;
        // every other pair is converted from its own unit to pixels.
        if (!(bT == 0 && bC == 6)) {
            const float fRes = m_stMonDoc.fResoultion;
            const unsigned char bRes = m_stMonDoc.bResolutionUnit;
            fPixMax = GetLengthPixel(fRes, bRes, bU, fMax);
            fPixMin = GetLengthPixel(fRes, bRes, bU, fMin);
        }
        // This test comes before any output is written, so after a -2 the caller's values are
        // untouched.
        if (std::isnan(fPixMax) || std::isnan(fPixMin))
            return -2;
        *pbCondition = bC;
        *plMaximum = kv::Saturated<int32_t>(fPixMax);
        *plMinimum = kv::Saturated<int32_t>(fPixMin);
        return 1;
    }
    return -2;
}

// Hands the stored limits and the page size to the auto-fit plug-in and returns its verdict.
// Before that it can return -1 if the plug-in cannot be created, 2 if the plug-in has no lines to
// report, and -2 if the page size is unusable. Each exit after creation must release the plug-in
// object.
int CKvMonScene5::CheckReferenceCondition()
{
    CKVTool5 tool;
    CKVIDAutoFit5* pFit =
        static_cast<CKVIDAutoFit5*>(tool.CreateRZ7Class(m_strWorkingFolder + QStringLiteral("/CKVIDAutoFit5")));
    if (!pFit)
        return -1;
    tagKV_Condition cond[3];
    for (unsigned char bType = 0; bType < 3; ++bType) {
        // A type without a usable condition goes to the plug-in as zeros, because
        // GetReferenceCondition writes nothing when it fails.
        cond[bType] = tagKV_Condition{};
        unsigned char bCond = 0;
        int32_t lMin = 0, lMax = 0;
        if (GetReferenceCondition(bType, &bCond, &lMin, &lMax) == 1) {
            cond[bType].bCond = bCond;
            cond[bType].lMin = lMin;
            cond[bType].lMax = lMax;
        }
    }
    double dW = 0, dH = 0;
    GetPixeWidthHeight(&dW, &dH);
    // The limits are set before the number of lines is asked for, and that number then sizes the
    // buffer.
    pFit->SetSPECCondition(&cond[0], &cond[1], &cond[2]);
    const int iLines = pFit->GetRefLineNum();
    if (iLines <= 0) {
        tool.ReleaseRZ7Class(&pFit);
        return 2;
    }
    // GetRefLines is given a bare pointer without a length, so the buffer must have room for the
    // full count reported above.
    std::vector<tagKV_RefLine> lines(static_cast<size_t>(iLines));
    // A page the scene could not draw has no lines to check.
    int iW = 0, iH = 0;
    // Both sizes must pass the range check and fit an int before they reach the plug-in; iW and iH
    // are used only if both conversions succeed.
    if (!kv::RenderableSize(dW, dH) || !kv::ToInt(dW, &iW) || !kv::ToInt(dH, &iH)) {
        tool.ReleaseRZ7Class(&pFit);
        return -2;
    }
    const int iRet = pFit->GetRefLines(iW, iH, lines.data());
    tool.ReleaseRZ7Class(&pFit);
    return iRet;
}

// ---- Lengths and paths -------------------------------------------------------------------

float CKvMonScene5::GetLengthPixel(float fResoultion, unsigned char bResolutionUnit, unsigned char bLengthType,
                                   float fLength)
{
    // The arithmetic runs in double and is narrowed to float only at the end, which keeps rounding
    // small.
    const double dRes = fResoultion;
    const double dLen = fLength;
    // Resolution unit 0 counts pixels per inch and 1 pixels per centimetre. Length type 0 is
    // already in pixels, 1 is inches and 2 is centimetres. Any other unit or type gives 0, which
    // callers cannot tell from a true length of zero.
    if (bResolutionUnit == 0) {
        switch (bLengthType) {
        case 0:
            return fLength;
        case 1:
            return static_cast<float>(dLen * dRes);
        case 2:
            // Centimetres are first turned into inches: 5.08 cm at 300 pixels per inch is 2
            // inches, so 600 pixels.
            return static_cast<float>(dRes * (dLen / 2.54));
        default:
            return 0.0f;
        }
    }
    if (bResolutionUnit == 1) {
        switch (bLengthType) {
        case 0:
            return fLength;
        case 1:
            // Inches are turned into centimetres: 2 inches at 100 pixels per centimetre is 5.08
            // cm, so 508 pixels.
            return static_cast<float>(dRes * 2.54 * dLen);
        case 2:
            return static_cast<float>(dLen * dRes);
        default:
            return 0.0f;
        }
    }
    return 0.0f;
}

QString CKvMonScene5::GetFullFilePath(QString strFile)
{
    // Stored names stay inside the relative folder; a refused name resolves
    // to an empty path, which no reader or writer opens.
    return tessel::ResolveStoredFileName(m_strRelativeFolder, strFile);
}

int CKvMonScene5::SetFileRelativeFolder(QString strFolder)
{
    // GetFullFilePath resolves names against this folder, so it must be set before stored names
    // are used. The loop below passes it to each sub-scene, which does the same for its own, so
    // nested scenes resolve against the same folder.
    m_strRelativeFolder = strFolder;
    tagKV_LAYER_INFO* pList = nullptr;
    GetLayersInfo(0x08, &pList);
    for (tagKV_LAYER_INFO* p = pList; p; p = p->pNextKV_LAYER_INFO) {
        CKvMonScene5* pSub = static_cast<CKvMonScene5*>(p->pDoc);
        if (pSub)
            pSub->SetFileRelativeFolder(strFolder);
    }
    if (pList)
        ReleaseLayersInfo(pList);
    return 1;
}

// ---- Frame conversion --------------------------------------------------------------------

int CKvMonScene5::Transfer4ChannelImageAsFrame(float fResoultion, unsigned char bResolutionUnit, double dMontWidth,
                                               double dMontHeight, unsigned char bWidthUnit,
                                               unsigned char bHeightUnit, QString strSourcImage,
                                               QString strDestFrameFile, uint32_t lThumbMaxWH)
{
    // Both names are resolved first, and a refused one ends the call before any plug-in object is
    // created.
    strSourcImage = GetFullFilePath(strSourcImage);
    strDestFrameFile = GetFullFilePath(strDestFrameFile);
    if (strSourcImage.isEmpty() || strDestFrameFile.isEmpty())
        return -1;
    CKVTool5 tool;
    const QString strPlugin = m_strWorkingFolder + QStringLiteral("/CKvMonScene5");
    CKvMonScene5* pPage = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strPlugin));
    if (!pPage)
        return -1;
    pPage->SetWorkingFolder(m_strWorkingFolder);
    pPage->InitialMont(fResoultion, bResolutionUnit, dMontWidth, dMontHeight, bWidthUnit, bHeightUnit);
    // Only 1 counts as success; any other result releases the page and ends with -1.
    if (pPage->AddGarnishTemplate(strSourcImage, 2, 0, false) != 1) {
        tool.ReleaseRZ7Class(&pPage);
        return -1;
    }
    // The size is read back in pixels, so the slot and its placement below can use unit 0 whatever
    // units the caller gave.
    double dW = 0, dH = 0;
    pPage->GetPixeWidthHeight(&dW, &dH);
    CKvMonScene5* pSlot = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strPlugin));
    if (!pSlot) {
        tool.ReleaseRZ7Class(&pPage);
        return -1;
    }
    pSlot->SetWorkingFolder(m_strWorkingFolder);
    pSlot->InitialMont(fResoultion, bResolutionUnit, dW, dH, 0, 0);
    // The slot starts at the top left corner and has the full page size, so it covers the whole
    // page.
    pPage->AddSubScene(0, 0, dW, dH, pSlot, 24, false);
    // The thumbnail is bounded by the caller's size; the new page has no user data.
    const int iRet = pPage->SaveFile(strDestFrameFile, true, 1, false, false, lThumbMaxWH);
    // Both objects have to live until SaveFile has returned, because the page being saved contains
    // the slot. Its result is kept in iRet and returned after the clean-up.
    tool.ReleaseRZ7Class(&pSlot);
    tool.ReleaseRZ7Class(&pPage);
    return iRet;
}

// ---- Debug log ---------------------------------------------------------------------------

void CKvMonScene5::WriteDebug(QString strDebug)
{
    // The log can name customers' files: it is kept only with diagnostics on.
    if (!tessel::DiagnosticsEnabled())
        return;
    // The line break comes first, so each entry starts on a new line. The stamp holds the time of
    // day without a date, so entries from different days look alike.
    const QString strText = QStringLiteral("\r\n") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                            QStringLiteral(":") + strDebug;
    QFile file(tessel::DiagnosticsFile(QStringLiteral("c:/OXM_Debug.txt")));
    // Append mode keeps earlier entries. If the file cannot be opened the message is dropped
    // silently, so logging does not disturb the caller.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(strText.toUtf8());
    file.close();
}
