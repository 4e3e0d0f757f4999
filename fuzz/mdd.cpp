// MDD caches as ept import reads them: the input is the file, read by the host's MDD reader. A file
// it takes must hold what its header announces, and writing the cache back must give the input's
// announced bytes exactly; a file it refuses gives a reason and leaves the cache untouched.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/formats/mdd.h"
#include "fuzz/fuzz_target.h"

namespace {

std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int FuzzMdd(const uint8_t* data, std::size_t size) {
    ept_fuzz::Run run;
    const std::string file = ept_fuzz::WriteInput("input.mdd", data, size).string();
    app::mdd::Cache cache;
    cache.times = {7.0f};  // what a refusal must leave
    std::string error, warning;
    if (!app::mdd::Read(file, ept_fuzz::MemoryCap, cache, error, warning)) {
        if (error.empty()) ept_fuzz::Fail("a refused file without a reason");
        if (cache.times != std::vector<float>{7.0f} || !cache.frames.empty())
            ept_fuzz::Fail("a refusal changed the cache");
        return 0;
    }
    if (cache.frames.empty() || cache.frames.front().empty()) ept_fuzz::Fail("a cache taken without points");
    if (cache.times.size() != cache.frames.size()) ept_fuzz::Fail("a time count other than the frame count");
    // The counts, a time per frame, the points.
    const std::size_t announced = 8 + cache.frames.size() * (4 + 12 * cache.frames.front().size());
    if (announced > size) ept_fuzz::Fail("more read than the file holds");
    if ((announced < size) == warning.empty()) ept_fuzz::Fail("trailing bytes and the warning disagree");

    const std::string copy = (ept_fuzz::WorkFolder() / "copy.mdd").string();
    if (!app::mdd::Write(copy, cache, error)) ept_fuzz::Fail("a cache read cannot be written: " + error);
    if (FileBytes(copy) != std::string(reinterpret_cast<const char*>(data), announced))
        ept_fuzz::Fail("written back, the cache differs from the file");
    return 0;
}

EPT_FUZZ_TARGET(FuzzMdd)
