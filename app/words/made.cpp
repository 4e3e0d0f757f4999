/*
 * Puts what finished jobs report into the lines people read: files written, tracks filled,
 * playback timed, demo stages done. The functions take a result by const reference and return
 * text; they keep no state between calls, so their order is free. Counts go through Counted for
 * the plural. DemoStageLine builds its text from the same functions that word a single conversion,
 * fill, playback or page, so a change of wording there changes the demo's lines too.
 */
#include "app/words/made.h"

#include <cstdio>
#include <filesystem>

#include "app/files/shown_name.h"
#include "app/scene/scene.h"
#include "app/words/convert_words.h"
#include "app/words/sentence.h"

namespace app::words {
namespace {

// "48 frames in 12.3 ms, 0.256 ms a frame".
std::string TimingText(std::size_t frames, double seconds) {
    char text[96];
    // 0.0123 s over 48 frames gives 12.3 ms and 12.3 / 48 = 0.256 ms a frame. With no frames the
    // mean is given as 0, which avoids dividing by zero.
    std::snprintf(text, sizeof text, "%s in %.1f ms, %.3f ms a frame", Counted(frames, "frame").c_str(),
                  seconds * 1e3, frames ? seconds * 1e3 / static_cast<double>(frames) : 0.0);
    return text;
}

}  // namespace

std::string WrittenLine(const jobs::WrittenPointFile& file) {
    // The test asks whether a count is there, not whether it is above 0: a file of no points reads
    // "0 points".
    return ShownName(file.path) + ": " + (file.points ? Counted(*file.points, "point") : "written");
}

std::string FilledTrackLine(const jobs::FilledTrack& track) {
    return ShownObject(track.objectName) + ": point-cache track from " + ShownName(track.folder) + ": " +
           Counted(track.keys, "key") + ", frames " + Number(track.firstFrame) + " to " +
           Number(track.lastFrame) + "; the object has " +
           Counted(track.pointCacheTracks, "point-cache track") +
           (track.pointCacheTracks > 1 ? " (each fill adds one; the last one plays)" : "");
}

std::string SavedLine(const std::string& scene) { return ShownName(scene) + ": scene saved"; }

std::string ConvertedLine(const jobs::Converted& converted) {
    // The count of mesh objects is turned into an optional double; an absent one stays absent and
    // does not become 0.
    return ConvertedCounts(
        converted.objFiles,
        converted.meshObjects ? std::optional<double>(*converted.meshObjects) : std::nullopt,
        converted.written.size());
}

std::string PlayedLine(const jobs::PlayedTo& played, const jobs::PlayRequest& request) {
    std::string line = "played " + TimingText(played.played.frames, played.played.seconds);
    // Both are needed: the result tells how many files were written, the request tells where to
    // and in which format. request.format is dereferenced here, so it must point to a format.
    if (played.out && request.outFolder)
        line += "; wrote " + Counted(played.out->files.size(), std::string(request.format->title) + " file") +
                " of " + Counted(played.out->objects, "animated object") + " to " +
                ShownName(*request.outFolder);
    return line;
}

// The size is rounded to the nearest MB by adding half of one before dividing: 1,600,000 bytes
// give 2, 1,300,000 give 1, and less than 524,288 give 0.
std::string ViewedLine(const jobs::Viewed& viewed) {
    return ShownName(viewed.page.value_or("")) + ": view page, " + Counted(viewed.played.frames, "frame") +
           " of " + Counted(viewed.points, "point") + " at " + Significant(viewed.rate) +
           " frames a second, " + std::to_string((viewed.bytes + 512 * 1024) / (1024 * 1024)) +
           " MB; open it in a browser";
}

std::string PluginLines(const std::vector<registry::PluginInfo>& plugins) {
    std::string lines;
    for (const registry::PluginInfo& plugin : plugins)
        lines += std::string(scene::KindWord(plugin.kind)) + " " + std::to_string(plugin.id) + " " +
                 plugin.name + "\n";
    return lines;
}

std::string DemoPlanLine(const jobs::DemoPlan& plan) {
    return "ept demo: a flag of " + std::to_string(plan.points) + " points waving for " +
           std::to_string(plan.frameCount) + " frames, in " + plan.folder;
}

std::string DemoStageLine(const jobs::DemoStage& stage, const jobs::DemoPlan& plan) {
    std::string title, made;
    switch (stage.number) {
        case 1:
            title = "the host writes OBJ frames";
            made = Counted(stage.objFiles, "OBJ file") + " in " + plan.frames;
            break;
        case 2:
            title = "ept convert frames cache";
            made = ConvertedLine(stage.converted) + " in " + plan.cache;
            break;
        case 3:
            title = "ept fill frames/flag_0000.obj cache -o flag.eptscene";
            // The track's line comes first if the stage has a track; the three spaces set the
            // scene's line under the title, past "3. ".
            made =
                (stage.track ? FilledTrackLine(*stage.track) + "\n" : "") + "   scene saved as " + plan.scene;
            break;
        case 4: {
            title = "ept play flag.eptscene --step 0.5 --out play";
            // PlayedLine reads the folder and the format from a request, so one is made up here
            // with the folder alone set; its format is the default one.
            jobs::PlayRequest request;
            request.outFolder = plan.played;
            made = PlayedLine(stage.played, request);
            break;
        }
        case 5:
            title = "ept view flag.eptscene -o flag.html";
            made = ViewedLine(stage.viewed);
            break;
        default: break;
    }
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms", stage.milliseconds);
    return std::to_string(stage.number) + ". " + title + " (" + took + "): " + made;
}

std::string DemoEndLine(const jobs::DemoPlan& plan) {
    return "Look at the result: open " + (std::filesystem::path(plan.played) / "flag_0000.obj").string() +
           " (and the frames beside it) in any modelling package, or " + plan.page + " in a browser.";
}

}  // namespace app::words
