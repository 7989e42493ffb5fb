// The benchmark executable's entry. Every case runs once untimed before it is measured:
// the engine fills its work buffers (page faults on a 24-megapixel image) on the first
// call, and a case slow enough to be reported after a single iteration would otherwise
// report that first call (a blur showed 725 ms against 37 ms in steady state). Cases that
// measure a first call on purpose do so inside their loop (releasing the buffers first),
// so the untimed pass leaves them as they are. A --benchmark_min_warmup_time given on
// the command line wins.

#include "support/late_registration.h"

#include <benchmark/benchmark.h>

#include <cstring>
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

int main(int argc, char **argv)
{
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
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
