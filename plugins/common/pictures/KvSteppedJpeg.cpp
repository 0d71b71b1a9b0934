#include "KvSteppedJpeg.h"

#include "KvJpegErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtMath>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

namespace kvpictures {

namespace {

constexpr int kReadBuffer = 64 * 1024;
// Rows decoded between two looks at the clock.
constexpr int kRowsPerPiece = 4;

// The file read in pieces as the decoder asks for them; past its end the
// decoder sees an end-of-image marker, so a cut-off file decodes as far as it
// goes.
struct FileSource
{
    jpeg_source_mgr mgr;
    QFile* pFile;
    JOCTET buffer[kReadBuffer];
};

extern "C" void SteppedInitSource(j_decompress_ptr) {}

extern "C" boolean SteppedFillInput(j_decompress_ptr pInfo)
{
    FileSource* pSource = reinterpret_cast<FileSource*>(pInfo->src);
    const qint64 n = pSource->pFile->read(reinterpret_cast<char*>(pSource->buffer), kReadBuffer);
    pSource->mgr.next_input_byte = pSource->buffer;
    if (n <= 0) {
        pSource->buffer[0] = JOCTET(0xFF);
        pSource->buffer[1] = JOCTET(JPEG_EOI);
        pSource->mgr.bytes_in_buffer = 2;
    } else {
        pSource->mgr.bytes_in_buffer = size_t(n);
    }
    return TRUE;
}

extern "C" void SteppedSkipInput(j_decompress_ptr pInfo, long lBytes)
{
    FileSource* pSource = reinterpret_cast<FileSource*>(pInfo->src);
    if (lBytes <= 0)
        return;
    while (lBytes > long(pSource->mgr.bytes_in_buffer)) {
        lBytes -= long(pSource->mgr.bytes_in_buffer);
        SteppedFillInput(pInfo);
    }
    pSource->mgr.next_input_byte += lBytes;
    pSource->mgr.bytes_in_buffer -= size_t(lBytes);
}

extern "C" void SteppedTermSource(j_decompress_ptr) {}

} // namespace

struct SteppedJpegRead::Decoder
{
    enum class Phase { Open, Input, Rows, End };

    jpeg_decompress_struct info;
    kvimaging::JpegErrors errors;
    FileSource source;
    QFile file;
    bool boCreated = false;
    Phase phase = Phase::Open;
};

SteppedJpegRead::SteppedJpegRead(const QString& strPath, const QSize& box)
    : m_strPath(strPath), m_box(box), m_state(State::Working), m_llFileSize(-1)
{
}

SteppedJpegRead::~SteppedJpegRead()
{
    Close();
}

bool SteppedJpegRead::FileUnchanged() const
{
    const QFileInfo fi(m_strPath);
    return fi.exists() && fi.size() == m_llFileSize && fi.lastModified() == m_modified;
}

void SteppedJpegRead::Close()
{
    if (!m_pDecoder)
        return;
    if (m_pDecoder->boCreated)
        jpeg_destroy_decompress(&m_pDecoder->info);
    m_pDecoder.reset();
}

// Opens the file and notes its state; whether it begins as a JPEG does.
bool SteppedJpegRead::Open()
{
    Decoder* p = m_pDecoder.get();
    p->file.setFileName(m_strPath);
    if (!p->file.open(QIODevice::ReadOnly)) {
        m_state = State::Failed;
        return false;
    }
    {
        const QFileInfo fi(p->file);
        m_llFileSize = fi.size();
        m_modified = fi.lastModified();
    }
    char magic[3] = {0, 0, 0};
    if (p->file.peek(magic, 3) != 3 || uchar(magic[0]) != 0xFF || uchar(magic[1]) != 0xD8 || uchar(magic[2]) != 0xFF) {
        m_state = State::NotStepped;
        return false;
    }
    return true;
}

SteppedJpegRead::State SteppedJpegRead::Step(const QDeadlineTimer& deadline)
{
    if (m_state != State::Working)
        return m_state;
    if (!m_pDecoder) {
        m_pDecoder = std::make_unique<Decoder>();
        if (!Open()) {
            Close();
            return m_state;
        }
    }
    Run run = Run::Failed;
    if (!Guarded(&run, deadline))
        run = Run::Failed;
    switch (run) {
    case Run::More:
        break;
    case Run::End:
        Close();
        Finish();
        break;
    case Run::NotStepped:
    case Run::Failed:
        Close();
        m_image = QImage();
        m_state = run == Run::NotStepped ? State::NotStepped : State::Failed;
        break;
    }
    return m_state;
}

// A fault in the data comes back here (false) from the decoder's calls in
// Decode, whose frame holds no object with a destructor at those calls.
bool SteppedJpegRead::Guarded(Run* pRun, const QDeadlineTimer& deadline)
{
    if (setjmp(m_pDecoder->errors.jump))
        return false;
    *pRun = Decode(deadline);
    return true;
}

SteppedJpegRead::Run SteppedJpegRead::Decode(const QDeadlineTimer& deadline)
{
    Decoder* p = m_pDecoder.get();
    jpeg_decompress_struct* pInfo = &p->info;
    if (p->phase == Decoder::Phase::Open) {
        // Damaged data is decoded as far as it goes, as Qt's reader does.
        pInfo->err = kvimaging::UseJpegErrors(&p->errors);
        jpeg_create_decompress(pInfo);
        p->boCreated = true;
        p->source.pFile = &p->file;
        p->source.mgr.init_source = SteppedInitSource;
        p->source.mgr.fill_input_buffer = SteppedFillInput;
        p->source.mgr.skip_input_data = SteppedSkipInput;
        p->source.mgr.resync_to_restart = jpeg_resync_to_restart;
        p->source.mgr.term_source = SteppedTermSource;
        p->source.mgr.bytes_in_buffer = 0;
        p->source.mgr.next_input_byte = nullptr;
        pInfo->src = &p->source.mgr;
        jpeg_read_header(pInfo, TRUE);

        // Colour and grey pictures only; CMYK and the like are read whole.
        const bool boGrey = pInfo->num_components == 1 && pInfo->jpeg_color_space == JCS_GRAYSCALE;
        const bool boColour = pInfo->num_components == 3 &&
                              (pInfo->jpeg_color_space == JCS_YCbCr || pInfo->jpeg_color_space == JCS_RGB);
        if (!boGrey && !boColour)
            return Run::NotStepped;
        const int W = int(pInfo->image_width);
        const int H = int(pInfo->image_height);
        m_full = QSize(W, H);
        // The reduced size the reader is asked for (the fit into the box)
        // and the eighths the decoder reduces to on the way, at or above it.
        m_target = QSize();
        if (W > 0 && H > 0 && m_box.isValid()) {
            const QSize fit = m_full.scaled(m_box, Qt::KeepAspectRatio);
            if (fit.width() >= 1 && fit.height() >= 1 && fit.width() < W && fit.height() < H)
                m_target = fit;
        }
        if (m_target.isValid()) {
            const double f = qMin(double(W) / m_target.width(), double(H) / m_target.height());
            pInfo->scale_num = JDIMENSION(qBound(1, qCeil(8 / f), 8));
            pInfo->scale_denom = 8;
        }
        if (boColour)
            pInfo->out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
        jpeg_calc_output_dimensions(pInfo);
        const int w = int(pInfo->output_width);
        const int h = int(pInfo->output_height);
        const qint64 llBytes = qint64(w) * h * (boGrey ? 1 : 4);
        // What the reader would refuse to allocate is left to the reader.
        if (w < 1 || h < 1 ||
            (QImageReader::allocationLimit() > 0 && llBytes > qint64(QImageReader::allocationLimit()) * 1024 * 1024))
            return Run::NotStepped;
        // Within the one memory bound for pictures, checked before the
        // decoder takes its buffers (a progressive file's coefficients are
        // held whole whatever the output's size).
        if (!kvimaging::LimitJpegDecoder(pInfo, quint64(llBytes)))
            return Run::NotStepped;
        // A progressive file is gathered whole before its rows come out.
        pInfo->buffered_image = jpeg_has_multiple_scans(pInfo) ? TRUE : FALSE;
        m_image = QImage(w, h, boGrey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        if (m_image.isNull())
            return Run::Failed;
        jpeg_start_decompress(pInfo);
        p->phase = pInfo->buffered_image ? Decoder::Phase::Input : Decoder::Phase::Rows;
        if (deadline.hasExpired())
            return Run::More;
    }

    if (p->phase == Decoder::Phase::Input) {
        while (!jpeg_input_complete(pInfo)) {
            const int r = jpeg_consume_input(pInfo);
            if (r == JPEG_REACHED_EOI || r == JPEG_SUSPENDED)
                break;
            if (deadline.hasExpired())
                return Run::More;
        }
        jpeg_start_output(pInfo, pInfo->input_scan_number);
        p->phase = Decoder::Phase::Rows;
    }

    if (p->phase == Decoder::Phase::Rows) {
        const int h = int(pInfo->output_height);
        while (int(pInfo->output_scanline) < h) {
            JSAMPROW rows[kRowsPerPiece];
            const int iFirst = int(pInfo->output_scanline);
            const int n = std::min(kRowsPerPiece, h - iFirst);
            for (int i = 0; i < n; ++i)
                rows[i] = m_image.scanLine(iFirst + i);
            int iDone = 0;
            while (iDone < n) {
                const JDIMENSION k = jpeg_read_scanlines(pInfo, rows + iDone, JDIMENSION(n - iDone));
                if (k == 0) // no rows without an error: never from this source
                    return Run::Failed;
                iDone += int(k);
            }
            if (deadline.hasExpired() && int(pInfo->output_scanline) < h)
                return Run::More;
        }
        if (pInfo->buffered_image)
            jpeg_finish_output(pInfo);
        jpeg_finish_decompress(pInfo);
        p->phase = Decoder::Phase::End;
        // The fit to the size asked for is a piece of its own.
        if (deadline.hasExpired())
            return Run::More;
    }

    return Run::End;
}

// The decoded eighths brought to the size asked for, smoothly.
void SteppedJpegRead::Finish()
{
    if (m_target.isValid() && m_image.size() != m_target)
        m_image = m_image.scaled(m_target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_state = m_image.isNull() ? State::Failed : State::Done;
}

} // namespace kvpictures
