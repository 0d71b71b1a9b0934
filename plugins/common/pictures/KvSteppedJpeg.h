#ifndef KV_STEPPED_JPEG_H
#define KV_STEPPED_JPEG_H

// A JPEG file read a little at a time: the same picture ReadPicture gives
// for the same box (with boKeepAspect), decoded by the same library with the
// same settings as Qt's reader, but in pieces of bounded time, so that a
// picture can be read in the pauses between the frames of an animation on
// the thread that draws them. Files it does not read this way (other
// formats, CMYK) say so at the first step; their caller reads them whole.

#include <QDeadlineTimer>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace kvpictures {

class SteppedJpegRead
{
public:
    enum class State {
        Working,   // more to do
        Done,      // Image() holds the picture
        Failed,    // the file could not be read
        NotStepped // no JPEG this reader decodes; read it whole
    };

    // Nothing is opened before the first step.
    SteppedJpegRead(const QString& strPath, const QSize& box);
    ~SteppedJpegRead();
    SteppedJpegRead(const SteppedJpegRead&) = delete;
    SteppedJpegRead& operator=(const SteppedJpegRead&) = delete;

    // Works until the deadline has passed (checked between pieces of a few
    // rows); a deadline of Forever reads to the end.
    State Step(const QDeadlineTimer& deadline);

    State GetState() const { return m_state; }
    const QString& Path() const { return m_strPath; }
    const QSize& Box() const { return m_box; }
    // The file as it was when the read began (size and time of its last
    // change): true while it is still so.
    bool FileUnchanged() const;

    // Once done: the picture (fitted into the box as ReadPicture fits it)
    // and the picture's own size.
    const QImage& Image() const { return m_image; }
    const QSize& FullSize() const { return m_full; }

private:
    struct Decoder;
    enum class Run { More, End, NotStepped, Failed };
    bool Open();
    bool Guarded(Run* pRun, const QDeadlineTimer& deadline);
    Q_NEVER_INLINE Run Decode(const QDeadlineTimer& deadline);
    void Finish();
    void Close();

    QString m_strPath;
    QSize m_box;
    State m_state;
    QSize m_full;
    QSize m_target; // the size the decoded picture is brought to; invalid: none
    QImage m_image;
    qint64 m_llFileSize;
    QDateTime m_modified;
    std::unique_ptr<Decoder> m_pDecoder;
};

} // namespace kvpictures

#endif
