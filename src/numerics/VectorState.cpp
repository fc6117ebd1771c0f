#include "numerics/VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {
// Compiled for AVX alone: the compiler knows what the instruction does to
// every vector register (their upper halves cleared), so that no value it
// keeps in one is lost wherever the call is inlined.
__attribute__((target("avx"))) void zeroUpper() { _mm256_zeroupper(); }
} // namespace
#endif

void ClearUpperVectorState()
{
#if defined(__x86_64__) || defined(__i386__)
    // The instruction exists only with AVX; it is a few cycles where it does.
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        zeroUpper();
#endif
}
