/*
 * Reads picture files by plain reads against the size taken at opening, decodes them whole, and
 * limits how many decoded bytes are held at one time. PictureFile must be opened first; its Read
 * and a PictureFileDevice laid over it move the same QFile, and both turn a file that ends before
 * its size into a lasting failure. A PictureBudgetHold reserves bytes on construction, blocking
 * until they fit, and gives them back on destruction. All holds share one Budget under one mutex.
 */
#include "KvPictureBudget.h"

#include "KvPictureWhole.h"

#include <QByteArray>
#include <QImageReader>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <unistd.h>

namespace kvimaging {

namespace {

std::atomic<PictureReadHook> g_readHook{nullptr};
std::atomic<qint64> g_llMachineBytes{0};

// A size set by SetPictureBudgetMachineBytes wins over the measured one. The result is 0 where
// sysconf fails, which PictureBudgetMost turns into its lower bound.
qint64 MachineBytes()
{
    const qint64 llSet = g_llMachineBytes.load();
    if (llSet > 0)
        return llSet;
    static const qint64 llOwn = [] {
        const long lPages = sysconf(_SC_PHYS_PAGES);
        const long lPageSize = sysconf(_SC_PAGESIZE);
        return lPages > 0 && lPageSize > 0 ? qint64(lPages) * qint64(lPageSize) : qint64(0);
    }();
    return llOwn;
}

struct Budget
{
    std::mutex mutex;
    std::condition_variable room;
    qint64 llHeld = 0;
    qint64 llPeak = 0;
    // Tickets: a hold waits for its turn and for room, so a large one is
    // not passed over for ever by small ones.
    quint64 ullNextTicket = 0;
    // The ticket admitted next: while it is 3, ticket 4 waits even if its bytes would fit.
    quint64 ullServing = 0;
};

Budget& TheBudget()
{
    static Budget budget;
    return budget;
}

} // namespace

bool PictureFile::Open(const QString& strPath)
{
    m_file.setFileName(strPath);
    m_boFailed = false;
    m_llAt = 0;
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_llSize = m_file.size();
    // Loaded once, so that a hook removed meanwhile cannot become null between the test and the
    // call.
    if (const PictureReadHook hook = g_readHook.load())
        hook(strPath);
    return m_llSize > 0;
}

// Returns fewer than n bytes only at the end of the size taken by Open, and 0 once there. After a
// failure each call gives -1, and Rewind does not clear it.
qint64 PictureFile::Read(char* p, qint64 n)
{
    if (m_boFailed)
        return -1;
    const qint64 llWant = qMin(n, m_llSize - m_llAt);
    if (llWant <= 0)
        return 0;
    qint64 llGot = 0;
    while (llGot < llWant) {
        const qint64 r = m_file.read(p + llGot, llWant - llGot);
        if (r <= 0) {
            // Short of the size it had: shortened, or its device is gone.
            m_boFailed = true;
            return -1;
        }
        llGot += r;
    }
    m_llAt += llGot;
    return llGot;
}

bool PictureFile::ReadAll(QByteArray* pBytes)
{
    if (!Rewind())
        return false;
    pBytes->resize(m_llSize);
    // Read writes m_llSize bytes, so an array of another length is refused first.
    if (pBytes->size() != m_llSize)
        return false;
    if (Read(pBytes->data(), m_llSize) != m_llSize) {
        pBytes->clear();
        return false;
    }
    return true;
}

// Also needed before Read once a PictureFileDevice was used: the device moves the QFile without
// changing m_llAt.
bool PictureFile::Rewind()
{
    if (m_boFailed || !m_file.seek(0)) {
        m_boFailed = true;
        return false;
    }
    m_llAt = 0;
    return true;
}

PictureFileDevice::PictureFileDevice(PictureFile* pFile) : m_pFile(pFile)
{
    // Unbuffered, so that pos() in readData is the place the bytes are wanted from, with nothing
    // read ahead.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 PictureFileDevice::size() const { return m_pFile->Size(); }

qint64 PictureFileDevice::readData(char* pData, qint64 llMax)
{
    if (m_boFailed)
        return -1;
    const qint64 llAt = pos();
    const qint64 llWant = qMin(llMax, m_pFile->Size() - llAt);
    if (llWant <= 0)
        return 0;
    QFile& file = m_pFile->File();
    if (file.pos() != llAt && !file.seek(llAt)) {
        m_boFailed = true;
        return -1;
    }
    qint64 llGot = 0;
    while (llGot < llWant) {
        const qint64 r = file.read(pData + llGot, llWant - llGot);
        if (r <= 0) {
            // Short of the size it had: shortened, or its device is gone.
            m_boFailed = true;
            return -1;
        }
        llGot += r;
    }
    return llGot;
}

quint64 PictureBytes(const QSize& size, QImage::Format format)
{
    if (!size.isValid() || size.isEmpty() || format == QImage::Format_Invalid)
        return 0;
    const int iBits = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, so 151 / 32 = 4 words, 16
    // bytes. Widened before multiplying, as int could overflow.
    const quint64 ullRow = (quint64(size.width()) * quint64(iBits) + 31) / 32 * 4;
    return ullRow * quint64(size.height());
}

bool ReadPictureWhole(QImageReader& reader, QImage* pImage)
{
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    // An image already of the right size and format lets the reader decode into it without
    // allocating. Where either is unknown, PictureBytes is 0 and the allocation is left to the
    // reader.
    if (PictureBytes(size, format) > 0 && (pImage->size() != size || pImage->format() != format)) {
        *pImage = QImage(size, format);
        if (pImage->isNull())
            return false;
    }
    if (!reader.read(pImage)) {
        *pImage = QImage();
        return false;
    }
    return true;
}

qint64 PictureBudgetMost()
{
    return qBound(kPictureCheckBytes, MachineBytes() / kLargeReadMachineShare, kPictureLargeReadBytes);
}

void SetPictureBudgetMachineBytes(qint64 llBytes) { g_llMachineBytes.store(qMax<qint64>(0, llBytes)); }

PictureBudgetHold::PictureBudgetHold(qint64 llBytes) : m_llBytes(qBound<qint64>(0, llBytes, PictureBudgetMost()))
{
    Budget& budget = TheBudget();
    std::unique_lock<std::mutex> lock(budget.mutex);
    const quint64 ullTicket = budget.ullNextTicket++;
    // A hold within the shared bound fits beside others; a larger one only
    // alone.
    const qint64 llRoom = qMax(kPictureCheckBytes, m_llBytes);
    // With a shared bound of 100 and 60 held, a hold of 40 enters and one of 50 waits; one of 150
    // has room 150 and so waits until nothing is held.
    budget.room.wait(lock, [&] {
        return budget.ullServing == ullTicket && budget.llHeld + m_llBytes <= llRoom;
    });
    ++budget.ullServing;
    budget.llHeld += m_llBytes;
    budget.llPeak = qMax(budget.llPeak, budget.llHeld);
    lock.unlock();
    // The next in turn may fit beside this one.
    budget.room.notify_all();
}

PictureBudgetHold::~PictureBudgetHold()
{
    Budget& budget = TheBudget();
    {
        std::lock_guard<std::mutex> lock(budget.mutex);
        budget.llHeld -= m_llBytes;
    }
    // Wakes all, since a single wake could reach a waiter whose ticket is not being served.
    budget.room.notify_all();
}

qint64 PictureBudgetHeld()
{
    Budget& budget = TheBudget();
    std::lock_guard<std::mutex> lock(budget.mutex);
    return budget.llHeld;
}

qint64 PictureBudgetPeak()
{
    Budget& budget = TheBudget();
    std::lock_guard<std::mutex> lock(budget.mutex);
    return budget.llPeak;
}

void ResetPictureBudgetPeak()
{
    Budget& budget = TheBudget();
    std::lock_guard<std::mutex> lock(budget.mutex);
    // Restarts from what is held now, not 0, so the peak is never below the held bytes.
    budget.llPeak = budget.llHeld;
}

void SetPictureReadHook(PictureReadHook hook)
{
    g_readHook.store(hook);
}

} // namespace kvimaging
