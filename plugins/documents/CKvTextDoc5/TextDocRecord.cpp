// The text document's record (kind 5) inside a scene file.

#include "CKVTextDoc5.h"
#include "TextDocState.h"

#include "KVTool5.h"
#include "KvFileFormat.h"
#include "MessageSink.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

KvFileMessages TextDocMessages()
{
    KvFileMessages m;
    m.strHeaderWrite = QStringLiteral("TextDoc: Write KV_FILE_HEADER error!");
    m.strHeaderRead = QStringLiteral("TextDoc: Can't read KV_FILE_HEADER!");
    m.strFormat = QStringLiteral("TextDoc: File format error!");
    m.strTag1Write = QStringLiteral("TextDoc: Write KV_FILE_TAG1 error!");
    m.strTag2Write = QStringLiteral("TextDoc: Write KV_FILE_TAG2 error!");
    m.strTag1Read = QStringLiteral("TextDoc: Can't read KV_FILE_TAG1!");
    m.strTag2Read = QStringLiteral("TextDoc: Can't read KV_FILE_TAG2!");
    return m;
}

// Three 32-bit integers in the writer's order: blue, green, red.
QByteArray ColourBlock(const QColor& c)
{
    // Pure red (255, 0, 0) becomes 0, 0, 255: 12 bytes in the machine's own byte order, which
    // readColour swaps when the reader asks for it.
    const int32_t v[3] = {c.blue(), c.green(), c.red()};
    return QByteArray(reinterpret_cast<const char*>(v), sizeof v);
}

} // namespace

// Adds the data blocks first, because the position tags refer to them by the index AddBlock
// returns. Gives -2 without a file, otherwise the result of Finish.
int CKVTextDoc5::save(QFile* pFile)
{
    if (!pFile)
        return -2;
    const KV_TextDoc& p = m_pState->prop;
    // Lengths are counted in UTF-8 bytes, not characters, since load reads exactly that many
    // bytes: a text of one "é" is stored with length 2.
    const QByteArray face = p.strFaceName.toUtf8();
    const QByteArray text = p.strText.toUtf8();

    CKvFileRecordWriter w(pFile, KV_FILE_ID_TEXT_DOC, TextDocMessages());
    // Blocks in file order: face name, text colour, text, background, shadow.
    const int iFace = face.isEmpty() ? -1 : w.AddBlock(face, QStringLiteral("TextDoc: Write facename error!"));
    const int iTextColour = w.AddBlock(ColourBlock(p.clrText));
    const int iText = text.isEmpty() ? -1 : w.AddBlock(text, QStringLiteral("TextDoc: Write text error!"));
    const int iBackground = w.AddBlock(ColourBlock(p.clrBackground));
    const int iShadow = w.AddBlock(ColourBlock(p.clrShadow));

    // The flag word names every field, whatever the last setProperty call selected.
    w.AddTag1(0, KV_TAG_ULONG, int32_t(KV_TEXTDOC_ALL));
    // The length tags 1 and 10 are added ahead of their position tags 2 and 11; load needs the
    // byte count by the time it meets the position.
    w.AddTag1(1, KV_TAG_ULONG, int32_t(face.size()));
    if (iFace >= 0)
        w.AddPosition(2, KV_TAG_TEXT, iFace);
    else
        w.AddTag1(2, KV_TAG_TEXT, 0);
    w.AddTag1(3, KV_TAG_LONG, p.iPointSize);
    w.AddTag1(4, KV_TAG_LONG, p.iStyle);
    w.AddTag1(5, KV_TAG_TEXT, p.bUnderline);
    w.AddTag1(6, KV_TAG_LONG, p.iWeight);
    w.AddTag1(7, KV_TAG_LONG, p.iLetterSpacing);
    w.AddTag1(8, KV_TAG_LONG, p.iTextAlpha);
    w.AddPosition(9, KV_TAG_DATA, iTextColour);
    w.AddTag1(10, KV_TAG_ULONG, int32_t(text.size()));
    if (iText >= 0)
        w.AddPosition(11, KV_TAG_TEXT, iText);
    else
        w.AddTag1(11, KV_TAG_TEXT, 0);
    w.AddTag1(13, KV_TAG_LONG, p.iAlignment);
    w.AddPosition(14, KV_TAG_DATA, iBackground);
    w.AddTag1(15, KV_TAG_LONG, p.iBackgroundAlpha);
    w.AddTag1(16, KV_TAG_LONG, p.iShadowDirection);
    w.AddTag1(17, KV_TAG_TEXT, p.bVertical);
    w.AddTag1(18, KV_TAG_LONG, p.iArtType);
    w.AddPosition(19, KV_TAG_DATA, iShadow);
    w.AddTag1(20, KV_TAG_LONG, p.iLineSpacing);
    w.AddTag1(21, KV_TAG_LONG, p.iAlphaMax);
    // The angle is narrowed to float, so 0.1 does not come back as exactly the same double.
    w.AddTag2(12, KV_TAG_DOUBLE, float(p.dAngle));
    return w.Finish();
}

// Builds a complete record beside the document and applies it only after every check, so a failed
// load leaves the properties as they were. Gives -2 without a file, the reader's own result when
// that is not 1, -1 for a format error, 0 when nothing differs and 1 after a change.
int CKVTextDoc5::load(QFile* pFile)
{
    if (!pFile)
        return -2;
    const KvFileMessages msg = TextDocMessages();
    CKvFileRecordReader r(pFile, KV_FILE_ID_TEXT_DOC, msg);
    int iResult = r.ReadRecord();
    if (iResult != 1)
        return iResult;

    // A tag absent from the file leaves its field at the default, and applying the record then
    // resets the document's field to that default.
    KV_TextDoc rec = KvTextDocDefaults();
    uint32_t lFlags = 0;
    uint32_t lFaceBytes = 0;
    uint32_t lTextBytes = 0;
    auto formatError = [&]() {
        tessel::ShowError(msg.strFormat);
        return -1;
    };
    auto readColour = [&](int32_t lPos, QColor* pColour) {
        QByteArray data;
        if (!r.ReadBytes(lPos, 12, &data))
            return false;
        int32_t v[3];
        std::memcpy(v, data.constData(), sizeof v);
        // Each integer is swapped on its own; swapping the 12 bytes as a whole would also reverse
        // the order of the colours.
        if (r.EndianConvert()) {
            CKVTool5 tool;
            for (int32_t& x : v)
                tool.ByteSwap(reinterpret_cast<unsigned char*>(&x), 4);
        }
        *pColour = QColor(std::clamp(int(v[2]), 0, 255), std::clamp(int(v[1]), 0, 255),
                          std::clamp(int(v[0]), 0, 255));
        return true;
    };
    for (const KV_FILE_TAG1& t : r.Tag1Entries()) {
        // The same member carries either the value itself or a file position, depending on the
        // tag.
        const int32_t v = t.lOffset;
        switch (t.sTagID) {
        // The presence of this tag selects all fields; its value is not used. Without it lFlags
        // stays 0, nothing is applied and load returns 0.
        case 0: lFlags = KV_TEXTDOC_ALL; break;
        case 1: lFaceBytes = uint32_t(v); break;
        case 10: lTextBytes = uint32_t(v); break;
        case 2:
        case 11: {
            const uint32_t n = t.sTagID == 2 ? lFaceBytes : lTextBytes;
            // A zero length, or a position met before its length, keeps the default: "Serif" for
            // the face, an empty string for the text.
            if (n == 0)
                break;
            QByteArray data;
            if (!r.ReadBytes(v, n, &data))
                return formatError();
            (t.sTagID == 2 ? rec.strFaceName : rec.strText) = QString::fromUtf8(data);
            break;
        }
        case 9:
            if (!readColour(v, &rec.clrText))
                return formatError();
            break;
        case 14:
            if (!readColour(v, &rec.clrBackground))
                return formatError();
            break;
        case 19:
            if (!readColour(v, &rec.clrShadow))
                return formatError();
            break;
        case 3: rec.iPointSize = v; break;
        case 4: rec.iStyle = v; break;
        // Reduced to 0 or 1, so that a stored 2 does not count as a change against a 1 in the
        // document.
        case 5: rec.bUnderline = v != 0 ? 1 : 0; break;
        case 6: rec.iWeight = v; break;
        case 7: rec.iLetterSpacing = v; break;
        case 8: rec.iTextAlpha = v; break;
        case 13: rec.iAlignment = v; break;
        case 15: rec.iBackgroundAlpha = v; break;
        case 16: rec.iShadowDirection = v; break;
        case 17: rec.bVertical = v != 0 ? 1 : 0; break;
        case 18: rec.iArtType = v; break;
        case 20: rec.iLineSpacing = v; break;
        case 21: rec.iAlphaMax = v; break;
        // Unknown tags are skipped rather than refused.
        default: break;
        }
    }
    for (const KV_FILE_TAG2& t : r.Tag2Entries()) {
        if (t.sTagID == 12)
            rec.dAngle = double(t.fData);
    }
    if (!KvTextDocWithinLimits(rec))
        return formatError();
    // Loading a record equal to the current properties keeps the cached image and emits no signal.
    if (!KvTextDocApply(&m_pState->prop, rec, lFlags))
        return 0;
    m_pState->boChanged = true;
    emit textdocchanged();
    return 1;
}
