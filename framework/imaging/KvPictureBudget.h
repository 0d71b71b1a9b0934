#ifndef KV_PICTURE_BUDGET_H
#define KV_PICTURE_BUDGET_H

// What the picture check holds while it judges a file: the file's bytes,
// read with read() (never mapped: a card pulled out or a file shortened by
// its writer must be an error to tell, not a signal that ends the station),
// and the memory its decoders take, counted in one budget that every check
// running at once shares.

#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QString>

class QImageReader;

namespace kvimaging {

// A picture file read front to back with read(), never past the size it
// had when it was opened: a read that fails, or ends before that size (the
// file shortened or its device gone meanwhile), fails the file.
class PictureFile
{
public:
    PictureFile() = default;
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Opens the file and takes its size (then calls the test hook).
    bool Open(const QString& strPath);
    qint64 Size() const { return m_llSize; }
    qint64 At() const { return m_llAt; }
    // Up to n bytes from where the last read ended: 0 at the size taken at
    // opening, -1 when the read fails or comes short (Failed() is set).
    qint64 Read(char* p, qint64 n);
    // Every byte up to the size into *pBytes.
    bool ReadAll(QByteArray* pBytes);
    // Back to the file's first byte.
    bool Rewind();
    bool Failed() const { return m_boFailed; }
    // The file itself, for a reader of its header.
    QFile& File() { return m_file; }

private:
    QFile m_file;
    qint64 m_llSize = 0;
    qint64 m_llAt = 0;
    bool m_boFailed = false;
};

// A picture file as a device for an image reader, read with read() and
// never past the size it had when it was opened: a read that fails or ends
// short of that size fails (Failed()), as PictureFile's reads do.
class PictureFileDevice : public QIODevice
{
public:
    // Opens itself over the file, which stays the caller's.
    explicit PictureFileDevice(PictureFile* pFile);
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool Failed() const { return m_boFailed; }

protected:
    qint64 readData(char* pData, qint64 llMax) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    PictureFile* m_pFile;
    bool m_boFailed = false;
};

// What a picture of `size` in `format` takes, or 0 where either is not valid.
quint64 PictureBytes(const QSize& size, QImage::Format format);

// The image reader's picture read whole into *pImage, held at the size and
// in the format the reader tells before it reads, so that the picture is
// bounded by the caller's own check of its size (the budget below), not by
// the reader's default allocation limit. False when it cannot be read.
bool ReadPictureWhole(QImageReader& reader, QImage* pImage);

// One bound for the memory of every check and print read at once
// (kPictureCheckBytes). A read holds what it needs before it takes it; one
// that would pass the bound waits until the others have given back enough
// (in the order they asked), so a read that needs the whole bound is made
// alone. A larger read (a progressive JPEG of up to about 200 MP holds its
// coefficients whole) is served alone too, on a machine with the memory
// for it: it waits until nothing else is held, and every read that asks
// after it waits until it is done. The most one read may hold is
// PictureBudgetMost(); a hold that asks for more is cut to it (its reader
// refuses such a picture as too large before it holds anything).
//
// A large read holds at most kPictureLargeReadBytes, and only where the
// machine's memory is at least kLargeReadMachineShare times what it holds.
constexpr qint64 kPictureLargeReadBytes = qint64(896) << 20;
constexpr qint64 kLargeReadMachineShare = 4;

// The most one read may hold on this machine: between kPictureCheckBytes
// (every machine) and kPictureLargeReadBytes.
qint64 PictureBudgetMost();
// For tests and benchmarks: the machine's memory as the budget takes it
// (0: the machine's own).
void SetPictureBudgetMachineBytes(qint64 llBytes);

class PictureBudgetHold
{
public:
    explicit PictureBudgetHold(qint64 llBytes);
    ~PictureBudgetHold();
    PictureBudgetHold(const PictureBudgetHold&) = delete;
    PictureBudgetHold& operator=(const PictureBudgetHold&) = delete;
    qint64 Bytes() const { return m_llBytes; }

private:
    qint64 m_llBytes;
};

// The budget as the tests and benchmarks see it: what is held now, and the
// most held at once since the last reset.
qint64 PictureBudgetHeld();
qint64 PictureBudgetPeak();
void ResetPictureBudgetPeak();

// For tests: called by every check with the file's path after its size is
// taken and before its first byte is read (null: none).
using PictureReadHook = void (*)(const QString& strPath);
void SetPictureReadHook(PictureReadHook hook);

} // namespace kvimaging

#endif
