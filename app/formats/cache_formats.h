// The exchange formats a point cache leaves and enters ept in, one row each. `ept play --format`,
// `ept import`, their help and usage errors, Python and the tests take the formats from here, so a
// new format is its reader and writer and one row.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/formats/cache_io.h"
#include "app/formats/frame_writer.h"

namespace app {

// What a format stores of the played frames' time.
enum class TimeKept {
    FileNumbers,   // one file a frame, numbered in the order played
    StartAndRate,  // a start frame and the frames between two samples
    Seconds,       // a time in seconds for every frame, at the document's rate
};

// How a play's frames are laid out in files.
enum class FileLayout {
    PerObjectAndFrame,  // OBJECT_0000.SUFFIX, OBJECT_0001.SUFFIX, ...
    PerObject,          // OBJECT.SUFFIX
    PerScene,           // SCENE.SUFFIX, every object in it
    PerSceneAndFrame,   // SCENE_0000.SUFFIX, ..., every object in each
};

// The numbers a format's files can give the first frame written.
enum class StartFrames {
    Any,            // any frame number within the row's mostStartFrame
    FromZero,       // 0 or more, as times that start at 0 s
    WholeFromZero,  // a whole number, 0 or more, as file names count
};

// The farthest start frames from 0 that a format's files keep: past 2^24 a 32-bit float no longer
// holds every whole frame, and a time in seconds as one, frame / rate, lands within half a frame of
// its frame only up to 2^23; file numbers stop at a billion.
inline constexpr double MostFloatStartFrame = 16777216;
inline constexpr double MostFloatSecondsFrame = 8388608;
inline constexpr double MostNumberedStartFrame = 1e9;

struct CacheFormat {
    std::string_view name;    // as `--format` and Python's `format=` take it
    std::string_view suffix;  // of its files, without the dot
    std::string_view title;   // what lines call its files: "2 PC2 files"
    std::string_view note;    // what `--format`'s help says of it besides its name; may be empty
    // What `--start-frame` changes in its files, for the option's help.
    std::string_view startFrameNote;
    TimeKept time;
    FileLayout layout;
    StartFrames startFrames;
    double mostStartFrame;  // how far from 0 a start frame may be: its files keep no farther exactly
    bool compresses;        // takes `--compress`
    // Objects that came in one file a frame go out so, PerSceneAndFrame, unless `--per-object`.
    bool keepsObjectsTogether;
    std::unique_ptr<FrameWriter> (*writer)(const CacheFormat& format);  // given its own row
    // `ept import` reads the format when it has a reader; the reader's Open takes the file.
    std::unique_ptr<cache_io::FrameReader> (*reader)();
    // Every reader of outside input is fuzzed: its target's name in fuzz/targets.txt.
    std::string_view fuzzTarget;
};

// Every format, the default (`--format`'s) first.
std::span<const CacheFormat> CacheFormats();
const CacheFormat& DefaultCacheFormat();
// The format of that name; null for none.
const CacheFormat* CacheFormatNamed(std::string_view name);
// The format `ept import` reads from a file of that suffix (without the dot, any case); null for none.
const CacheFormat* ImportedCacheFormat(std::string_view suffix);

// How a play of the scene lays out its files: the format's layout, or for a format that keeps
// objects together, one file a frame of them all when the scene came so.
FileLayout PlayLayout(const CacheFormat& format, bool objectsTogether);
// Whether the layout writes a file for every frame.
bool FilePerFrame(FileLayout layout);
// Whether the layout's files are named after the scene rather than each object.
bool NamedAfterScene(FileLayout layout);

// The file a play writes for `base` (an object's name, or the scene's name for a layout of files
// of the scene); for a layout of a file per frame, that frame's. Made as the module names files
// after objects. Without a layout, the format's own.
std::string PlayFileName(const CacheFormat& format, FileLayout layout, std::string_view base,
                         std::size_t frame = 0);
std::string PlayFileName(const CacheFormat& format, std::string_view base, std::size_t frame = 0);
// For a layout of a file per frame: the frame that fileName stands for, when it is one of base's
// files; nullopt when it is none of them.
std::optional<std::size_t> PlayFileFrame(const CacheFormat& format, FileLayout layout,
                                         std::string_view fileName, std::string_view base);

// The reason a start frame cannot number the format's files; empty when it can.
std::string StartFrameRefusal(const CacheFormat& format, double start);

// "a, b or c" of a field of the formats (name, title, suffix), of those that `keep` takes when given,
// each after `before` (".pc2 or .mdd").
std::string ListedFormats(std::string_view CacheFormat::*field, bool (*keep)(const CacheFormat&) = nullptr,
                          std::string_view before = "");
// A format `ept import` reads.
bool IsImported(const CacheFormat& format);

}  // namespace app
