#ifndef TESSEL_BENCH_PEERS_H
#define TESSEL_BENCH_PEERS_H

// The comparable operations of two outside image libraries, timed beside the
// station's own effects when their development files were found at
// configure time (BenchPeers.cpp; without them
// the table is empty and the benchmark prints its own times only).
//
// A peer key names one kind of operation ("sharpen", "saturation",
// "gamma", ...). Each peer operation takes the picture (32-bit BGRA bytes),
// prepares its own copy untimed, and returns the milliseconds of processor
// time of the computation alone, on one thread (-1 when it failed).

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

struct BenchPeerOp
{
    QString strLibrary; // "magick" or "vips"
    QString strWhat;    // the operation, as its command line spells it
    std::function<double(const QImage& picture)> run;
};

// The peer operations of one key; empty without the libraries.
std::vector<BenchPeerOp> BenchPeersFor(const QString& strKey);
// Readies the libraries (one thread each). Called once before any timing.
void BenchPeersInit();

#endif
