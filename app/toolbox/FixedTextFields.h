#ifndef FIXED_TEXT_FIELDS_H
#define FIXED_TEXT_FIELDS_H

// Fixed UTF-16 text fields of the print records (printer names, serials,
// job names): the text is cut to leave room for a terminating zero, the
// rest of the field is zero.

#include <QString>

#include <cstddef>
#include <cstring>

template <size_t N>
void WriteField(char16_t (&field)[N], const QString& strText)
{
    std::memset(field, 0, sizeof(field));
    const int iLen = qMin<int>(strText.size(), int(N) - 1);
    std::memcpy(field, strText.utf16(), size_t(iLen) * sizeof(char16_t));
}

#endif
