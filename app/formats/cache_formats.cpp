/*
 * Holds the table of exchange formats and answers questions about its rows: lookup by name or
 * suffix, file layout, file names, start frames and lists for messages. PlayFileName and
 * PlayFileFrame are inverses for layouts with a file per frame, the second checking its answer by
 * calling the first. Everything works from the constant table, so no call depends on an earlier
 * one.
 */
#include "app/formats/cache_formats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "app/files/name_gate.h"
#include "app/formats/gltf.h"
#include "app/formats/mdd.h"
#include "app/formats/obj_frames.h"
#include "app/formats/pc2.h"

namespace app {
namespace {

// The order of the rows counts: the first is the default, and ListedFormats names them in this
// order. A null reader is what makes a format one that is written but not imported.
const CacheFormat Formats[] = {
    {.name = "obj",
     .suffix = "obj",
     .title = "OBJ",
     .note = "one file per object and frame, or a file a frame of every object for a scene that came so, "
             "with the scene's faces, texture coordinates and materials",
     .startFrameNote = "OBJ frames numbered from F (then a whole number, 0 or more)",
     .time = TimeKept::FileNumbers,
     .layout = FileLayout::PerObjectAndFrame,
     .startFrames = StartFrames::WholeFromZero,
     .mostStartFrame = MostNumberedStartFrame,
     .compresses = false,
     .keepsObjectsTogether = true,
     .writer = ObjFramesWriter,
     .reader = nullptr,
     .fuzzTarget = ""},
    {.name = "pc2",
     .suffix = "pc2",
     .title = "PC2",
     .note = "",
     .startFrameNote = "the PC2 start frame",
     .time = TimeKept::StartAndRate,
     .layout = FileLayout::PerObject,
     .startFrames = StartFrames::Any,
     .mostStartFrame = MostFloatStartFrame,
     .compresses = false,
     .keepsObjectsTogether = false,
     .writer = pc2::PlayWriter,
     .reader = pc2::ImportReader,
     .fuzzTarget = "pc2"},
    {.name = "mdd",
     .suffix = "mdd",
     .title = "MDD",
     .note = "",
     .startFrameNote = "MDD times from F / fps seconds on",
     .time = TimeKept::Seconds,
     .layout = FileLayout::PerObject,
     .startFrames = StartFrames::Any,
     .mostStartFrame = MostFloatSecondsFrame,
     .compresses = false,
     .keepsObjectsTogether = false,
     .writer = mdd::PlayWriter,
     .reader = mdd::ImportReader,
     .fuzzTarget = "mdd"},
    {.name = "gltf",
     .suffix = "glb",
     .title = "glTF",
     .note = "one glTF 2.0 binary of the whole scene, its motion as morph targets, for web viewers and "
             "game engines",
     .startFrameNote = "glTF times from F / fps seconds on (then 0 or more)",
     .time = TimeKept::Seconds,
     .layout = FileLayout::PerScene,
     .startFrames = StartFrames::FromZero,
     .mostStartFrame = MostFloatSecondsFrame,
     .compresses = true,
     .keepsObjectsTogether = false,
     .writer = gltf::PlayWriter,
     .reader = nullptr,
     .fuzzTarget = ""},
};

bool SameLetters(std::string_view a, std::string_view b) {
    // Given both ends, equal also refuses strings of different lengths. The letters are taken as
    // unsigned char because tolower is undefined for negative values other than EOF.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::span<const CacheFormat> CacheFormats() { return Formats; }

const CacheFormat& DefaultCacheFormat() { return Formats[0]; }

const CacheFormat* CacheFormatNamed(std::string_view name) {
    for (const CacheFormat& format : Formats)
        if (format.name == name) return &format;
    return nullptr;
}

const CacheFormat* ImportedCacheFormat(std::string_view suffix) {
    // Rows without a reader are passed over, so "PC2" finds the pc2 row while "obj" finds none.
    for (const CacheFormat& format : Formats)
        if (IsImported(format) && SameLetters(format.suffix, suffix)) return &format;
    return nullptr;
}

bool IsImported(const CacheFormat& format) { return format.reader != nullptr; }

FileLayout PlayLayout(const CacheFormat& format, bool objectsTogether) {
    // A scene whose objects came together changes the layout of OBJ alone, as its row is the one
    // that sets keepsObjectsTogether; glTF stays at one file for the scene.
    return format.keepsObjectsTogether && objectsTogether ? FileLayout::PerSceneAndFrame : format.layout;
}

bool FilePerFrame(FileLayout layout) {
    return layout == FileLayout::PerObjectAndFrame || layout == FileLayout::PerSceneAndFrame;
}

bool NamedAfterScene(FileLayout layout) {
    return layout == FileLayout::PerScene || layout == FileLayout::PerSceneAndFrame;
}

std::string PlayFileName(const CacheFormat& format, std::string_view base, std::size_t frame) {
    return PlayFileName(format, format.layout, base, frame);
}

std::string PlayFileName(const CacheFormat& format, FileLayout layout, std::string_view base,
                         std::size_t frame) {
    const std::string suffix(format.suffix);
    // The frame is left out of the name here, whatever the caller passed.
    if (!FilePerFrame(layout)) return GateFileName(base, 0).component + "." + suffix;
    char number[32];
    // Four digits are the least, not the most: frame 12 gives "_0012." and frame 12345 gives
    // "_12345.". Even a 64-bit frame of 20 digits fits the buffer.
    std::snprintf(number, sizeof number, "_%04zu.", frame);
    return GateFileName(base, 0).component + number + suffix;
}

std::optional<std::size_t> PlayFileFrame(const CacheFormat& format, FileLayout layout,
                                         std::string_view fileName, std::string_view base) {
    if (!FilePerFrame(layout)) return std::nullopt;
    // The base passes the same gate as in PlayFileName, so that a name the gate changes is still
    // recognised.
    const std::string stem = GateFileName(base, 0).component + "_";
    // The length is tested first: it keeps the index of the dot in range and leaves at least four
    // characters for the number.
    if (fileName.size() < stem.size() + 4 + 1 + format.suffix.size() || !fileName.starts_with(stem) ||
        !fileName.ends_with(format.suffix) || fileName[fileName.size() - format.suffix.size() - 1] != '.')
        return std::nullopt;
    const std::size_t ending = 1 + format.suffix.size();
    // For "ball_0012.obj" and the base "ball", assuming the gate leaves it as it is, the stem
    // takes 5 characters and the ending 4 of the 13, which leaves "0012".
    const std::string_view digits = fileName.substr(stem.size(), fileName.size() - stem.size() - ending);
    // Nineteen digits stay below 2^64, so stoull cannot throw for being out of range.
    if (digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const std::size_t frame = std::stoull(std::string(digits));
    // "_00012" is no name of frame 12: that one is "_0012".
    if (PlayFileName(format, layout, base, frame) != fileName) return std::nullopt;
    return frame;
}

std::string StartFrameRefusal(const CacheFormat& format, double start) {
    // NaN needs the test of its own, since it compares false with every limit and would pass the
    // second one.
    if (!std::isfinite(start) || std::fabs(start) > format.mostStartFrame) {
        // The largest limit is written short; the others are whole numbers, so the cast to an
        // integer drops nothing: "16777216".
        const std::string most = format.mostStartFrame == MostNumberedStartFrame
                                     ? "1e9"
                                     : std::to_string(static_cast<int64_t>(format.mostStartFrame));
        return "give a frame number between -" + most + " and " + most + ", which " +
               std::string(format.title) + " files keep exactly";
    }
    // The limit is tested before the kind of number. A start of 2.5 is refused for OBJ but taken
    // for PC2 and glTF; -1 is refused for OBJ and glTF.
    if (format.startFrames == StartFrames::WholeFromZero && (start < 0 || start != std::floor(start)))
        return std::string(format.title) + " frames are numbered by whole numbers, 0 or more";
    if (format.startFrames == StartFrames::FromZero && start < 0)
        return std::string(format.title) + " times start at 0 s, so the first frame is 0 or more";
    return {};
}

std::string ListedFormats(std::string_view CacheFormat::*field, bool (*keep)(const CacheFormat&),
                          std::string_view before) {
    // The words are gathered first because the joining word depends on which is last: one word
    // stands alone, two are joined by " or ", and none gives an empty string.
    std::vector<std::string_view> words;
    for (const CacheFormat& format : Formats)
        if (!keep || keep(format)) words.push_back(format.*field);
    std::string listed;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) listed += i + 1 == words.size() ? " or " : ", ";
        listed += std::string(before) + std::string(words[i]);
    }
    return listed;
}

}  // namespace app
