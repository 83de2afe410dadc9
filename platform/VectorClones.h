#pragma once

// Marks a function whose loops run on vectors: it is built twice, for AVX-512 and AVX2 and for
// the baseline, and the loader picks the one the processor runs. Every build does the same
// operations in the same order on each lane, so the results do not depend on the choice.
// ThreadSanitizer's runtime is not up yet when the loader asks which, so its builds take the
// baseline alone.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define VELMIRA_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define VELMIRA_VECTOR_CLONES
#endif
