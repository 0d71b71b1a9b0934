// GetApplicationVersion: the FileVersion text of the first translation of a
// file's version block.
//
//   no file, or no block                      false, length unchanged
//   no translation, or none counted           false, length unchanged
//   the first translation's text is empty     false, length := 0
//   a text of n characters, capacity <= n     false, length := n
//   a text that fits with its zero            true, text and zero copied

#include "VerProbe.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>

namespace {

// The marker is assembled at run time so that this library's own file does
// not carry it and is never mistaken for a program with a version.
QByteArray Marker()
{
    QByteArray m("KELV");
    m += '-';
    m += "VERINFO";
    m += '\0';
    return m;
}

quint16 U16(const uchar* p) { return static_cast<quint16>(p[0] | (p[1] << 8)); }

// Finds the version text of the first translation. False when the file has
// no block or no translation; an empty text is a success with n = 0.
bool FirstFileVersion(const QString& strFile, QString* pstrText)
{
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 iSize = file.size();
    if (iSize <= 0)
        return false;
    const uchar* pData = file.map(0, iSize);
    QByteArray bytes;
    if (!pData) {
        bytes = file.readAll();
        pData = reinterpret_cast<const uchar*>(bytes.constData());
    }
    const qint64 iLen = pData ? iSize : 0;
    const QByteArray marker = Marker();
    const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(pData), iLen);
    const qint64 iAt = view.indexOf(marker);
    if (iAt < 0)
        return false;
    qint64 iPos = iAt + marker.size();
    if (iPos + 2 > iLen)
        return false;
    const quint16 iCount = U16(pData + iPos);
    iPos += 2;
    if (iCount == 0 || iPos + 6 > iLen)
        return false;
    const quint16 n = U16(pData + iPos + 4);
    iPos += 6;
    if (iPos + 2 * qint64(n) > iLen)
        return false;
    QString strText;
    for (int i = 0; i < n; ++i) {
        const char16_t c = U16(pData + iPos + 2 * i);
        if (c == 0)
            break;
        strText += QChar(c);
    }
    *pstrText = strText;
    return true;
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool GetApplicationVersion(const char16_t* fileName,
                                                                             char16_t* version,
                                                                             uint32_t* length)
{
    if (!fileName || !version || !length)
        return false;
    QString strText;
    if (!FirstFileVersion(QString::fromUtf16(fileName), &strText))
        return false;
    const uint32_t n = static_cast<uint32_t>(strText.size());
    if (n == 0) {
        *length = 0;
        return false;
    }
    if (n >= *length) {
        *length = n;
        return false;
    }
    std::memcpy(version, strText.utf16(), n * sizeof(char16_t));
    version[n] = 0;
    return true;
}
