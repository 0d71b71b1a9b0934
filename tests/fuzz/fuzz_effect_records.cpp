// Every effect record kind: the first input byte picks the plug-in and the
// sub-type, the rest is the record, read into a block prefilled the way the
// bitmap document prefills it, then saved and read again.

#include "FuzzSupport.h"

#include "CKVBIP5.h"
#include "CKVBR5.h"
#include "CKVFaceSmooth5.h"
#include "CKVMultiEffect5.h"
#include "CKVRedEye5.h"
#include "CKVTBMap5.h"
#include "KVTool5.h"

#include <QFile>

#include <cstring>

namespace {

// Drives every effect plug-in from one table, kKinds, which both the fuzz entry and the seed
// writer index. A row tells Prefill how to start the block and Call which object, class and
// sub-type to use; PluginObject makes each object on first use. An input runs as load, save and
// second load, and each step needs the one before to return 1. PluginId also indexes the cached
// objects and kNames, so the orders must agree.
enum PluginId { BIP, Multi, TBMap, BR, FaceSmooth, RedEye, PluginCount };

// bSubType goes to Load and Save except for RedEye, whose calls take none. iBytes only bounds the
// seed pattern; it does not limit what a load writes.
struct Kind
{
    PluginId plugin;
    unsigned char bSubType;
    int iBytes;
    int iVersion; // 0 none, 1 first byte 1, 2 first 32-bit word 1000, 3 first 32-bit word 1
};

// The row number is the first byte of an input, modulo the 19 rows: byte 20 picks row 1, BIP
// sub-type 2. Inserting or moving a row changes the kind that existing inputs select, so new rows
// belong at the end.
const Kind kKinds[] = {
    {BIP, 1, 128, 1},        {BIP, 2, 128, 1},       {BIP, 3, 128, 1},
    {Multi, 0, 64, 2},       {Multi, 1, 64, 2},      {Multi, 2, 64, 2},
    {Multi, 3, 64, 2},       {Multi, 4, 64, 2},      {Multi, 5, 64, 2},
    {TBMap, 1, 128, 1},      {TBMap, 2, 128, 1},     {TBMap, 3, 128, 1},
    {TBMap, 5, 4, 0},        {TBMap, 11, 132, 1},
    {BR, 1, 128, 1},         {BR, 2, 148, 1},        {BR, 3, 20, 1},
    {FaceSmooth, 1, 128, 1}, {RedEye, 0, 68, 3},
};
const int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));

// Must follow the order of PluginId, which is the index.
const char* const kNames[PluginCount] = {"CKVBIP5", "CKVMultiEffect5", "CKVTBMap5",
                                         "CKVBR5", "CKVFaceSmooth5", "CKVRedEye5"};

// Made once and kept: the plug-ins stay loaded for the whole run anyway.
CKvDllBase5* PluginObject(PluginId e)
{
    // A failed creation leaves the slot null, so the next call tries again.
    static void* s_objects[PluginCount] = {};
    if (!s_objects[e]) {
        CKVTool5 tool;
        s_objects[e] = tool.CreateRZ7Class(tessel::fuzz::ProgramFolder() + "/" + kNames[e]);
    }
    // A void pointer has lost its type, so it is cast back to the exact class first; the compiler
    // then makes any adjustment needed to reach the base. A null slot stays null.
    switch (e) {
    case BIP: return static_cast<CKVBIP5*>(s_objects[e]);
    case Multi: return static_cast<CKVMultiEffect5*>(s_objects[e]);
    case TBMap: return static_cast<CKVTBMap5*>(s_objects[e]);
    case BR: return static_cast<CKVBR5*>(s_objects[e]);
    case FaceSmooth: return static_cast<CKVFaceSmooth5*>(s_objects[e]);
    case RedEye: return static_cast<CKVRedEye5*>(s_objects[e]);
    default: return nullptr;
    }
}

// Passes on the plug-in's own result, which the callers compare with 1, or gives -1 when there is
// no object. The downcasts hold because PluginObject chose the object by the same k.plugin.
int Call(const Kind& k, QFile* pFile, void* pBlock, bool boSave)
{
    CKvDllBase5* p = PluginObject(k.plugin);
    if (!p)
        return -1;
    switch (k.plugin) {
    case BIP: {
        auto* q = static_cast<CKVBIP5*>(p);
        return boSave ? q->Save(pFile, k.bSubType, pBlock) : q->Load(pFile, k.bSubType, pBlock);
    }
    case Multi: {
        auto* q = static_cast<CKVMultiEffect5*>(p);
        return boSave ? q->Save(pFile, k.bSubType, pBlock) : q->Load(pFile, k.bSubType, pBlock);
    }
    case TBMap: {
        auto* q = static_cast<CKVTBMap5*>(p);
        return boSave ? q->Save(pFile, k.bSubType, pBlock) : q->Load(pFile, k.bSubType, pBlock);
    }
    case BR: {
        auto* q = static_cast<CKVBR5*>(p);
        return boSave ? q->Save(pFile, k.bSubType, pBlock) : q->Load(pFile, k.bSubType, pBlock);
    }
    case FaceSmooth: {
        auto* q = static_cast<CKVFaceSmooth5*>(p);
        return boSave ? q->Save(pFile, k.bSubType, pBlock) : q->Load(pFile, k.bSubType, pBlock);
    }
    case RedEye: {
        auto* q = static_cast<CKVRedEye5*>(p);
        return boSave ? q->Save(pFile, pBlock) : q->Load(pFile, pBlock);
    }
    default: return -1;
    }
}

// Clears 256 bytes whatever the kind, so the caller's block must be at least that large.
void Prefill(const Kind& k, unsigned char* pBlock)
{
    std::memset(pBlock, 0, 256);
    if (k.iVersion == 1) {
        pBlock[0] = 1;
    } else if (k.iVersion == 2 || k.iVersion == 3) {
        const int32_t v = k.iVersion == 2 ? 1000 : 1;
        std::memcpy(pBlock, &v, 4);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Kind& k = kKinds[data[0] % kKindCount];
    const QString path = tessel::fuzz::WriteInput(data + 1, size - 1);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    // Room beyond the block, so that a write past its end shows.
    alignas(8) unsigned char block[256];
    Prefill(k, block);
    // Only a record the plug-in accepted is worth saving again.
    if (Call(k, &file, block, false) != 1)
        return 0;
    QFile again(tessel::fuzz::WorkPath(QStringLiteral("again")));
    if (!again.open(QIODevice::ReadWrite | QIODevice::Truncate) || Call(k, &again, block, true) != 1)
        return 0;
    again.seek(0);
    alignas(8) unsigned char back[256];
    // The second load starts from the same prefilled state as the first.
    Prefill(k, back);
    Call(k, &again, back, false);
    return 0;
}

int FuzzMakeSeeds(const QString& strFolder)
{
    bool ok = true;
    for (int i = 0; i < kKindCount; ++i) {
        const Kind& k = kKinds[i];
        alignas(8) unsigned char block[256];
        // The pattern that follows starts at byte 4 for versions 2 and 3, which keeps their first
        // word, and otherwise at byte 1. Values wrap at 256: byte 40 gets 280 - 256 = 24.
        Prefill(k, block);
        // A few values that mean something to every kind.
        for (int b = (k.iVersion >= 2 ? 4 : 1); b < k.iBytes; b += 4)
            block[b] = uint8_t(b * 7);
        if (k.plugin == RedEye) {
            const uint32_t circle[4] = {1, 40, 30, 6};
            std::memcpy(block, circle, sizeof circle);
        }
        // This block is a single float without a version, so the gamma replaces the pattern
        // entirely.
        if (k.plugin == TBMap && k.bSubType == 5) {
            const float fGamma = 1.4f;
            std::memcpy(block, &fGamma, 4);
        }
        QFile file(tessel::fuzz::WorkPath(QStringLiteral("seed")));
        // A kind that cannot be saved makes the result 1, but the remaining kinds still get their
        // seeds.
        if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate) || Call(k, &file, block, true) != 1) {
            ok = false;
            continue;
        }
        file.close();
        // The index is below the row count, so the modulo in the fuzz entry leads back to this
        // same row.
        QByteArray bytes(1, char(i));
        bytes += tessel::fuzz::ReadFile(file.fileName());
        ok &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("kind%1.bin").arg(i, 2, 10, QLatin1Char('0')), bytes);
    }
    return ok ? 0 : 1;
}
