// ept play: a scene played back, with --out every animated object's frames written out.
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/formats/cache_formats.h"
#include "app/jobs/play_job.h"
#include "app/words/made.h"

namespace app::cli {
namespace {

// "... and, with --out, write ..." of the play command's description: how each layout of files
// holds the frames.
std::string WrittenAs() {
    // One list for each way of splitting the frames into files; the two layouts that write a file
    // a frame share perFrame, as the sentence says the same of both.
    std::string perFrame, perObject, perScene;
    // Two titles A and B end up as "A or B"; the first goes in without a joiner.
    auto add = [](std::string& listed, std::string_view title) {
        listed += (listed.empty() ? "" : " or ") + std::string(title);
    };
    for (const CacheFormat& format : CacheFormats()) {
        switch (format.layout) {
            case FileLayout::PerObjectAndFrame:
            case FileLayout::PerSceneAndFrame: add(perFrame, format.title); break;
            case FileLayout::PerObject: add(perObject, format.title); break;
            case FileLayout::PerScene: add(perScene, format.title); break;
        }
    }
    // A layout that no format has leaves its list empty and drops out here, so the help offers no
    // way without a format behind it.
    std::vector<std::string> ways;
    if (!perFrame.empty()) ways.push_back("as " + perFrame + " files");
    if (!perObject.empty()) ways.push_back("one " + perObject + " file each");
    if (!perScene.empty()) ways.push_back("one " + perScene + " file of the whole scene");
    std::string text;
    // Commas between the ways, " or " before the last: three come out as "a, b or c", two as "a or
    // b", one alone.
    for (std::size_t i = 0; i < ways.size(); ++i)
        text += (i == 0 ? "" : i + 1 == ways.size() ? " or " : ", ") + ways[i];
    return text;
}

// --format's help: every format's name, with what it adds.
std::string FormatHelp() {
    // Formats x, y and z, with y the default and carrying a note, give "x, y (note; default) or
    // z".
    std::string text;
    const auto formats = CacheFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const CacheFormat& format = formats[i];
        if (i > 0) text += i + 1 == formats.size() ? " or " : ", ";
        text += format.name;
        // Told by address, not by name: this holds as long as DefaultCacheFormat returns a
        // reference into the same table that CacheFormats lists.
        const bool isDefault = &format == &DefaultCacheFormat();
        // The brackets appear when there is something to put in them: "(note)", "(default)" or,
        // with both, "(note; default)".
        if (!format.note.empty() || isDefault)
            text += " (" + std::string(format.note) + (!format.note.empty() && isDefault ? "; " : "") +
                    (isDefault ? "default" : "") + ")";
    }
    return text;
}

// With CountsFrames, its exact opposite, this splits the formats in two, so that StartFrameHelp
// puts every format under one of its two defaults and none under both.
bool CountsFiles(const CacheFormat& format) { return format.time == TimeKept::FileNumbers; }
bool CountsFrames(const CacheFormat& format) { return !CountsFiles(format); }
bool Compresses(const CacheFormat& format) { return format.compresses; }
bool KeepsObjectsTogether(const CacheFormat& format) { return format.keepsObjectsTogether; }

// Built from the format table, so a format added there brings its own note and lands in the right
// group of defaults.
std::string StartFrameHelp() {
    std::string notes;
    for (const CacheFormat& format : CacheFormats())
        notes += (notes.empty() ? "" : ", ") + std::string(format.startFrameNote);
    return "the number the first played frame takes in the files written, for packages whose frames "
           "start elsewhere: " +
           notes + "; what is evaluated does not change (default: " +
           ListedFormats(&CacheFormat::title, CountsFrames) + " keep the frames played, " +
           ListedFormats(&CacheFormat::title, CountsFiles) + " frames count from 0)";
}

}  // namespace

Command AddPlay(CLI::App& ept) {
    struct Options {
        PlaybackOptions playback;
        std::string out;
        // Has to be a name from the table, since a run without --format looks up this very text.
        std::string format{DefaultCacheFormat().name};
        double startFrame = 0;
        bool compress = false;
        bool perObject = false;
    };
    // Shared with the returned closure: CLI11 writes into these fields when it parses, and the run
    // reads them, both after AddPlay has returned.
    auto options = std::make_shared<Options>();
    CLI::App* command = ept.add_subcommand(
        "play",
        "Play SCENE's point-cache tracks back: evaluate it at FIRST, FIRST + STEP, ... up to LAST and, with "
        "--out, write every animated object's frames " +
            WrittenAs());
    AddPlaybackOptions(*command, options->playback, true);
    command->add_option("--out", options->out,
                        "the folder for the frames (made when missing); without it the "
                        "frames are only evaluated");
    // IsMember gets every name of the table; that check is what lets the run look the format up
    // without testing for null.
    std::vector<std::string> names;
    for (const CacheFormat& format : CacheFormats()) names.emplace_back(format.name);
    command->add_option("--format", options->format, FormatHelp())->check(CLI::IsMember(names));
    command->add_option("--start-frame", options->startFrame, StartFrameHelp());
    command->add_flag("--compress", options->compress,
                      "for " + ListedFormats(&CacheFormat::name, Compresses) +
                          ": store the vertex streams compressed (EXT_meshopt_compression, which the "
                          "file then requires), for pages where size matters; some importers do not read it");
    command->add_flag(
        "--per-object", options->perObject,
        "for " + ListedFormats(&CacheFormat::name, KeepsObjectsTogether) +
            ": one file per object and frame, also for a scene whose objects came in one file a "
            "frame (which otherwise plays back so, every object in a file SCENE_0000." +
            std::string(DefaultCacheFormat().suffix) + ", ...)");
    // The run goes from the cheap checks to the costly work: the playback options, then the
    // options that need --out, then the request as a whole, and after these the module and the
    // scene.
    return {
        command, [options, command] {
            // Usage errors before the module loads.
            if (!FinishPlaybackOptions(*command, options->playback)) return 2;
            // The request keeps a pointer to this entry, so the entry must last until Play is
            // done.
            const CacheFormat& format = *CacheFormatNamed(options->format);  // IsMember checked it
            jobs::PlayRequest request;
            request.playback = options->playback.request;
            request.format = &format;
            // Asked by count, not by an empty text, so that --out given with an empty name still
            // counts as given. Without --out, outFolder stays as PlayRequest sets it up.
            if (command->count("--out")) request.outFolder = options->out;
            // These four shape the files written and would do nothing without --out, so they are
            // refused instead of ignored. The first one given, in this order, is named: --compress
            // and --per-object together, without --out, complain of --compress and return 2.
            for (const char* option : {"--format", "--start-frame", "--compress", "--per-object"})
                if (!command->count("--out") && command->count(option))
                    return UsageError(
                        *command, std::string(option) + ": give --out FOLDER too, the folder to write into");
            request.compress = options->compress;
            request.perObject = options->perObject;
            // Passed on only when given: 0 is a start frame one may ask for, so the field's 0
            // cannot stand for "not given", where the formats differ in what they do.
            if (command->count("--start-frame")) request.startFrame = options->startFrame;
            // This list serves the check before the module loads. The lambda below has a parameter
            // of the same name, the list RunPlayback makes, and the exit code of the playback
            // comes from that one.
            Problems problems = TellingProblems(command);
            if (!jobs::CheckPlayRequest(request, problems)) return ExitCode(problems);
            // The lambda holds request by reference, which works because RunPlayback calls it
            // before it returns.
            return RunPlayback(*command, options->playback, [&](EptDocument* document, Problems& problems) {
                const jobs::PlayedTo played = jobs::Play(document, request, problems);
                if (played.played.filled) std::cout << words::FilledTrackLine(*played.played.filled) << "\n";
                // A playback that had problems but got some frames done still gets its line; one
                // with no frames gets it only when the problems count as whole.
                if (played.played.frames > 0 || problems.Whole())
                    std::cout << words::PlayedLine(played, request) << "\n";
            });
        }};
}

}  // namespace app::cli
