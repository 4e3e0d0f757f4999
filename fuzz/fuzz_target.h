// What every fuzz target shares: a fresh host for each input, the input as a file where the
// product reads files, and the check that the input left nothing of the module's behind.
//
// A target is one file, fuzz/<name>.cpp, with an entry `int Fuzz<Name>(const uint8_t*, size_t)`
// and EPT_FUZZ_TARGET(Fuzz<Name>) after it, a seed corpus in fuzz/corpus/<name>/, and a line in
// fuzz/targets.txt. libFuzzer calls the entry through LLVMFuzzerTestOneInput; the test builds call
// the same function on every seed and regression input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace ept_fuzz {

// Far below the machine, so that a file announcing many points is refused at once instead of being
// read value by value past its end; still room for all the points an input of libFuzzer's size holds.
inline constexpr std::size_t MemoryCap = 64u << 10;

// One input's run: a fresh host bound for module code, quiet messages, the memory cap above. Its end
// aborts with a report when a module block, a host handle or a document is still outstanding, so the
// fuzzer counts a leak as a finding.
class Run {
public:
    Run();
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
};

// The folder of this process's input files: made on first use, removed when the process ends.
const std::filesystem::path& WorkFolder();

// The input as the file `name` (relative to the work folder, sub-folders made as needed), replacing
// what an earlier input left there.
std::filesystem::path WriteInput(std::string_view name, const uint8_t* data, std::size_t size);

// Stops the process with `what` on standard error: for a result the reader must never give.
[[noreturn]] void Fail(std::string_view what);

}  // namespace ept_fuzz

#define EPT_FUZZ_TARGET(entry) \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return entry(data, size); }
