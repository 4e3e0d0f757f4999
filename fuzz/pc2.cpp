// PC2 caches as ept import reads them: the input is the file, read by the host's PC2 reader. A file
// it takes must hold what its header announces, and writing the cache back must give the input's
// announced bytes exactly; a file it refuses gives a reason and leaves the cache untouched.
#include <fstream>
#include <iterator>
#include <string>

#include "app/formats/pc2.h"
#include "fuzz/fuzz_target.h"

namespace {

std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int FuzzPc2(const uint8_t* data, std::size_t size) {
    ept_fuzz::Run run;
    const std::string file = ept_fuzz::WriteInput("input.pc2", data, size).string();
    app::pc2::Cache cache;
    cache.startFrame = 7.0f;  // what a refusal must leave
    std::string error, warning;
    if (!app::pc2::Read(file, ept_fuzz::MemoryCap, cache, error, warning)) {
        if (error.empty()) ept_fuzz::Fail("a refused file without a reason");
        if (cache.startFrame != 7.0f || !cache.samples.empty()) ept_fuzz::Fail("a refusal changed the cache");
        return 0;
    }
    if (cache.samples.empty() || cache.samples.front().empty())
        ept_fuzz::Fail("a cache taken without points");
    const std::size_t announced = 32 + 12 * cache.samples.size() * cache.samples.front().size();
    if (announced > size) ept_fuzz::Fail("more read than the file holds");
    if ((announced < size) == warning.empty()) ept_fuzz::Fail("trailing bytes and the warning disagree");

    const std::string copy = (ept_fuzz::WorkFolder() / "copy.pc2").string();
    if (!app::pc2::Write(copy, cache, error)) ept_fuzz::Fail("a cache read cannot be written: " + error);
    if (FileBytes(copy) != std::string(reinterpret_cast<const char*>(data), announced))
        ept_fuzz::Fail("written back, the cache differs from the file");
    return 0;
}

EPT_FUZZ_TARGET(FuzzPc2)
