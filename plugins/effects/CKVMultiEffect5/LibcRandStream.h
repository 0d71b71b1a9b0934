#ifndef LIBC_RAND_STREAM_H
#define LIBC_RAND_STREAM_H

// The C library's rand() sequence, drawn here without the library's lock.
//
// The jitter styles draw two numbers from rand() for every jittered pixel of
// every pass, and rand() takes a lock each time. A LibcRandStream takes over
// the generator's state when it is made, draws the very numbers rand()
// would have given, and hands the advanced state back when it goes, so
// that the pictures and every later rand() of the program stay exactly as
// they were.
//
// With the GNU C library's default generator (the additive feedback
// generator r[i] = r[i - 3] + r[i - 31], result r[i] >> 1) the state is read
// through initstate() and setstate(), which hand out the generator's state
// buffer with its position encoded in the word before it. With any other C
// library or generator the stream simply calls rand().

#include <cstdint>
#include <cstdlib>
#include <mutex>

class LibcRandStream
{
public:
    LibcRandStream() { m_boOwn = Take(); }
    ~LibcRandStream()
    {
        if (m_boOwn)
            GiveBack();
    }
    LibcRandStream(const LibcRandStream&) = delete;
    LibcRandStream& operator=(const LibcRandStream&) = delete;

    int Next()
    {
        if (!m_boOwn)
            return std::rand();
        const uint32_t v = uint32_t(m_r[m_f]) + uint32_t(m_r[m_b]);
        m_r[m_f] = int32_t(v);
        m_f = m_f + 1 == kDeg ? 0 : m_f + 1;
        m_b = m_b + 1 == kDeg ? 0 : m_b + 1;
        return int(v >> 1);
    }

    // True when the numbers are drawn here rather than by rand().
    bool Owned() const { return m_boOwn; }

private:
    static constexpr int kDeg = 31;    // degree of the default generator
    static constexpr int kSep = 3;     // its separation
    static constexpr int kType = 3;    // its type number
    static constexpr int kTypes = 5;   // the count of generator types

    // Streams of different threads take and give back one at a time.
    static std::mutex& Lock()
    {
        static std::mutex s_lock;
        return s_lock;
    }

#if defined(__GLIBC__)
    bool Take()
    {
        std::lock_guard<std::mutex> guard(Lock());
        int32_t scratch[kDeg + 1] = {};
        // Switching to a scratch state makes the library write the position
        // of the current one into the word before its buffer.
        char* pOld = initstate(1, reinterpret_cast<char*>(scratch), sizeof(scratch));
        if (!pOld) {
            return false;
        }
        const int32_t* p = reinterpret_cast<const int32_t*>(pOld);
        const int32_t code = p[0];
        const int type = code % kTypes;
        const int rear = code / kTypes;
        const bool ok = type == kType && rear >= 0 && rear < kDeg;
        if (ok) {
            for (int i = 0; i < kDeg; ++i)
                m_r[i] = p[1 + i];
            m_b = rear;
            m_f = (rear + kSep) % kDeg;
            m_pState = pOld;
        }
        setstate(pOld);
        return ok;
    }

    void GiveBack()
    {
        std::lock_guard<std::mutex> guard(Lock());
        int32_t scratch[kDeg + 1] = {};
        char* pCur = initstate(1, reinterpret_cast<char*>(scratch), sizeof(scratch));
        if (pCur && pCur == m_pState) {
            int32_t* p = reinterpret_cast<int32_t*>(pCur);
            for (int i = 0; i < kDeg; ++i)
                p[1 + i] = m_r[i];
            p[0] = kTypes * m_b + kType;
        }
        // A state buffer changed in the meantime is put back as it is.
        if (pCur)
            setstate(pCur);
    }
#else
    bool Take() { return false; }
    void GiveBack() {}
#endif

    bool m_boOwn = false;
    int32_t m_r[kDeg] = {};
    int m_f = 0; // the entry that receives the sum
    int m_b = 0; // the entry added to it
    char* m_pState = nullptr;
};

#endif
