#ifndef TESSEL_BENCH_PEERS_H
#define TESSEL_BENCH_PEERS_H

// The comparable operations of two outside image libraries, timed beside the
// station's own effects when their development files were found at
// configure time (BenchPeers.cpp; without them
// the table is empty and the benchmark prints its own times only).
//
// A peer key names one kind of operation ("sharpen", "saturation",
// "gamma", ...). Each peer operation takes the picture (32-bit BGRA bytes),
// prepares its own copy untimed, and returns the milliseconds of the
// computation alone, on one thread.

#include <QImage>
#include <QString>

#include <ctime>
#include <functional>
#include <vector>

// The processor time of the whole process (every thread of a library
// included) since start(): on a machine shared with other work, the time
// the scheduler gave to others is left out, for the effect and its peers
// alike.
class BenchTimer
{
public:
    void start() { m_start = Now(); }
    long long Nanoseconds() const { return Now() - m_start; }

private:
    static long long Now()
    {
        timespec ts;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
    }
    long long m_start = 0;
};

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
