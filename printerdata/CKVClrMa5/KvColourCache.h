#ifndef KV_COLOUR_CACHE_H
#define KV_COLOUR_CACHE_H

// A small direct-mapped memo of per-colour results, living for one
// conversion call. Within a call every mapper's result is a function of the
// source colour alone, so a colour met again (on the row above, a few pixels
// back) costs one lookup instead of its HSL or table arithmetic. Photos
// repeat colours locally; a miss only costs the computation it saves.

#include <cstdint>
#include <cstring>

namespace kvclrma {

class ColourCache
{
public:
    ColourCache() { std::memset(m_entry, 0, sizeof m_entry); }

    static uint32_t Key(uint8_t a, uint8_t b, uint8_t c) { return uint32_t(a) << 16 | uint32_t(b) << 8 | c; }

    bool Find(uint32_t key, uint8_t* out) const
    {
        const uint64_t e = m_entry[Slot(key)];
        if (uint32_t(e >> 32) != (key | kValid))
            return false;
        out[0] = uint8_t(e);
        out[1] = uint8_t(e >> 8);
        out[2] = uint8_t(e >> 16);
        return true;
    }

    void Store(uint32_t key, const uint8_t* res)
    {
        m_entry[Slot(key)] = uint64_t(key | kValid) << 32 | uint32_t(res[0]) | uint32_t(res[1]) << 8 |
                             uint32_t(res[2]) << 16;
    }

private:
    static constexpr int kBits = 12;
    static constexpr uint32_t kValid = 1u << 24;
    static uint32_t Slot(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kBits); }

    uint64_t m_entry[1u << kBits];
};

} // namespace kvclrma

#endif
