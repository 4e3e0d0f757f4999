// The page of `ept view` for the demo's flag at 100k points over 48 frames: the page writer, frames
// packed, against the frames as they were carried before, base64 of the raw floats, written with
// plain stdio and renamed over the target. "ratio" is the writer's time over the baseline's;
// "frame_bytes_ratio" is the packed frames' text over the raw frames' text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/formats/base64.h"
#include "app/jobs/demo_flag.h"
#include "app/view/view_page.h"
#include "bench/against_baseline.h"

namespace {

const app::ViewAnimation& Flag() {
    static const app::ViewAnimation animation = [] {
        app::demo::FlagSize size;
        size.columns = 400;
        size.rows = 250;
        app::ViewAnimation made;
        made.title = "flag";
        made.faces = app::demo::FlagFaces(size);
        for (std::size_t frame = 0; frame < size.frames; ++frame) {
            made.frameNumbers.push_back(static_cast<int32_t>(frame));
            made.frameSeconds.push_back(static_cast<double>(frame) / 30);
            made.framePoints.push_back(app::demo::FlagPoints(size, frame));
        }
        return made;
    }();
    return animation;
}

// The frames' text in a page file: each frame's elements between its opening and "</script>".
std::size_t FrameText(const std::string& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) std::abort();
    std::string page(std::filesystem::file_size(file), '\0');
    if (std::fread(page.data(), 1, page.size(), in) != page.size()) std::abort();
    std::fclose(in);
    const std::string opening = "class=\"ept-frame\">";
    std::size_t text = 0;
    for (std::size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at + 1))
        text += page.find("</script>", at) - (at + opening.size());
    return text;
}

// Every frame as base64 of its floats in an element of its own, as the page carried them before.
void WriteRawFrames(const std::string& file) {
    const std::string partial = file + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out) std::abort();
    std::string element;
    for (const std::vector<EptPoint>& points : Flag().framePoints) {
        element = "<script type=\"application/octet-stream\" class=\"ept-frame\">";
        app::AppendBase64(element, points.data(), points.size() * sizeof(EptPoint));
        element += "</script>\n";
        std::fwrite(element.data(), 1, element.size(), out);
    }
    if (std::fclose(out) != 0 || std::rename(partial.c_str(), file.c_str()) != 0) std::abort();
}

void BM_ViewPageAgainstRawFrames(benchmark::State& state) {
    ept_bench::ScratchFolder folder;
    const std::string page = folder.File("flag.html"), raw = folder.File("raw.html");
    Flag();
    ept_bench::AgainstBaseline(
        state, 12 * 100'000 * 48,
        [&] {
            std::string error;
            if (!app::WriteViewPage(page, Flag(), error)) std::abort();
        },
        [&] { WriteRawFrames(raw); });
    state.counters["frame_bytes_ratio"] =
        static_cast<double>(FrameText(page)) / static_cast<double>(FrameText(raw));
    state.counters["page_mb"] = static_cast<double>(std::filesystem::file_size(page)) / 1e6;
}

BENCHMARK(BM_ViewPageAgainstRawFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
