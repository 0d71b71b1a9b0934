#ifndef KV_PARAM_RECORD_H
#define KV_PARAM_RECORD_H

// The parameter records of the effect plug-ins CKVBIP5, CKVTBMap5 and CKVBR5:
// one scene-file record per parameter block, header and tag entries only,
// written and read through the scene file record module (KvFileFormat.h).
// Each plug-in describes its blocks with a table of fields; every tag entry
// holds the field's value itself (TAG1) or the float itself (TAG2).

#include "KvFileFormat.h"

#include <QVector>

#include <cstdint>

class QFile;

struct KvParamField
{
    uint8_t bBlock;    // the block type the field belongs to
    uint16_t sTagID;
    uint16_t sTagType; // 2 u8, 3 s16, 4 u16, 5 s32, 6 u32 (TAG1); 7 float (TAG2)
    uint16_t sOffset;  // byte offset of the field in its block
    uint8_t bWidth;    // 1, 2 or 4 bytes
    double dDefault;   // value after Load when the tag is absent
};

struct KvParamBlock
{
    uint8_t bBlock;     // block type
    int iCopyBytes;     // bytes copied over the caller's block by Load (0: nothing)
    bool boVersion;     // Load compares the stored version (byte 0) with the caller's
};

struct KvParamRecordDesc
{
    uint16_t sKind; // record kind of the header
    const KvParamField* pFields;
    int iFieldCount;
    const KvParamBlock* pBlocks;
    int iBlockCount;
    bool boReadTag2; // whether the reader reads and applies the TAG2 entries
};

// Entry counts of a block type.
void KvParamCounts(const KvParamRecordDesc& desc, uint8_t bBlock, uint16_t* psTag1, uint16_t* psTag2);

// Writes the TAG1 then the TAG2 entries of a block type in table order. An
// entry that cannot be written shows its message and the others are still
// written, but the result is then -1; -2 for a null file or block; else 1.
int KvParamWriteTags(QFile* pFile, const KvParamRecordDesc& desc, uint8_t bBlock, const void* pBlock,
                     const KvFileMessages& msg);

// The record header of a block type: its entry counts under the record's
// kind. The result of KvWriteFileHeader.
int KvParamWriteHeader(QFile* pFile, const KvParamRecordDesc& desc, uint8_t bBlock, const KvFileMessages& msg);

// Reads a record header of the record's kind. The result of KvReadFileHeader.
int KvParamReadHeader(QFile* pFile, const KvParamRecordDesc& desc, uint16_t* psTag1Count, uint16_t* psTag2Count,
                      bool* pboSwap, const KvFileMessages& msg);

// A whole record of one block: the header, then the entries. -2 for a null
// file or block or a block type the record does not know; -1 when the
// header cannot be written or an entry fails; else 1.
int KvParamSave(QFile* pFile, const KvParamRecordDesc& desc, uint8_t bBlock, const void* pBlock,
                const KvFileMessages& msg);

// Reads a whole record into the caller's block: -2 as for KvParamSave; -1
// when the header cannot be read; else the result of KvParamReadTags.
int KvParamLoad(QFile* pFile, const KvParamRecordDesc& desc, uint8_t bBlock, void* pBlock,
                const KvFileMessages& msg);

// Reads the entry tables that follow a header and copies the block of the
// requested type over the caller's block: 1; -1 when the stored version is
// lower than the caller's first byte (the values are copied all the same);
// -1 after a message when a table cannot be read whole (the caller's block
// is untouched).
int KvParamReadTags(QFile* pFile, const KvParamRecordDesc& desc, uint16_t sTag1Count, uint16_t sTag2Count,
                    bool boSwap, uint8_t bBlock, void* pBlock, const KvFileMessages& msg);

#endif
