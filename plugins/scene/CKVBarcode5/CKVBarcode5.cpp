// The barcode document: Code 128 through libzint, and its own record.

#include "CKVBarcode5.h"

#include "KvFileFormat.h"
#include "MessageSink.h"

#include <QFile>
#include <QPainter>

#include <zint.h>

namespace {

// Render adds these at both ends because Code 128 asks for a quiet zone of ten modules.
const int s_iQuietModules = 10;

KvFileMessages Messages()
{
    return KvFileMessages::ForPrefix(QStringLiteral("CKVBarcode5"));
}

// The module pattern of a text in Code 128: one entry per module, true for a
// bar. Empty when the text cannot be encoded.
QVector<bool> EncodeCode128(const QString& strText)
{
    QVector<bool> modules;
    const QByteArray utf8 = strText.toUtf8();
    if (utf8.isEmpty())
        return modules;
    // The symbol belongs to this function: from here on each path must reach ZBarcode_Delete.
    zint_symbol* pSymbol = ZBarcode_Create();
    if (!pSymbol)
        return modules;
    pSymbol->symbology = BARCODE_CODE128;
    pSymbol->input_mode = UNICODE_MODE;
    pSymbol->show_hrt = 0;
    pSymbol->scale = 0.5f; // one pixel per module
    pSymbol->height = 1.0f;
    const int iRet = ZBarcode_Encode_and_Buffer(pSymbol, reinterpret_cast<const unsigned char*>(utf8.constData()),
                                                int(utf8.size()), 0);
    // Results below ZINT_ERROR are success or a warning, and a warning still comes with a usable
    // bitmap.
    if (iRet < ZINT_ERROR && pSymbol->bitmap && pSymbol->bitmap_width > 0 && pSymbol->bitmap_height > 0) {
        modules.resize(pSymbol->bitmap_width);
        // The bars run straight down, so the top row is enough. A pixel is three bytes, so x * 3
        // is the first colour byte of pixel x.
        for (int x = 0; x < pSymbol->bitmap_width; ++x)
            modules[x] = pSymbol->bitmap[x * 3] < 128;
    }
    ZBarcode_Delete(pSymbol);
    return modules;
}

} // namespace

CKVBarcode5::CKVBarcode5(void* hDll) : QObject(nullptr), CKvDllBase5(hDll), m_iModuleWidth(2), m_iBarHeight(80) {}

CKVBarcode5::~CKVBarcode5() {}

// The image is built aside and stored last, so a failure (-2 not encodable, -3 image not created)
// leaves the former one in place. Empty text is a success that clears the image.
int CKVBarcode5::Render()
{
    if (m_strText.isEmpty()) {
        m_clImage = QImage();
        return 1;
    }
    const QVector<bool> modules = EncodeCode128(m_strText);
    if (modules.isEmpty())
        return -2;
    // The text A takes 46 modules (start, letter and check at 11 each, stop at 13); at width 2
    // that gives (46 + 20) * 2 = 132 pixels.
    const int iWidth = (int(modules.size()) + 2 * s_iQuietModules) * m_iModuleWidth;
    QImage image(iWidth, m_iBarHeight, QImage::Format_RGB32);
    if (image.isNull())
        return -3;
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < modules.size(); ++i)
        if (modules[i])
            painter.fillRect((s_iQuietModules + i) * m_iModuleWidth, 0, m_iModuleWidth, m_iBarHeight, Qt::black);
    painter.end();
    m_clImage = image;
    return 1;
}

int CKVBarcode5::SetBarcodeText(QString strText)
{
    if (strText == m_strText)
        return 0;
    const QString strOld = m_strText;
    m_strText = strText;
    // Render works from the members, so the new text is stored first and taken back on failure,
    // without a signal.
    const int iRet = Render();
    if (iRet != 1) {
        m_strText = strOld;
        Render();
        return iRet;
    }
    emit BarcodeContentChange();
    return 1;
}

QImage CKVBarcode5::GetImage()
{
    return m_clImage;
}

QString CKVBarcode5::GetBarcodeText()
{
    return m_strText;
}

int CKVBarcode5::SetModuleWidth(int iModuleWidth)
{
    if (iModuleWidth < 1 || iModuleWidth > 20)
        return -2;
    if (iModuleWidth == m_iModuleWidth)
        return 1;
    m_iModuleWidth = iModuleWidth;
    Render();
    emit BarcodeContentChange();
    return 1;
}

int CKVBarcode5::SetBarHeight(int iBarHeight)
{
    if (iBarHeight < 8 || iBarHeight > 2000)
        return -2;
    if (iBarHeight == m_iBarHeight)
        return 1;
    m_iBarHeight = iBarHeight;
    Render();
    emit BarcodeContentChange();
    return 1;
}

// Record: TAG1 0 text length (6), 1 text position (1), 2 module width (6),
// 3 bar height (6); no TAG2 entries.
int CKVBarcode5::Save(QFile* pFile)
{
    if (!pFile)
        return -2;
    CKvFileRecordWriter w(pFile, KV_FILE_ID_BARCODE, Messages());
    const QByteArray text = m_strText.toUtf8();
    w.AddUInt32(0, uint32_t(text.size()));
    // Entry 1 is left out for an empty text. Load checks the length in entry 0 before it asks for
    // the text, so both must stay in step.
    if (!text.isEmpty())
        w.AddPosition(1, KV_TAG_TEXT, w.AddBlock(text, QStringLiteral("CKVBarcode5: Write Text error!")));
    w.AddUInt32(2, uint32_t(m_iModuleWidth));
    w.AddUInt32(3, uint32_t(m_iBarHeight));
    return w.Finish();
}

int CKVBarcode5::Load(QFile* pFile)
{
    if (!pFile)
        return -2;
    CKvFileRecordReader r(pFile, KV_FILE_ID_BARCODE, Messages());
    const int iRet = r.ReadRecord();
    if (iRet != 1)
        return iRet;
    QString strText;
    if (r.Tag1Value(0) != 0 && !r.ReadText(0, 1, &strText)) {
        tessel::ShowError(QStringLiteral("CKVBarcode5: Can't Read Text!"));
        return -1;
    }
    const int iModule = r.Tag1Value(2, 2);
    const int iHeight = r.Tag1Value(3, 80);
    // A size outside the setters' ranges falls back to the constructor's default instead of
    // failing the load: a stored module width of 25 becomes 2.
    m_iModuleWidth = (iModule >= 1 && iModule <= 20) ? iModule : 2;
    m_iBarHeight = (iHeight >= 8 && iHeight <= 2000) ? iHeight : 80;
    m_strText = strText;
    if (Render() != 1) {
        // With the text emptied, Render takes its early way out and clears the image, so no
        // picture of the former text remains.
        m_strText.clear();
        Render();
        return -1;
    }
    emit BarcodeContentChange();
    return 1;
}

KV_DECLARE_PLUGIN(CKVBarcode5)
