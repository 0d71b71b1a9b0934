#ifndef FAKE_COMMON_H
#define FAKE_COMMON_H

// Recording stand-ins for the effect plug-ins: every call appends one line to
// the file named by TESSEL_FAKE_LOG. An operation named in TESSEL_FAKE_FAIL
// fails; one named in TESSEL_FAKE_SLOW runs until it is stopped.
// Records are written as header, TAG1 0 the sub-type, TAG1 1 the block size,
// TAG1 2 the position of the raw block.

#include "KvFileFormat.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace fake {

inline void Log(const QString& line)
{
    const char* pPath = std::getenv("TESSEL_FAKE_LOG");
    if (!pPath || !*pPath)
        return;
    QFile f(QString::fromLocal8Bit(pPath));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((line + QLatin1Char('\n')).toUtf8());
}

inline bool Named(const char* pVar, const QString& op)
{
    const char* p = std::getenv(pVar);
    return p && QString::fromLocal8Bit(p).split(QLatin1Char(',')).contains(op);
}

// An image step: logs whether it works in place, copies the source into the
// destination and marks pixel (0, 0); 1, or the failure / stop result.
inline int ImageStep(const QString& op, QImage* pSrc, QImage* pDst, std::atomic<int>& stop, int iFail = -1)
{
    Log(op + (pSrc == pDst ? QStringLiteral(" in=dst") : QStringLiteral(" in=src")));
    if (Named("TESSEL_FAKE_FAIL", op))
        return iFail;
    if (Named("TESSEL_FAKE_SLOW", op)) {
        for (int i = 0; i < 20000 && !stop.load(); ++i)
            QThread::msleep(1);
        if (stop.load()) {
            Log(op + QStringLiteral(" stopped"));
            return -1;
        }
    }
    if (!pSrc || !pDst)
        return -2;
    if (pSrc != pDst)
        *pDst = pSrc->copy();
    if (!pDst->isNull())
        pDst->setPixel(0, 0, pDst->pixel(0, 0) + 1);
    return 1;
}

inline int SaveBlock(QFile* pFile, uint16_t sKind, unsigned char bType, const void* pBlock, int iBytes)
{
    CKvFileRecordWriter w(pFile, sKind, KvFileMessages::ForPrefix(QStringLiteral("Fake")));
    const int iBlock = w.AddBlock(QByteArray(static_cast<const char*>(pBlock), iBytes));
    w.AddUInt32(0, bType);
    w.AddUInt32(1, uint32_t(iBytes));
    w.AddPosition(2, KV_TAG_DATA, iBlock);
    return w.Finish();
}

inline int LoadBlock(QFile* pFile, uint16_t sKind, unsigned char bType, void* pBlock, int iBytes)
{
    CKvFileRecordReader r(pFile, sKind, KvFileMessages::ForPrefix(QStringLiteral("Fake")));
    if (r.ReadRecord() != 1)
        return -1;
    if (r.Tag1Value(0) != bType || r.Tag1Value(1) != iBytes)
        return -1;
    QByteArray data;
    if (!r.ReadBytes(r.Tag1Value(2), iBytes, &data))
        return -1;
    std::memcpy(pBlock, data.constData(), size_t(iBytes));
    return 1;
}

} // namespace fake

#endif
