/*
 * Collects the files a document's playback reads, so that a command can hold its output against
 * them. Both public lists share the walk over objects, tracks, sequences and keys, and differ only
 * in when the scene file is listed.
 */
#include "app/jobs/playback_inputs.h"

#include <filesystem>

#include "app/scene/scene.h"
#include "app/scene/scene_input.h"
#include "app/services/file_search.h"
#include "app/services/module_contract.h"

namespace app::jobs {

void AddKeyFileInputs(EptDocument* document, CommandInputs& inputs) {
    const std::string documentPath = scene::DocumentPath(document);
    for (EptObject* object : scene::AllObjects(document))
        for (EptNode* track : scene::Tracks(object))
            for (EptNode* sequence : scene::Children(track)) {
                const std::filesystem::path folder = scene::Parameter(sequence, PathParameter);
                for (EptNode* key : scene::Children(sequence)) {
                    const std::string name = scene::Parameter(key, PathParameter);
                    // A key without a name adds nothing. The search is tried only when Add answers
                    // false for the path in the sequence's folder; an absolute name replaces that
                    // folder when joined.
                    if (name.empty() || inputs.Add((folder / name).string(), InputRole::TrackPointFile))
                        continue;
                    if (const std::string found = LocateBeside(documentPath, name); !found.empty())
                        inputs.Add(found, InputRole::TrackPointFile);
                }
            }
}

CommandInputs PlaybackInputs(EptDocument* document, const std::string& sceneFile) {
    CommandInputs inputs;
    inputs.Add(sceneFile, InputRole::Scene);
    AddKeyFileInputs(document, inputs);
    return inputs;
}

CommandInputs SaveInputs(EptDocument* document, const std::string& sceneFile) {
    CommandInputs inputs;
    // A scene in any other form stays listed, so a save is kept off it.
    if (!IsSavedSceneInput(sceneFile)) inputs.Add(sceneFile, InputRole::Scene);
    AddKeyFileInputs(document, inputs);
    return inputs;
}

}  // namespace app::jobs
