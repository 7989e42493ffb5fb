// The benchmark executable's entry. Every case runs once untimed before it is measured:
// the engine fills its work buffers (page faults on a 24-megapixel image) on the first
// call, and a case slow enough to be reported after a single iteration would otherwise
// report that first call (a blur showed 725 ms against 37 ms in steady state). Cases that
// measure a first call on purpose do so inside their loop (releasing the buffers first),
// so the untimed pass leaves them as they are. A --benchmark_min_warmup_time given on
// the command line wins. The process runs with a temporary HOME and working directory, as
// the tests do: the cases that build windows or load textures never read or write the
// user's own settings and files.

#include "support/late_registration.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace qm_bench
{

namespace
{

std::vector<LateRegistration> &lateRegistrations()
{
    static std::vector<LateRegistration> registrations;
    return registrations;
}

} // namespace

bool addLateRegistration(LateRegistration registration)
{
    lateRegistrations().push_back(registration);
    return true;
}

void runLateRegistrations()
{
    for (const LateRegistration registration : lateRegistrations())
        registration();
}

} // namespace qm_bench

namespace
{

// A fresh HOME and working directory below a temporary folder, with the environment pointing
// at them; returns the folder (removed at the end). The OpenCL driver keeps its compiled
// kernels below HOME: they go to a cache that outlives the run instead, so that the device
// cases do not compile the kernel source again in every run.
std::filesystem::path enterSandbox()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    const std::filesystem::path root(pattern);
    std::filesystem::create_directories(root / "home");
    std::filesystem::create_directories(root / "work");
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "home" / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home" / ".local" / "share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "home" / ".cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
#ifdef QM_BENCH_KERNEL_CACHE
    std::error_code ignored;
    std::filesystem::create_directories(QM_BENCH_KERNEL_CACHE, ignored);
    setenv("POCL_CACHE_DIR", QM_BENCH_KERNEL_CACHE, 0);
#endif
    std::filesystem::current_path(root / "work");
    return root;
}

} // namespace

int main(int argc, char **argv)
{
    const std::filesystem::path sandbox = enterSandbox();
    const auto leaveSandbox = [&sandbox](int result) {
        std::error_code ignored;
        std::filesystem::current_path(sandbox.parent_path(), ignored);
        std::filesystem::remove_all(sandbox, ignored);
        return result;
    };
    std::vector<char *> arguments(argv, argv + argc);
    bool warmUpGiven = false;
    for (int i = 1; i < argc; ++i)
        warmUpGiven = warmUpGiven || std::strncmp(argv[i], "--benchmark_min_warmup_time", 27) == 0;
    // Any positive time: the warm-up stops after its first iteration, which takes longer.
    static char oneUntimedPass[] = "--benchmark_min_warmup_time=0.000001";
    if (!warmUpGiven)
        arguments.insert(arguments.begin() + 1, oneUntimedPass);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    qm_bench::runLateRegistrations();
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return leaveSandbox(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return leaveSandbox(0);
}
