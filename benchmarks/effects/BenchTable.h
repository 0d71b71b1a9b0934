#ifndef TESSEL_BENCH_TABLE_H
#define TESSEL_BENCH_TABLE_H

// The table of the effect benchmark: one named operation a line. A source
// file of the benchmark adds its operations with
//
//     TESSEL_BENCH_OP("CKVBIP5 saturation", BenchPicture::Photo,
//                     [](QImage* pSrc, QImage* pDst) { return Bip()->ApplySaturateImage(pSrc, pDst, &p); });
//
// The function gets a source and a destination of the page size, both
// holding the same picture (the destination a copy of the source, as the
// bitmap document hands them over), and returns the operation's result code.
//
// TESSEL_BENCH_OP_PEER names, in addition, the comparable operation of the
// outside image libraries (BenchPeers.h) timed beside it in the same run.

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

enum class BenchPicture {
    Photo,      // a photo-like picture: gradients, texture, sharp edges
    GreenScreen // an ID photo on a green screen: skin-coloured head and shoulders
};

struct BenchOp
{
    QString strName;
    BenchPicture picture;
    std::function<int(QImage* pSrc, QImage* pDst)> run;
    QString strPeer; // a key of BenchPeers.h, or empty
};

std::vector<BenchOp>& BenchOps();

struct BenchRegistrar
{
    BenchRegistrar(const char* pszName, BenchPicture picture, std::function<int(QImage*, QImage*)> run,
                   const char* pszPeer = "")
    {
        BenchOps().push_back({QString::fromUtf8(pszName), picture, std::move(run), QString::fromUtf8(pszPeer)});
    }
};

#define TESSEL_BENCH_CAT2(a, b) a##b
#define TESSEL_BENCH_CAT(a, b) TESSEL_BENCH_CAT2(a, b)
#define TESSEL_BENCH_OP(name, picture, ...) \
    static const BenchRegistrar TESSEL_BENCH_CAT(s_benchOp, __LINE__)(name, picture, __VA_ARGS__)
#define TESSEL_BENCH_OP_PEER(name, picture, peer, ...) \
    static const BenchRegistrar TESSEL_BENCH_CAT(s_benchOp, __LINE__)(name, picture, __VA_ARGS__, peer)

#endif
