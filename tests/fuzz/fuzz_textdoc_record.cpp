// The text document's record: loaded, rendered (plain, shaped and vertical
// text), saved and loaded again.

#include "FuzzSupport.h"

#include "CKVTextDoc5.h"
#include "KVTool5.h"

#include <QFile>
#include <QImage>

namespace {

// The tool object is local, yet what it creates outlives it: the caller owns the result and hands
// it to Release. The cast is unchecked, so callers test for null first.
CKVTextDoc5* NewDoc()
{
    CKVTool5 tool;
    return static_cast<CKVTextDoc5*>(
        tool.CreateRZ7Class(tessel::fuzz::ProgramFolder() + QStringLiteral("/CKvTextDoc5")));
}

void Release(CKVTextDoc5*& p)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = tessel::fuzz::WriteInput(data, size);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    CKVTextDoc5* p = NewDoc();
    if (!p)
        return 0;
    if (p->load(&file) == 1) {
        p->getImage();
        QFile again(tessel::fuzz::WorkPath(QStringLiteral("again")));
        // ReadWrite, because save writes and the second load reads through this same handle.
        if (again.open(QIODevice::ReadWrite | QIODevice::Truncate) && p->save(&again) == 1) {
            // Saving leaves the position at the end of the written bytes; without the rewind the
            // second load would start there.
            again.seek(0);
            CKVTextDoc5* q = NewDoc();
            if (q)
                q->load(&again);
            Release(q);
        }
    }
    Release(p);
    return 0;
}

int FuzzMakeSeeds(const QString& strFolder)
{
    struct Seed { const char* pText; int iPointSize; int iArt; uint8_t bVertical; int iShadow; int iSpacing; double dAngle; };
    // The space after \x97 ends that hex escape; "ab" directly behind it would be read as further
    // hex digits.
    const Seed seeds[] = {
        {"Tessel", 12, 0, 0, 0, 0, 0.0},
        {"Two\nlines", 10, 7, 0, 3, 2, 15.0},
        {"\xe6\x96\x87\xe5\xad\x97 ab", 9, 17, 1, 5, 1, 0.0},
    };
    bool ok = true;
    int i = 0;
    for (const Seed& s : seeds) {
        CKVTextDoc5* p = NewDoc();
        if (!p)
            return 1;
        KV_TextDoc t;
        // Each field assigned below has its flag here; add both together.
        t.lFlags = KV_TEXTDOC_TEXT | KV_TEXTDOC_POINTSIZE | KV_TEXTDOC_ARTTYPE | KV_TEXTDOC_VERTICAL |
                   KV_TEXTDOC_SHADOWDIRECTION | KV_TEXTDOC_LETTERSPACING | KV_TEXTDOC_ANGLE | KV_TEXTDOC_UNDERLINE |
                   KV_TEXTDOC_LINESPACING;
        t.strText = QString::fromUtf8(s.pText);
        t.iPointSize = s.iPointSize;
        t.iArtType = s.iArt;
        t.bVertical = s.bVertical;
        t.iShadowDirection = s.iShadow;
        t.iLetterSpacing = s.iSpacing;
        t.iLineSpacing = s.iSpacing;
        t.dAngle = s.dAngle;
        // i is still the index of this seed, so only the second one is underlined.
        t.bUnderline = uint8_t(i & 1);
        p->setProperty(&t);
        QFile file(tessel::fuzz::WorkPath(QStringLiteral("seed")));
        ok &= file.open(QIODevice::ReadWrite | QIODevice::Truncate) && p->save(&file) == 1;
        // Closing flushes the buffered bytes before ReadFile opens the same name.
        file.close();
        Release(p);
        ok &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("text%1.bin").arg(i++),
                                      tessel::fuzz::ReadFile(file.fileName()));
    }
    // A failed write doesn't stop the loop; it only turns the result into 1.
    return ok ? 0 : 1;
}
