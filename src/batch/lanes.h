#pragma once
// The vector kernels' entry points, for kernel.cpp: each runs only where
// KernelRuns says its kernel does.

#include "batch/kernel.h"

// x86-64 with GCC or Clang, whose target attributes build a function for an
// instruction set the rest of the program does not assume.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZQ_X86_LANES 1
#else
#define ZQ_X86_LANES 0
#endif

namespace zq::batch {

#if ZQ_X86_LANES
void RunLanesAvx512(BlockFeeder& feeder);
void RunLanesAvx2(BlockFeeder& feeder);
#endif

}  // namespace zq::batch
