/*
 * Maps kernel names to the Kernel enum, checks once per process which kernels the processor runs,
 * and turns any request into the widest running kernel at or below it before dispatching blocks.
 * Resolve walks kWidestFirst from the requested kernel downward, so a request for Avx512 on a
 * processor with only AVX2 gives Avx2. Auto goes through DefaultKernel, whose choice is made from
 * ZQSIM_KERNEL on its first call and kept. KernelLanes and RunBlocks both resolve first, so the
 * lane count reported matches the kernel that runs.
 */
#include "batch/kernel.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "batch/block.h"
#include "batch/lanes.h"

namespace zq::batch {

namespace {

// The order must match the enum's values (Auto 0 to Avx512 3), because KernelRuns indexes its
// table by the enum's value.
constexpr std::array<std::pair<Kernel, std::string_view>, 4> kNames = {{
    {Kernel::Auto, "auto"},
    {Kernel::Scalar, "scalar"},
    {Kernel::Avx2, "avx2"},
    {Kernel::Avx512, "avx512"},
}};

// From the widest down.
constexpr std::array<Kernel, 3> kWidestFirst = {Kernel::Avx512, Kernel::Avx2, Kernel::Scalar};

bool ProcessorRuns(Kernel kernel) {
    switch (kernel) {
        case Kernel::Auto:
        case Kernel::Scalar:
            return true;
        case Kernel::Avx2:
#if ZQ_X86_LANES
            // Fills in the processor feature data that __builtin_cpu_supports reads.
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
        case Kernel::Avx512:
#if ZQ_X86_LANES
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx512f");
#else
            return false;
#endif
    }
    // Reached only for a value that is none of the enumerators.
    return false;
}

// One block at a time on one stream, each finished as soon as its stays are in its tally.
void RunScalar(BlockFeeder& feeder) {
    BlockWork work;
    while (feeder.Take(work)) {
        SimulateBlock(*work.bands, work.stream, work.stays, *work.tally);
        feeder.Finish(work);
    }
}

}  // namespace

std::string_view KernelName(Kernel kernel) {
    for (const auto& [k, name] : kNames)
        if (k == kernel) return name;
    return "?";
}

std::optional<Kernel> KernelNamed(std::string_view name) {
    for (const auto& [k, n] : kNames)
        if (n == name) return k;
    return std::nullopt;
}

bool KernelRuns(Kernel kernel) {
    // Probed once, on the first call, for every kernel in kNames order; later calls only index
    // this table.
    static const std::array<bool, kNames.size()> runs = [] {
        std::array<bool, kNames.size()> r{};
        for (std::size_t i = 0; i < r.size(); ++i) r[i] = ProcessorRuns(kNames[i].first);
        return r;
    }();
    return runs[static_cast<std::size_t>(kernel)];
}

Kernel BestKernel() {
    return Resolve(Kernel::Avx512);
}

Kernel DefaultKernel() {
    static const Kernel kernel = [] {
        const char* asked = std::getenv("ZQSIM_KERNEL");
        const std::optional<Kernel> named = asked ? KernelNamed(asked) : std::nullopt;
        // Auto is sent to BestKernel rather than to Resolve, since Resolve(Auto) calls back into
        // DefaultKernel while its static is still being initialised. A name that is not set or not
        // known also gives BestKernel.
        return named && *named != Kernel::Auto ? Resolve(*named) : BestKernel();
    }();
    return kernel;
}

Kernel Resolve(Kernel kernel) {
    if (kernel == Kernel::Auto) return DefaultKernel();
    bool below = false;
    for (Kernel k : kWidestFirst) {
        // Becomes true at the requested kernel and stays true, so only that kernel and narrower
        // ones are tried.
        below = below || k == kernel;
        if (below && KernelRuns(k)) return k;
    }
    // Reached only when the request is none of kWidestFirst, since Scalar always runs.
    return Kernel::Scalar;
}

unsigned KernelLanes(Kernel kernel) {
    switch (Resolve(kernel)) {
        case Kernel::Avx512:
            return 8;
        case Kernel::Avx2:
            return 4;
        default:
            return 1;
    }
}

void RunBlocks(Kernel kernel, BlockFeeder& feeder) {
    switch (Resolve(kernel)) {
#if ZQ_X86_LANES
        case Kernel::Avx512:
            RunLanesAvx512(feeder);
            return;
        case Kernel::Avx2:
            RunLanesAvx2(feeder);
            return;
#endif
        // Without ZQ_X86_LANES, Resolve never gives a vector kernel, so every request lands here.
        default:
            RunScalar(feeder);
            return;
    }
}

}  // namespace zq::batch
