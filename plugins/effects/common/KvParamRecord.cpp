/*
 * Stores a parameter block in a file as tagged entries and reads it back, driven by a descriptor
 * that gives each field its block, offset, width, type and default. KvParamSave writes a header
 * with the entry counts and then the entries, floats last; KvParamLoad reads the header and hands
 * its counts and byte-order flag to KvParamReadTags. Reading starts from working blocks full of
 * defaults and copies to the caller only after the entries were read, so a field missing from the
 * file gets its default.
 */
#include "KvParamRecord.h"

#include "MessageSink.h"

#include <QFile>

#include <algorithm>

#include <cstring>
#include <map>
#include <vector>

namespace {

// Widens a field that is not a float to the 32-bit payload of an entry. memcpy copes with offsets
// that are not aligned for the type. An unsigned 32-bit value above 2147483647 comes back
// negative, but its bits are unchanged and StoreBits restores them.
int32_t FieldValue(const KvParamField& f, const uint8_t* p)
{
    const uint8_t* q = p + f.sOffset;
    switch (f.sTagType) {
    case KV_TAG_SHORT: {
        int16_t v;
        std::memcpy(&v, q, 2);
        return v;
    }
    case 4: {
        uint16_t v;
        std::memcpy(&v, q, 2);
        return v;
    }
    case KV_TAG_LONG:
    case KV_TAG_ULONG: {
        int32_t v;
        std::memcpy(&v, q, 4);
        return v;
    }
    default:
        if (f.bWidth == 1)
            return q[0];
        if (f.bWidth == 2) {
            uint16_t v;
            std::memcpy(&v, q, 2);
            return v;
        }
        int32_t v;
        std::memcpy(&v, q, 4);
        return v;
    }
}

// Stores the low bWidth bytes of a 32-bit payload (host order) into a field.
void StoreBits(const KvParamField& f, uint8_t* p, uint32_t lBits)
{
    // A 16-bit -2 arrives as 0xFFFFFFFE and is stored as 0xFFFE, which FieldValue reads back as -2
    // for a KV_TAG_SHORT field.
    uint8_t* q = p + f.sOffset;
    if (f.bWidth == 1) {
        q[0] = static_cast<uint8_t>(lBits);
    } else if (f.bWidth == 2) {
        const uint16_t v = static_cast<uint16_t>(lBits);
        std::memcpy(q, &v, 2);
    } else {
        std::memcpy(q, &lBits, 4);
    }
}

void StoreDefault(const KvParamField& f, uint8_t* p)
{
    if (f.sTagType == KV_TAG_FLOAT) {
        const float v = static_cast<float>(f.dDefault);
        std::memcpy(p + f.sOffset, &v, 4);
    } else {
        // The step through int32_t matters for negative defaults, as converting a negative double
        // straight to an unsigned type is undefined.
        StoreBits(f, p, static_cast<uint32_t>(static_cast<int32_t>(f.dDefault)));
    }
}

// Searches by ID alone and takes the first match, so IDs have to be unique across all blocks of a
// descriptor.
const KvParamField* FindField(const KvParamRecordDesc& desc, uint16_t sID)
{
    for (int i = 0; i < desc.iFieldCount; ++i)
        if (desc.pFields[i].sTagID == sID)
            return &desc.pFields[i];
    return nullptr;
}

const KvParamBlock* FindBlock(const KvParamRecordDesc& desc, uint8_t bBlock)
{
    for (int i = 0; i < desc.iBlockCount; ++i)
        if (desc.pBlocks[i].bBlock == bBlock)
            return &desc.pBlocks[i];
    return nullptr;
}

// A field may end beyond the bytes copied to the caller: 8 copied bytes and a 4-byte field at
// offset 8 need 12.
int WorkingSize(const KvParamRecordDesc& desc, uint8_t bBlock)
{
    int n = 0;
    if (const KvParamBlock* b = FindBlock(desc, bBlock))
        n = b->iCopyBytes;
    for (int i = 0; i < desc.iFieldCount; ++i)
        if (desc.pFields[i].bBlock == bBlock)
            n = std::max(n, desc.pFields[i].sOffset + desc.pFields[i].bWidth);
    return n;
}

} // namespace

// Must split the fields as KvParamWriteTags does, because the reader uses these counts from the
// header to find where the second table starts. Either pointer may be null.
void KvParamCounts(const KvParamRecordDesc& desc, uint8_t bBlock, uint16_t* psTag1, uint16_t* psTag2)
{
    uint16_t n1 = 0, n2 = 0;
    for (int i = 0; i < desc.iFieldCount; ++i) {
        if (desc.pFields[i].bBlock != bBlock)
            continue;
        if (desc.pFields[i].sTagType == KV_TAG_FLOAT)
            ++n2;
        else
            ++n1;
    }
    if (psTag1)
        *psTag1 = n1;
    if (psTag2)
        *psTag2 = n2;
}

int KvParamWriteTags(QFile* pFile, const KvParamRecordDesc& desc, uint8_t bBlock, const void* pBlock,
                     const KvFileMessages& msg)
{
    if (!pFile || !pBlock)
        return -2;
    // Every entry is written, as before, but one that fails makes the whole
    // record fail: a truncated record must not pass for a good one.
    const uint8_t* p = static_cast<const uint8_t*>(pBlock);
    int iResult = 1;
    for (int i = 0; i < desc.iFieldCount; ++i) {
        const KvParamField& f = desc.pFields[i];
        if (f.bBlock == bBlock && f.sTagType != KV_TAG_FLOAT
            && KvWriteTag1(pFile, f.sTagID, f.sTagType, FieldValue(f, p), msg) != 1)
            iResult = -1;
    }
    // The floats need a pass of their own, as the reader takes the two kinds of entries as two
    // separate runs.
    for (int i = 0; i < desc.iFieldCount; ++i) {
        const KvParamField& f = desc.pFields[i];
        if (f.bBlock == bBlock && f.sTagType == KV_TAG_FLOAT) {
            float v;
            std::memcpy(&v, p + f.sOffset, 4);
            if (KvWriteTag2(pFile, f.sTagID, KV_TAG_FLOAT, v, msg) != 1)
                iResult = -1;
        }
    }
    return iResult;
}

int KvParamReadTags(QFile* pFile, const KvParamRecordDesc& desc, uint16_t sTag1Count, uint16_t sTag2Count,
                    bool boSwap, uint8_t bBlock, void* pBlock, const KvFileMessages& msg)
{
    if (!pFile || !pBlock)
        return -2;

    // One working block per block type, holding the defaults.
    std::map<uint8_t, std::vector<uint8_t>> work;
    for (int i = 0; i < desc.iBlockCount; ++i) {
        const uint8_t b = desc.pBlocks[i].bBlock;
        work[b].assign(static_cast<size_t>(WorkingSize(desc, b)), 0);
    }
    for (int i = 0; i < desc.iFieldCount; ++i) {
        const KvParamField& f = desc.pFields[i];
        auto it = work.find(f.bBlock);
        if (it != work.end())
            StoreDefault(f, it->second.data());
    }

    const qint64 iBytes1 = qint64(sTag1Count) * qint64(sizeof(KV_FILE_TAG1));
    const QByteArray tags1 = iBytes1 ? pFile->read(iBytes1) : QByteArray();
    // A short read ends here with the caller's block still untouched.
    if (tags1.size() != iBytes1) {
        tessel::ShowError(msg.strTag1Read);
        return -1;
    }
    QByteArray tags2;
    // Without boReadTag2 the second table is left unread in the file.
    if (desc.boReadTag2) {
        const qint64 iBytes2 = qint64(sTag2Count) * qint64(sizeof(KV_FILE_TAG2));
        tags2 = iBytes2 ? pFile->read(iBytes2) : QByteArray();
        if (tags2.size() != iBytes2) {
            tessel::ShowError(msg.strTag2Read);
            return -1;
        }
    }

    // Unknown IDs are skipped, and a repeated ID overwrites the earlier value. Entries of another
    // block land in that block's working copy, which is not handed to the caller.
    auto apply = [&](uint16_t sID, uint32_t lBits) {
        const KvParamField* f = FindField(desc, sID);
        if (!f)
            return;
        auto it = work.find(f->bBlock);
        if (it != work.end())
            StoreBits(*f, it->second.data(), lBits);
    };
    for (int i = 0; i < sTag1Count; ++i) {
        KV_FILE_TAG1 t;
        std::memcpy(&t, tags1.constData() + i * int(sizeof(t)), sizeof(t));
        if (boSwap)
            KvSwapTag1(&t);
        apply(t.sTagID, static_cast<uint32_t>(t.lOffset));
    }
    if (desc.boReadTag2) {
        for (int i = 0; i < sTag2Count; ++i) {
            KV_FILE_TAG2 t;
            std::memcpy(&t, tags2.constData() + i * int(sizeof(t)), sizeof(t));
            if (boSwap)
                KvSwapTag2(&t);
            // The bits of the float travel as an integer, so no conversion alters the value.
            uint32_t lBits;
            std::memcpy(&lBits, &t.fData, 4);
            apply(t.sTagID, lBits);
        }
    }

    const KvParamBlock* b = FindBlock(desc, bBlock);
    // Having nothing to copy counts as success and leaves the caller's block as it is.
    if (!b || b->iCopyBytes <= 0)
        return 1;
    uint8_t* pOut = static_cast<uint8_t*>(pBlock);
    // Byte 0 must be saved before the copy overwrites it. For a versioned block the caller sets it
    // beforehand to the lowest version it accepts: a file with 2 against 3 returns -1, although
    // the block has been filled by then.
    const uint8_t bCallerVersion = pOut[0];
    const std::vector<uint8_t>& w = work[bBlock];
    std::memcpy(pOut, w.data(), static_cast<size_t>(b->iCopyBytes));
    if (b->boVersion && w[0] < bCallerVersion)
        return -1;
    return 1;
}

int KvParamWriteHeader(QFile* pFile, const KvParamRecordDesc& desc, uint8_t bBlock, const KvFileMessages& msg)
{
    uint16_t n1 = 0, n2 = 0;
    KvParamCounts(desc, bBlock, &n1, &n2);
    return KvWriteFileHeader(pFile, desc.sKind, n1, n2, msg);
}

int KvParamReadHeader(QFile* pFile, const KvParamRecordDesc& desc, uint16_t* psTag1Count, uint16_t* psTag2Count,
                      bool* pboSwap, const KvFileMessages& msg)
{
    return KvReadFileHeader(pFile, desc.sKind, psTag1Count, psTag2Count, pboSwap, msg);
}

int KvParamSave(QFile* pFile, const KvParamRecordDesc& desc, uint8_t bBlock, const void* pBlock,
                const KvFileMessages& msg)
{
    // An unknown block is refused before the header is written, so the file stays unchanged.
    if (!pFile || !pBlock || !FindBlock(desc, bBlock))
        return -2;
    if (KvParamWriteHeader(pFile, desc, bBlock, msg) != 1)
        return -1;
    // A failed entry makes the record fail.
    return KvParamWriteTags(pFile, desc, bBlock, pBlock, msg);
}

int KvParamLoad(QFile* pFile, const KvParamRecordDesc& desc, uint8_t bBlock, void* pBlock,
                const KvFileMessages& msg)
{
    if (!pFile || !pBlock || !FindBlock(desc, bBlock))
        return -2;
    uint16_t n1 = 0, n2 = 0;
    bool boSwap = false;
    // The entries follow the header in the file, so it has to be read first; if that fails, the
    // caller's block is not touched.
    if (KvParamReadHeader(pFile, desc, &n1, &n2, &boSwap, msg) != 1)
        return -1;
    return KvParamReadTags(pFile, desc, n1, n2, boSwap, bBlock, pBlock, msg);
}
