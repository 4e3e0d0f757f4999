#include "app/jobs/play_targets.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "app/files/command_inputs.h"
#include "app/files/name_gate.h"
#include "app/jobs/playback_inputs.h"
#include "app/scene/scene.h"

namespace app::jobs {

bool CheckPlayTargets(EptDocument* document, const std::vector<EptObject*>& objects,
                      const std::string& sceneFile, const std::string& folder, const CacheFormat& format,
                      FileLayout layout, std::size_t firstNumber, std::size_t frames, Problems& problems) {
    // The names the files are made from: the scene's for a layout of files of the scene, else each object's.
    std::vector<std::string> bases;
    if (NamedAfterScene(layout)) bases.push_back(std::filesystem::path(sceneFile).stem().string());
    std::map<std::string, const EptObject*> owners;
    const std::size_t lastNumber = firstNumber + (frames == 0 ? 0 : frames - 1);
    for (const EptObject* object : objects) {
        if (NamedAfterScene(layout)) break;
        // The longest name the object's files get: its last frame's, for a file a frame.
        const std::string longest = PlayFileName(format, object->name, lastNumber);
        const std::string component = GateFileName(object->name, 0).component;
        const std::size_t added = longest.size() - component.size();
        const GatedName gated = GateFileName(object->name, added);
        if (!gated) {
            problems.Add(NameProblem(gated, object->name, added));
            return false;
        }
        const std::string target = PlayFileName(format, object->name);
        const auto [owner, first] = owners.emplace(component, object);
        if (!first) {
            problems.Add(Problem(ProblemKind::TargetsCollide, Weight::Failure, owner->second->name)
                             .With(Name::Object, object->name)
                             .With(Name::File, target));
            return false;
        }
        bases.push_back(object->name);
    }

    // Only a file in the output folder can be replaced: its entries that the frames would write are
    // looked up by what they are, so that no second name of an input (a link, a hard link, the
    // folder under another name) is a way around the check.
    std::error_code error;
    if (frames == 0 || !std::filesystem::is_directory(folder, error)) return true;
    const CommandInputs inputs = PlaybackInputs(document, sceneFile);
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const bool written = std::any_of(bases.begin(), bases.end(), [&](const std::string& base) {
            if (!FilePerFrame(layout)) return name == PlayFileName(format, layout, base);
            const std::optional<std::size_t> frame = PlayFileFrame(format, layout, name, base);
            return frame && *frame >= firstNumber && *frame - firstNumber < frames;
        });
        if (written && !inputs.AllowWrite(entry->path().string(), problems)) return false;
    }
    return true;
}

}  // namespace app::jobs
