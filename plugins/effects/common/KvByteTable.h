#ifndef KV_BYTE_TABLE_H
#define KV_BYTE_TABLE_H

// A table of 256 bytes looked up for 64 bytes at once with the AVX-512 byte
// permutes (VBMI). Only for code compiled with KV_TARGET_AVX512VBMI and run
// where KvUseAvx512Vbmi() holds.

#include "KvCpu.h"

#include <cstdint>
#if KV_HAVE_AVX2_PATH
#include <immintrin.h>

// The table's four quarters of 64 bytes.
KV_TARGET_AVX512VBMI inline void KvLoadByteTable(const uint8_t* table, __m512i (&q)[4])
{
    for (int k = 0; k < 4; ++k)
        q[k] = _mm512_loadu_si512(static_cast<const void*>(table + 64 * k));
}

// Every byte of v looked up: the low and the high half of the table by two
// permutes, chosen by the index's top bit.
KV_TARGET_AVX512VBMI inline __m512i KvLookUp64(const __m512i (&q)[4], __m512i v)
{
    const __m512i lo = _mm512_permutex2var_epi8(q[0], v, q[1]);
    const __m512i hi = _mm512_permutex2var_epi8(q[2], v, q[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), lo, hi);
}
#endif

#endif
