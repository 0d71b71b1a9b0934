#ifndef KV_CPU_H
#define KV_CPU_H

// The run-time choice between the baseline x86-64 code of an effect's inner
// loop and a copy of it compiled for AVX2. Both give the same bytes; the
// wide copy is used only on a processor that has AVX2, and never while the
// baseline path is forced (by a test, or with TESSEL_EFFECTS_BASELINE set in
// the environment, to compare the two in a benchmark).

#include <atomic>
#include <cstdlib>

inline std::atomic<bool>& KvBaselineOnlyFlag()
{
    static std::atomic<bool> s_flag{std::getenv("TESSEL_EFFECTS_BASELINE") != nullptr};
    return s_flag;
}

// Forces (or lifts) the baseline path for every effect of this program.
inline void KvForceBaseline(bool boBaseline)
{
    KvBaselineOnlyFlag().store(boBaseline, std::memory_order_relaxed);
}

inline bool KvUseAvx2()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (KvBaselineOnlyFlag().load(std::memory_order_relaxed))
        return false;
    static const bool s_avx2 = __builtin_cpu_supports("avx2");
    return s_avx2;
#else
    return false;
#endif
}

// AVX-512 with its byte permutes (VBMI): a table of 256 bytes looked up for
// 64 bytes at once. Off, as AVX2, while the baseline path is forced.
inline bool KvUseAvx512Vbmi()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (KvBaselineOnlyFlag().load(std::memory_order_relaxed))
        return false;
    static const bool s_vbmi = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                               __builtin_cpu_supports("avx512vbmi");
    return s_vbmi;
#else
    return false;
#endif
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KV_TARGET_AVX512VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#define KV_TARGET_AVX2 __attribute__((target("avx2")))
#define KV_HAVE_AVX2_PATH 1
#else
#define KV_TARGET_AVX512VBMI
#define KV_TARGET_AVX2
#define KV_HAVE_AVX2_PATH 0
#endif
#define KV_ALWAYS_INLINE inline __attribute__((always_inline))

#endif
