#ifndef CLRMA_TEST_IMAGES_H
#define CLRMA_TEST_IMAGES_H

// Small images and colour-table files for the colour-mapping tests.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace clrmatest {

struct Rgb
{
    uint8_t r, g, b;
};

// One row of 3-byte blue, green, red pixels, its length rounded up to 4.
inline std::vector<uint8_t> BgrRow(const std::vector<Rgb>& pixels)
{
    std::vector<uint8_t> row((pixels.size() * 3 + 3) / 4 * 4, 0);
    for (size_t i = 0; i < pixels.size(); ++i) {
        row[3 * i] = pixels[i].b;
        row[3 * i + 1] = pixels[i].g;
        row[3 * i + 2] = pixels[i].r;
    }
    return row;
}

inline uint32_t RowBytes(size_t width) { return uint32_t((width * 3 + 3) / 4 * 4); }

// A colour table whose node (r, g, b) holds (f(r, g, b)) and whose key byte
// makes the sum check pass.
template <typename F>
QByteArray MakeTable(F node)
{
    QByteArray t(107813, '\0');
    for (int b = 0; b < 33; ++b)
        for (int g = 0; g < 33; ++g)
            for (int r = 0; r < 33; ++r) {
                const int o = 3 * (1089 * b + 33 * g + r);
                uint8_t cmy[3];
                node(r, g, b, cmy);
                t[o] = char(cmy[0]);
                t[o + 1] = char(cmy[1]);
                t[o + 2] = char(cmy[2]);
            }
    // sum of all bytes == 255 - key (mod 256): with the last byte 0 the key k
    // must satisfy (s + k) % 256 == 255 - k.
    unsigned s = 0;
    for (int i = 0; i < 107811; ++i)
        s += uint8_t(t[i]);
    for (int k = 0; k < 256; ++k) {
        if (((s + k) & 0xFF) == unsigned(255 - k)) {
            t[107811] = char(k);
            return t;
        }
        // no key with last byte 0: try last byte 1 below
    }
    t[107812] = 1;
    s += 1;
    for (int k = 0; k < 256; ++k)
        if (((s + k) & 0xFF) == unsigned(255 - k)) {
            t[107811] = char(k);
            break;
        }
    return t;
}

// The "inverting" table: node (r, g, b) holds the ink amounts of its level,
// 255 - min(8 k, 255).
inline QByteArray InkTable()
{
    return MakeTable([](int r, int g, int b, uint8_t* cmy) {
        auto ink = [](int k) { return uint8_t(255 - (k * 8 > 255 ? 255 : k * 8)); };
        cmy[0] = ink(r);
        cmy[1] = ink(g);
        cmy[2] = ink(b);
    });
}

inline bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace clrmatest

#endif
