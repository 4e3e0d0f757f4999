// `ept convert` at the machine's limit: the built program run as a person runs it, on frames as
// Blender 3.4's OBJ exporter writes them (v, vn and vt of every point with 6 decimals, quads as
// "f v/vt/vn"), against the plain limit of the same work in the same round: std::from_chars over
// every field of every file, the files shared out among all the machine's threads and on one.
//
// Cases: 48 files of 100,000 points, 48 of 1,000,000, 10 of 10,000,000 (about 18 GB of input:
// run it alone, with that much disk free), and 10,000 files of 1,024 points. The frames are written
// once per case into a scratch folder and removed with it. Every round runs, in turn: the limit on
// every thread, `ept convert` with its default jobs, the limit on one thread, `ept convert --jobs 1`,
// each conversion into a fresh target folder. Counters (medians over the rounds; every round's
// figures also go to standard error):
//   default_of_limit       the default's throughput over the all-thread limit's (goal: 0.6 or more)
//   one_job_of_one_thread  --jobs 1's throughput over the one-thread limit's (goal: 0.7 or more)
//   default_over_one_job   the default's throughput over --jobs 1's (goal: 1 or more)
//   peak_MB_default, peak_MB_one_job  the conversion's peak resident memory
//   MB/s_*                 each one's throughput in megabytes of OBJ text a second
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/against_baseline.h"

namespace {

namespace fs = std::filesystem;

// ---- Frames as Blender 3.4 writes them ---------------------------------------------------------

// Appends "%.6f" of value.
void Fixed6(std::string& out, double value) {
    auto micro = static_cast<int64_t>(std::llround(value * 1e6));
    if (micro < 0 || (micro == 0 && std::signbit(value))) out += '-';
    micro = micro < 0 ? -micro : micro;
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, micro / 1000000);
    out.append(digits, end);
    char fraction[7];
    int64_t rest = micro % 1000000;
    for (int i = 5; i >= 0; --i, rest /= 10) fraction[i] = static_cast<char>('0' + rest % 10);
    out += '.';
    out.append(fraction, 6);
}

void Integer(std::string& out, int64_t value) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

// One frame of a wave over a grid side points wide, its normals and texture coordinates, one per point.
void WriteFrame(const std::string& file, int side, int frame) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0) std::abort();
    std::string text;
    const auto flush = [&](bool always) {
        if (!always && text.size() < (std::size_t{4} << 20)) return;
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t wrote = ::write(descriptor, text.data() + done, text.size() - done);
            if (wrote <= 0) std::abort();
            done += static_cast<std::size_t>(wrote);
        }
        text.clear();
    };
    text += "# Blender 3.4.1\n# www.blender.org\nmtllib frame.mtl\no Grid\n";
    const double step = 2.0 / (side - 1), phase = 0.2 * frame;
    const auto height = [&](double x, double y) { return 0.1 * std::sin(3.0 * x + 2.0 * y + phase); };
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            const double x = -1.0 + column * step, y = -1.0 + row * step;
            text += "v ";
            Fixed6(text, x);
            text += ' ';
            Fixed6(text, height(x, y));
            text += ' ';
            Fixed6(text, y);
            text += '\n';
            flush(false);
        }
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            const double x = -1.0 + column * step, y = -1.0 + row * step;
            const double dx = 0.3 * std::cos(3.0 * x + 2.0 * y + phase), dy = dx * 2.0 / 3.0;
            const double length = std::sqrt(dx * dx + 1.0 + dy * dy);
            text += "vn ";
            Fixed6(text, -dx / length);
            text += ' ';
            Fixed6(text, 1.0 / length);
            text += ' ';
            Fixed6(text, -dy / length);
            text += '\n';
            flush(false);
        }
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            text += "vt ";
            Fixed6(text, column / double(side - 1));
            text += ' ';
            Fixed6(text, row / double(side - 1));
            text += '\n';
            flush(false);
        }
    text += "s 1\nusemtl Material\n";
    for (int row = 0; row + 1 < side; ++row)
        for (int column = 0; column + 1 < side; ++column) {
            const int64_t corner = int64_t{row} * side + column + 1;  // OBJ counts from 1
            text += 'f';
            for (const int64_t index : {corner, corner + 1, corner + side + 1, corner + side}) {
                text += ' ';
                for (int k = 0; k < 3; ++k) {
                    if (k) text += '/';
                    Integer(text, index);
                }
            }
            text += '\n';
            flush(false);
        }
    flush(true);
    if (::close(descriptor) != 0) std::abort();
}

// ---- The limit: std::from_chars over every field ---------------------------------------------

// Every number of the lines of text: v, vn and vt as floats, f as the integers of each corner;
// answers their sum, so that none of it can be left out.
double FieldsOf(std::string_view text) {
    double sum = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!lineEnd) lineEnd = end;
        const bool point = p[0] == 'v', face = p[0] == 'f';
        if (point || face) {
            const char* q = p + 1;
            while (q < lineEnd && *q != ' ') ++q;
            while (q < lineEnd) {
                while (q < lineEnd && (*q == ' ' || *q == '/')) ++q;
                if (q == lineEnd) break;
                if (point) {
                    float value = 0;
                    q = std::from_chars(q, lineEnd, value).ptr;
                    sum += value;
                } else {
                    int64_t value = 0;
                    q = std::from_chars(q, lineEnd, value).ptr;
                    sum += static_cast<double>(value);
                }
                while (q < lineEnd && *q != ' ' && *q != '/') ++q;  // whatever from_chars left
            }
        }
        p = lineEnd + 1;
    }
    return sum;
}

// One file read in blocks of 1 MiB, each cut after its last whole line, its fields parsed.
double ParseFile(const std::string& file, std::vector<char>& buffer) {
    const int descriptor = ::open(file.c_str(), O_RDONLY);
    if (descriptor < 0) std::abort();
    constexpr std::size_t Block = std::size_t{1} << 20;
    buffer.resize(2 * Block);
    std::size_t kept = 0;
    double sum = 0;
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer.data() + kept, Block);
        if (got < 0) std::abort();
        const std::size_t held = kept + static_cast<std::size_t>(got);
        if (got == 0) {
            sum += FieldsOf(std::string_view(buffer.data(), held));
            break;
        }
        std::size_t cut = held;
        while (cut > 0 && buffer[cut - 1] != '\n') --cut;
        sum += FieldsOf(std::string_view(buffer.data(), cut));
        kept = held - cut;
        std::memmove(buffer.data(), buffer.data() + cut, kept);
        if (kept >= Block) std::abort();  // no line is that long here
    }
    ::close(descriptor);
    return sum;
}

// The files shared out among threads, each taking the next file when done with one.
void ParseFiles(const std::vector<std::string>& files, unsigned threads) {
    std::atomic<std::size_t> next = 0;
    std::atomic<double> total = 0;
    const auto work = [&] {
        std::vector<char> buffer;
        double sum = 0;
        for (std::size_t i; (i = next++) < files.size();) sum += ParseFile(files[i], buffer);
        total = total + sum;
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& thread : pool) thread.join();
    benchmark::DoNotOptimize(total.load());
}

// ---- ept convert, as a person runs it ------------------------------------------------------------

// Runs programs for the benchmark from a small process of its own, started before the benchmark
// holds anything: a child's peak memory counts what it held before its exec too, which a child of
// the benchmark itself would inherit as the benchmark's.
class Spawner {
public:
    struct Run {
        double seconds = 0;
        double peakMegabytes = 0;
    };

    static Spawner& Started() {
        static Spawner spawner;
        return spawner;
    }

    // Runs argv to its end, its output dropped; aborts unless it exits 0.
    Run Exit0(const std::vector<std::string>& argv) {
        std::string request;
        for (const std::string& argument : argv) request += argument + '\0';
        request += '\0';
        const auto start = std::chrono::steady_clock::now();
        WriteAll(requests_, request.data(), request.size());
        long answer[2] = {0, 0};  // the exit status, then the peak in kilobytes
        if (::read(answers_, answer, sizeof answer) != sizeof answer) std::abort();
        const auto end = std::chrono::steady_clock::now();
        if (answer[0] != 0) {
            std::fprintf(stderr, "%s failed\n", request.c_str());
            std::abort();
        }
        return {std::chrono::duration<double>(end - start).count(), static_cast<double>(answer[1]) / 1024.0};
    }

private:
    Spawner() {
        int requests[2], answers[2];
        if (::pipe(requests) != 0 || ::pipe(answers) != 0) std::abort();
        const pid_t child = ::fork();
        if (child < 0) std::abort();
        if (child == 0) {
            ::close(requests[1]);
            ::close(answers[0]);
            Serve(requests[0], answers[1]);
            ::_exit(0);
        }
        ::close(requests[0]);
        ::close(answers[1]);
        requests_ = requests[1];
        answers_ = answers[0];
    }

    static void WriteAll(int descriptor, const char* bytes, std::size_t size) {
        while (size > 0) {
            const ssize_t wrote = ::write(descriptor, bytes, size);
            if (wrote <= 0) std::abort();
            bytes += wrote;
            size -= static_cast<std::size_t>(wrote);
        }
    }

    [[noreturn]] static void Serve(int requests, int answers) {
        std::string pending;
        char bytes[4096];
        for (;;) {
            const std::size_t end = pending.find(std::string("\0\0", 2));
            if (end == std::string::npos) {
                const ssize_t got = ::read(requests, bytes, sizeof bytes);
                if (got <= 0) ::_exit(0);
                pending.append(bytes, static_cast<std::size_t>(got));
                continue;
            }
            std::vector<std::string> arguments;
            for (std::size_t at = 0; at <= end; at = pending.find('\0', at) + 1)
                arguments.push_back(pending.c_str() + at);
            pending.erase(0, end + 2);
            std::vector<char*> argv;
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            const pid_t child = ::fork();
            if (child == 0) {
                const int quiet = ::open("/dev/null", O_WRONLY);
                ::dup2(quiet, 1);
                ::dup2(quiet, 2);
                ::execv(argv[0], argv.data());
                ::_exit(127);
            }
            int status = 0;
            struct rusage usage {};
            if (child < 0 || ::wait4(child, &status, 0, &usage) != child) ::_exit(1);
            const long answer[2] = {WIFEXITED(status) ? WEXITSTATUS(status) : 128, usage.ru_maxrss};
            WriteAll(answers, reinterpret_cast<const char*>(answer), sizeof answer);
        }
    }

    int requests_ = -1, answers_ = -1;
};

using Run = Spawner::Run;

Run Convert(const std::string& source, const std::string& target, const char* jobs) {
    fs::remove_all(target);
    std::vector<std::string> argv = {EPT_PROGRAM_FILE, "convert", source, target};
    if (jobs) argv.insert(argv.end(), {"--jobs", jobs});
    return Spawner::Started().Exit0(argv);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_ConvertAtTheLimit(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    ept_bench::ScratchFolder folder;
    const std::string source = folder.File("frames"), target = folder.File("cache");
    fs::create_directories(source);
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/grid_%05d.obj", i);
        files.push_back(source + name);
    }
    {
        std::atomic<int> next = 0;
        std::vector<std::thread> writers;
        for (unsigned t = 0; t < std::thread::hardware_concurrency(); ++t)
            writers.emplace_back([&] {
                for (int i; (i = next++) < count;) WriteFrame(files[static_cast<std::size_t>(i)], side, i);
            });
        for (std::thread& writer : writers) writer.join();
    }
    int64_t bytes = 0;
    for (const std::string& file : files) bytes += static_cast<int64_t>(fs::file_size(file));
    const double megabytes = static_cast<double>(bytes) / 1e6;

    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    using Clock = std::chrono::steady_clock;
    const auto timed = [](auto&& work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> limit, oneThread, ofLimit, ofOneThread, overOneJob;
    std::vector<Run> every, one;
    for (auto _ : state) {
        limit.push_back(timed([&] { ParseFiles(files, threads); }));
        every.push_back(Convert(source, target, nullptr));
        oneThread.push_back(timed([&] { ParseFiles(files, 1); }));
        one.push_back(Convert(source, target, "1"));
        ofLimit.push_back(limit.back() / every.back().seconds);
        ofOneThread.push_back(oneThread.back() / one.back().seconds);
        overOneJob.push_back(one.back().seconds / every.back().seconds);
        state.SetIterationTime(every.back().seconds);
        double load[3] = {0, 0, 0};
        getloadavg(load, 3);
        std::fprintf(stderr,
                     "round %zu (%d x %d points, load %.2f %.2f %.2f): limit %.0f MB/s, default %.0f MB/s "
                     "(%.2f of it, peak %.0f MB); one thread %.0f MB/s, --jobs 1 %.0f MB/s (%.2f of it, "
                     "peak %.0f MB); default over --jobs 1 %.2f\n",
                     limit.size(), count, side * side, load[0], load[1], load[2], megabytes / limit.back(),
                     megabytes / every.back().seconds, ofLimit.back(), every.back().peakMegabytes,
                     megabytes / oneThread.back(), megabytes / one.back().seconds, ofOneThread.back(),
                     one.back().peakMegabytes, overOneJob.back());
    }
    fs::remove_all(target);
    const auto peak = [](const std::vector<Run>& runs) {
        double most = 0;
        for (const Run& run : runs) most = std::max(most, run.peakMegabytes);
        return most;
    };
    const auto seconds = [](const std::vector<Run>& runs) {
        std::vector<double> all;
        for (const Run& run : runs) all.push_back(run.seconds);
        return all;
    };
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["default_of_limit"] = Median(ofLimit);
    state.counters["one_job_of_one_thread"] = Median(ofOneThread);
    state.counters["default_over_one_job"] = Median(overOneJob);
    state.counters["peak_MB_default"] = peak(every);
    state.counters["peak_MB_one_job"] = peak(one);
    state.counters["MB/s_limit"] = megabytes / Median(limit);
    state.counters["MB/s_default"] = megabytes / Median(seconds(every));
    state.counters["MB/s_one_thread"] = megabytes / Median(oneThread);
    state.counters["MB/s_one_job"] = megabytes / Median(seconds(one));
}

// side, files: 316 x 316 = 99,856 points; 1000 x 1000; 3163 x 3163 = 10,004,569; 32 x 32 = 1,024.
BENCHMARK(BM_ConvertAtTheLimit)
    ->ArgNames({"side", "files"})
    ->Args({316, 48})
    ->Args({1000, 48})
    ->Args({3163, 10})
    ->Args({32, 10000})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Spawner::Started();  // while the benchmark is small
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
