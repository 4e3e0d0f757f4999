// What every benchmark here shares: a case timed against its plain baseline in the same iterations,
// the fread baseline of a point-file read, and a scratch folder for the files they move.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/services/messages.h"
#include "app/services/table.h"
#include "host/host.h"

namespace ept_bench {

// A fresh host bound for the module's code, its messages kept off the benchmark's output.
inline void BindFreshHost() {
    app::ResetHost();
    host::BindInterface(app::HostInterface());
    app::messages::SetEcho(false);
}

// Case and baseline back to back in every iteration, so both see the same machine state. The case's
// time is the iteration time; "ratio" is case time over baseline time.
template <class Case, class Baseline>
void AgainstBaseline(benchmark::State& state, int64_t bytesPerIteration, Case run, Baseline baseline) {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration duration) {
        return std::chrono::duration<double>(duration).count();
    };
    double caseSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        run();
        const Clock::time_point between = Clock::now();
        baseline();
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(seconds(between - start));
        caseSeconds += seconds(between - start);
        baselineSeconds += seconds(end - between);
    }
    const double bytes = static_cast<double>(state.iterations() * bytesPerIteration);
    state.SetBytesProcessed(state.iterations() * bytesPerIteration);
    state.counters["ratio"] = caseSeconds / baselineSeconds;
    state.counters["baseline_bytes_per_second"] = benchmark::Counter(bytes / baselineSeconds);
}

// The plain baseline of every point-file read: the count, then all the floats in one std::fread into
// a fresh std::vector<float>.
inline void ReadPointFileWithFread(const std::string& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    int32_t count = 0;
    if (!in || std::fread(&count, sizeof count, 1, in) != 1) std::abort();
    std::vector<float> values(3 * static_cast<std::size_t>(count));
    if (std::fread(values.data(), sizeof(float), values.size(), in) != values.size()) std::abort();
    std::fclose(in);
    benchmark::DoNotOptimize(values.data());
}

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ept-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        folder_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const char* name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
};

}  // namespace ept_bench
