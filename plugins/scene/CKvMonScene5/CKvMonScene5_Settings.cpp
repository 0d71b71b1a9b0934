// Page settings and user-data blocks.

#include "CKvMonScene5.h"

#include <QBrush>

#include <cstdlib>
#include <cstring>

// Keeps the scene's page settings in m_stMonDoc and a list of user-data blocks in m_UserDataList,
// looked up by a one-byte ID. The page setters store what they are given without a range check and
// return 1, while the page getters return -2 on a null pointer and then write nothing. A user
// block is either a heap copy that the list owns or the caller's own pointer, and the bCopy flag
// of its entry decides whether replacing or deleting it also frees the memory.
int CKvMonScene5::SetCuttingLine(bool boEnable)
{
    m_stMonDoc.bCuttingLine = boEnable ? 1 : 0;
    return 1;
}

// Only a stored 1 reads as true; another byte value in the document, such as 2, reads as false.
int CKvMonScene5::GetCuttingLine(bool* pboEnable)
{
    if (!pboEnable)
        return -2;
    *pboEnable = m_stMonDoc.bCuttingLine == 1;
    return 1;
}

int CKvMonScene5::SetWhiteBorder(float fWhiteBorder, unsigned char bWhiteBorderUnit)
{
    m_stMonDoc.fWhiteBorder = fWhiteBorder;
    m_stMonDoc.bWhiteBorderUnit = bWhiteBorderUnit;
    return 1;
}

int CKvMonScene5::GetWhiteBorder(float* pfWhiteBorder, unsigned char* pbWhiteBorderUnit)
{
    if (!pfWhiteBorder || !pbWhiteBorderUnit)
        return -2;
    *pfWhiteBorder = m_stMonDoc.fWhiteBorder;
    *pbWhiteBorderUnit = m_stMonDoc.bWhiteBorderUnit;
    return 1;
}

int CKvMonScene5::SetIdInterval(unsigned char bUnit, float fIdInterval)
{
    m_stMonDoc.bIdIntervalUnit = bUnit;
    m_stMonDoc.fIdInterval = fIdInterval;
    return 1;
}

int CKvMonScene5::GetIdInterval(unsigned char* pbUnit, float* pfIdInterval)
{
    if (!pbUnit || !pfIdInterval)
        return -2;
    *pbUnit = m_stMonDoc.bIdIntervalUnit;
    *pfIdInterval = m_stMonDoc.fIdInterval;
    return 1;
}

int CKvMonScene5::SetPrinterType(unsigned char bType)
{
    m_stMonDoc.bPrinterType = bType;
    return 1;
}

int CKvMonScene5::GetPrinterType(unsigned char* pbType)
{
    if (!pbType)
        return -2;
    *pbType = m_stMonDoc.bPrinterType;
    return 1;
}

int CKvMonScene5::SetPaperSize(unsigned char bSize)
{
    m_stMonDoc.bPaperSize = bSize;
    return 1;
}

int CKvMonScene5::GetPaperSize(unsigned char* pbSize)
{
    if (!pbSize)
        return -2;
    *pbSize = m_stMonDoc.bPaperSize;
    return 1;
}

int CKvMonScene5::SetSceneID(unsigned char bSceneID)
{
    m_stMonDoc.bSceneID = bSceneID;
    return 1;
}

int CKvMonScene5::GetSceneID(unsigned char* pbSceneID)
{
    if (!pbSceneID)
        return -2;
    *pbSceneID = m_stMonDoc.bSceneID;
    return 1;
}

int CKvMonScene5::SetTransparentBackground(bool boTransparent)
{
    m_stMonDoc.bTransparent = boTransparent ? 1 : 0;
    // The brush changes together with the flag, so what the scene paints behind its items agrees
    // with what the document records.
    setBackgroundBrush(boTransparent ? QBrush(Qt::NoBrush) : QBrush(Qt::white, Qt::SolidPattern));
    return 1;
}

// Replaces the entry with the same ID or appends a new one, so no second entry for an ID is added.
// Without boCopyData just the pointer is kept, and the caller's memory must outlive the entry.
int CKvMonScene5::SetUserData(unsigned char bID, uint32_t lSize, void* pData, bool boCopyData)
{
    tagKV_MONSCENE_USER_DATA_INFO info{};
    info.bID = bID;
    info.bCopy = boCopyData ? 1 : 0;
    info.lDataSize = lSize;
    if (boCopyData) {
        // A null block is taken only with size 0.
        if (lSize && !pData)
            return -2;
        // Size 0 still allocates one byte, because malloc(0) may return null and would then look
        // like a failed allocation.
        void* pCopy = std::malloc(lSize ? lSize : 1);
        if (!pCopy)
            return -3;
        if (lSize)
            std::memcpy(pCopy, pData, lSize);
        info.pData = pCopy;
    } else {
        info.pData = pData;
    }
    // The new copy already exists at this point, so a failed allocation leaves the old block in
    // place, and a pData to be copied may even point into the block freed below.
    for (int i = 0; i < m_UserDataList.size(); ++i) {
        if (m_UserDataList[i].bID == bID) {
            if (m_UserDataList[i].bCopy)
                std::free(m_UserDataList[i].pData);
            m_UserDataList[i] = info;
            return 1;
        }
    }
    m_UserDataList.append(info);
    return 1;
}

// Each output is optional. The pointer handed out is the stored one: the caller must not free it,
// and for a copied block it becomes invalid once the ID is set again or deleted.
int CKvMonScene5::GetUserData(unsigned char bID, uint32_t* plSize, void** ppData, bool* pboCopyData)
{
    for (const tagKV_MONSCENE_USER_DATA_INFO& info : m_UserDataList) {
        if (info.bID != bID)
            continue;
        if (plSize)
            *plSize = info.lDataSize;
        if (ppData)
            *ppData = info.pData;
        if (pboCopyData)
            *pboCopyData = info.bCopy != 0;
        return 1;
    }
    return -2;
}

// An unknown ID gives 0 here, where GetUserData gives -2.
int CKvMonScene5::DeleteUserData(unsigned char bID)
{
    for (int i = 0; i < m_UserDataList.size(); ++i) {
        if (m_UserDataList[i].bID == bID) {
            if (m_UserDataList[i].bCopy)
                std::free(m_UserDataList[i].pData);
            m_UserDataList.removeAt(i);
            return 1;
        }
    }
    return 0;
}

int CKvMonScene5::DeleteAllUserData()
{
    if (m_UserDataList.isEmpty())
        return 0;
    while (!m_UserDataList.isEmpty()) {
        // The entry leaves the list before its memory is freed, so the list holds no freed pointer
        // at any step.
        tagKV_MONSCENE_USER_DATA_INFO info = m_UserDataList.takeLast();
        if (info.bCopy)
            std::free(info.pData);
    }
    return 1;
}
