#include "KvPrintRecords5.h"

#include <QtEndian>

#include <cstring>

void kvSetText(char16_t* pField, int iUnits, const QString& strText)
{
    if (!pField || iUnits <= 0)
        return;
    std::memset(pField, 0, sizeof(char16_t) * size_t(iUnits));
    const int n = qMin(iUnits, int(strText.size()));
    const QChar* p = strText.constData();
    for (int i = 0; i < n; ++i)
        pField[i] = char16_t(p[i].unicode());
}

QString kvText(const char16_t* pField, int iUnits)
{
    if (!pField || iUnits <= 0)
        return QString();
    int n = 0;
    while (n < iUnits && pField[n] != 0)
        ++n;
    return QString(reinterpret_cast<const QChar*>(pField), n);
}

void kvWriteText(QDataStream& out, const char16_t* pField, int iUnits)
{
    char buf[512];
    int done = 0;
    while (done < iUnits) {
        const int n = qMin(iUnits - done, int(sizeof(buf) / 2));
        for (int i = 0; i < n; ++i)
            qToLittleEndian<quint16>(quint16(pField[done + i]), buf + 2 * i);
        out.writeRawData(buf, 2 * n);
        done += n;
    }
}

void kvReadText(QDataStream& in, char16_t* pField, int iUnits)
{
    char buf[512];
    int done = 0;
    while (done < iUnits) {
        const int n = qMin(iUnits - done, int(sizeof(buf) / 2));
        const int got = in.readRawData(buf, 2 * n);
        if (got < 2 * n)
            std::memset(buf + qMax(got, 0), 0, size_t(2 * n - qMax(got, 0)));
        for (int i = 0; i < n; ++i)
            pField[done + i] = char16_t(qFromLittleEndian<quint16>(buf + 2 * i));
        done += n;
    }
}

void kvWriteWide(QDataStream& out, quint32 v)
{
    out << quint64(v);
}

quint32 kvReadWide(QDataStream& in)
{
    quint64 v = 0;
    in >> v;
    return quint32(v & 0xFFFFFFFFu);
}

namespace {

template <size_t N>
void ReadRaw(QDataStream& in, quint8 (&block)[N])
{
    const int got = in.readRawData(reinterpret_cast<char*>(block), int(N));
    if (got < int(N))
        std::memset(block + qMax(got, 0), 0, N - size_t(qMax(got, 0)));
}

template <size_t N>
void WriteRaw(QDataStream& out, const quint8 (&block)[N])
{
    out.writeRawData(reinterpret_cast<const char*>(block), int(N));
}

template <size_t N>
void WriteText(QDataStream& out, const char16_t (&field)[N])
{
    kvWriteText(out, field, int(N));
}

template <size_t N>
void ReadText(QDataStream& in, char16_t (&field)[N])
{
    kvReadText(in, field, int(N));
}

} // namespace

QDataStream& operator<<(QDataStream& out, const KELV_PRINTER_INFO5& r)
{
    kvWriteWide(out, r.dwVidPid);
    kvWriteWide(out, r.dwLinked);
    WriteRaw(out, r.byReserveA);
    WriteText(out, r.szFwVersion);
    WriteText(out, r.szSerial);
    WriteText(out, r.szPrinterName);
    WriteText(out, r.szSymbolicLink);
    return out;
}

QDataStream& operator>>(QDataStream& in, KELV_PRINTER_INFO5& r)
{
    r.dwVidPid = kvReadWide(in);
    r.dwLinked = kvReadWide(in);
    ReadRaw(in, r.byReserveA);
    ReadText(in, r.szFwVersion);
    ReadText(in, r.szSerial);
    ReadText(in, r.szPrinterName);
    ReadText(in, r.szSymbolicLink);
    return in;
}

QDataStream& operator<<(QDataStream& out, const KELV_JOB_PROPERTY5& r)
{
    kvWriteWide(out, r.dwSize);
    kvWriteWide(out, r.dwPaperType);
    kvWriteWide(out, r.dwCustomIndex);
    kvWriteWide(out, r.dwReserved1);
    kvWriteWide(out, r.dwVidPid);
    kvWriteWide(out, r.dwWindowID);
    kvWriteWide(out, r.dwSplEventId);
    kvWriteWide(out, r.dwFlags);
    out << r.shOrientation << r.shCopies << r.shSharpen << r.shReserved1;
    out << r.wColorTableMode << r.wRibbonVendor << r.wReserved3 << r.wFwJobId;
    out << r.byPrintMode << r.byDataType << r.byApplyMatte << r.byReserved3 << r.byReserved4 << r.byReserved5
        << r.byPrintedOut << r.byUseRMJ;
    WriteRaw(out, r.byReservedA);
    WriteText(out, r.szWorkDir);
    WriteText(out, r.szTableDir);
    WriteText(out, r.szQueueDir);
    WriteText(out, r.szJobName);
    WriteText(out, r.szJobName2);
    WriteText(out, r.szPrinterName);
    WriteText(out, r.szSymbolicLink);
    WriteRaw(out, r.byReservedB);
    return out;
}

QDataStream& operator>>(QDataStream& in, KELV_JOB_PROPERTY5& r)
{
    r.dwSize = kvReadWide(in);
    r.dwPaperType = kvReadWide(in);
    r.dwCustomIndex = kvReadWide(in);
    r.dwReserved1 = kvReadWide(in);
    r.dwVidPid = kvReadWide(in);
    r.dwWindowID = kvReadWide(in);
    r.dwSplEventId = kvReadWide(in);
    r.dwFlags = kvReadWide(in);
    in >> r.shOrientation >> r.shCopies >> r.shSharpen >> r.shReserved1;
    in >> r.wColorTableMode >> r.wRibbonVendor >> r.wReserved3 >> r.wFwJobId;
    in >> r.byPrintMode >> r.byDataType >> r.byApplyMatte >> r.byReserved3 >> r.byReserved4 >> r.byReserved5
        >> r.byPrintedOut >> r.byUseRMJ;
    ReadRaw(in, r.byReservedA);
    ReadText(in, r.szWorkDir);
    ReadText(in, r.szTableDir);
    ReadText(in, r.szQueueDir);
    ReadText(in, r.szJobName);
    ReadText(in, r.szJobName2);
    ReadText(in, r.szPrinterName);
    ReadText(in, r.szSymbolicLink);
    ReadRaw(in, r.byReservedB);
    return in;
}

QDataStream& operator<<(QDataStream& out, const SHookInfo5& r)
{
    kvWriteWide(out, r.ulRibbonType);
    kvWriteWide(out, r.ulRibbonCount);
    kvWriteWide(out, r.ulPrinterStatus);
    kvWriteWide(out, r.ulRibbonVendor);
    return out;
}

QDataStream& operator>>(QDataStream& in, SHookInfo5& r)
{
    r.ulRibbonType = kvReadWide(in);
    r.ulRibbonCount = kvReadWide(in);
    r.ulPrinterStatus = kvReadWide(in);
    r.ulRibbonVendor = kvReadWide(in);
    return in;
}

QDataStream& operator<<(QDataStream& out, const SHookInfo5_Bfr3& r)
{
    kvWriteWide(out, r.ulRibbonType);
    kvWriteWide(out, r.ulRibbonCount);
    kvWriteWide(out, r.ulPrinterStatus);
    return out;
}
