#pragma once

#include <type_traits>

namespace Korvane
{
/** The instruction sets the hot DSP (the synth's voices and control tick, the delay, the send
    bus) is compiled for, beside each other in one portable binary. The widest the processor has
    is chosen when the program loads; on processors other than x86-64 only the first exists. */
enum class DspPath
{
    sse2,   ///< the build's own baseline
    avx2,   ///< x86-64-v3: AVX2 and FMA
    avx512  ///< x86-64-v4: AVX-512 F, BW, CD, DQ and VL, on 512-bit registers
};

/** The path in force. */
DspPath currentDspPath() noexcept;

/** Whether this processor can run the path. */
bool isDspPathAvailable (DspPath path) noexcept;

/** The switch for tests and benchmarks: puts a path the processor has in force and returns true,
    or changes nothing and returns false. Call it while no audio is rendered. */
bool forceDspPath (DspPath path) noexcept;

/** "sse2", "avx2" or "avx512". */
const char* getDspPathName (DspPath path) noexcept;

/** The path as a type, for the code compiled for it. */
template <DspPath path>
using OnDspPath = std::integral_constant<DspPath, path>;

#if (defined (__x86_64__) || defined (__i386__)) && (defined (__GNUC__) || defined (__clang__))
 #define PLAXELS_DSP_DISPATCH 1
 #define PLAXELS_TARGET_AVX2 __attribute__ ((target ("popcnt,sse3,ssse3,sse4.1,sse4.2,cx16,sahf,avx,avx2,bmi,bmi2,f16c,fma,lzcnt,movbe,xsave")))
 #define PLAXELS_TARGET_AVX512 __attribute__ ((target ("popcnt,sse3,ssse3,sse4.1,sse4.2,cx16,sahf,avx,avx2,bmi,bmi2,f16c,fma,lzcnt,movbe,xsave," \
                                                       "avx512f,avx512bw,avx512cd,avx512dq,avx512vl,prefer-vector-width=512")))

namespace detail
{
template <typename Body>
PLAXELS_TARGET_AVX2 void runOnAvx2 (Body& body) noexcept { body (OnDspPath<DspPath::avx2> {}); }

template <typename Body>
PLAXELS_TARGET_AVX512 void runOnAvx512 (Body& body) noexcept { body (OnDspPath<DspPath::avx512> {}); }
}
#else
 #define PLAXELS_DSP_DISPATCH 0
#endif

/** Runs body (OnDspPath<path>) compiled for the path in force. Only what is inlined into the body
    is compiled for the path: the body is declared PLAXELS_DSP_INLINE, and so is every function it
    calls that matters. */
template <typename Body>
inline void runOnDspPath (Body&& body) noexcept
{
   #if PLAXELS_DSP_DISPATCH
    switch (currentDspPath())
    {
        case DspPath::avx512: detail::runOnAvx512 (body); return;
        case DspPath::avx2:   detail::runOnAvx2 (body); return;
        case DspPath::sse2:   break;
    }
   #endif

    body (OnDspPath<DspPath::sse2> {});
}

/** Inlines a function into the code of every path that calls it. */
#define PLAXELS_DSP_INLINE __attribute__ ((always_inline))
}
