// The splash's wait at the start: the program's CPU time over the wait as a share of one core, while
// the splash is up and nothing else happens (the windows are built before the wait begins).
#include "bench/BenchSupport.h"
#include "console/about/SplashScreenUnit.h"

#include <QElapsedTimer>

#include <ctime>
#include <vector>

namespace {

constexpr int kWaitMs = 1000;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_SplashWait(benchmark::State &state) {
    TSplashScreen splash(nullptr);
    splash.ShowPainted();
    std::vector<double> shares;
    for (auto _ : state) {
        QElapsedTimer shown;
        shown.start();
        const double before = ProcessCpuSeconds();
        TSplashScreen::WaitUntil(shown, kWaitMs);
        const double cpu = ProcessCpuSeconds() - before;
        shares.push_back(100.0 * cpu / (static_cast<double>(shown.nsecsElapsed()) / 1e9));
    }
    splash.hide();
    ReportSpread(state, shares, "core_percent");
}
BENCHMARK(BM_SplashWait)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    return RunBenchmarks(argc, argv);
}
