// The options several commands share: --module, and those of playback.
#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>

#include "app/cli/commands.h"

namespace app::cli {
namespace {

// True only if the whole text is one number. std::from_chars stops at the first character that
// does not fit, so "12x" leaves end before the x and fails, as do a leading space or "+" and a
// number too big for a double.
bool ParseNumber(std::string_view text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

bool WholeFrameRate(const CLI::App& command, double given, int32_t& rate) {
    // 29.97 fails because its floor is 29. The bound of 1e9 keeps the cast within int32_t, whose
    // largest value is 2147483647; it also stops infinity, which equals its own floor, while NaN
    // fails the first comparison.
    if (given == std::floor(given) && std::abs(given) <= 1e9) {
        rate = static_cast<int32_t>(given);
        return true;
    }
    // A stream prints 29.97 as it was typed, where std::to_string would show 29.970000.
    std::ostringstream text;
    text << given;
    UsageError(command, "--fps: " + text.str() +
                            ": the document's frame rate is a whole number of frames a second; give one");
    return false;
}

// Keeps a reference to modulePath, so the string has to outlive the parse; the commands hold it in
// options shared with their run.
void AddModuleOption(CLI::App& command, std::string& modulePath) {
    command.add_option("--module", modulePath, "the module file to load (default: ept_module.so beside ept)");
}

void AddPlaybackOptions(CLI::App& command, PlaybackOptions& options, bool withFrameRate) {
    command.add_option("SCENE", options.request.scene, "a saved scene (.eptscene) or an OBJ file")
        ->required();
    command.add_option("--cache", options.cache,
                       "fill a point-cache track from this folder first, as ept fill does (not saved)");
    command.add_flag(
        "--force", options.request.force,
        "with --cache, fill even when ept check finds that the folder will not play as it should");
    command.add_option("--frames", options.frames,
                       "FIRST:LAST, the frames to play (default: the point-cache tracks' whole range)");
    command.add_option("--step", options.request.step,
                       "frames from one evaluation to the next (default 1; 0.5 "
                       "plays the blends in between)");
    // Without the option the pointer stays null, and FinishPlaybackOptions tests the pointer
    // before asking whether the option was given.
    if (withFrameRate)
        options.frameRateOption = command.add_option("--fps", options.frameRate,
                                                     "the document's frame rate, set before anything else");
    AddModuleOption(command, options.modulePath);
}

// To be called after the parse and before the playback. Each step moves only what was given, so
// whatever is left out stays unset in the request, and each false follows a line already told.
bool FinishPlaybackOptions(CLI::App& command, PlaybackOptions& options) {
    if (!options.cache.empty()) options.request.cache = options.cache;
    if (options.frameRateOption && *options.frameRateOption) {
        int32_t rate = 0;
        if (!WholeFrameRate(command, options.frameRate, rate)) return false;
        options.request.frameRate = rate;
    }
    // Asks whether the option was given, not whether its text is empty, so an empty --frames is
    // refused instead of quietly playing the default range.
    if (command.count("--frames")) {
        const std::size_t colon = options.frames.find(':');
        double first = 0, last = 0;
        // "1:24" splits into 1 and 24; "1:2:3" splits at the first colon and fails on "2:3". The
        // test for a missing colon has to come first, as npos + 1 wraps to 0 and the second part
        // would be the whole text.
        if (colon == std::string::npos ||
            !ParseNumber(std::string_view(options.frames).substr(0, colon), first) ||
            !ParseNumber(std::string_view(options.frames).substr(colon + 1), last)) {
            UsageError(command, "--frames: " + options.frames + ": give FIRST:LAST, two frame numbers");
            return false;
        }
        options.request.first = first;
        options.request.last = last;
    }
    // Last, so that the playback's own check judges the request with cache, frame rate and range
    // all in place; its problems are told as usage errors of this command.
    Problems problems = TellingProblems(&command);
    return playback::CheckRequest(options.request, problems);
}

}  // namespace app::cli
