#include "app/jobs/play_targets.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "app/files/name_gate.h"
#include "app/scene/scene.h"
#include "app/services/module_contract.h"

namespace app::jobs {
namespace {

using FileId = std::pair<dev_t, ino_t>;

bool IdOf(const std::string& path, FileId& id) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return false;
    id = {status.st_dev, status.st_ino};
    return true;
}

// A file the run reads, and whose it is: the scene's, or an object's track's.
struct ReadFile {
    std::string path;
    std::optional<std::string> object;
};

void CollectKeyFiles(EptObject* object, std::vector<ReadFile>& files) {
    for (EptNode* track : scene::Tracks(object))
        for (EptNode* sequence : scene::Children(track)) {
            const std::filesystem::path folder = scene::Parameter(sequence, PathParameter);
            for (EptNode* key : scene::Children(sequence))
                files.push_back({(folder / scene::Parameter(key, PathParameter)).string(), object->name});
        }
}

}  // namespace

bool CheckPlayTargets(EptDocument* document, const std::vector<EptObject*>& objects,
                      const std::string& sceneFile, const std::string& folder, const CacheFormat& format,
                      FileLayout layout, std::size_t firstNumber, std::size_t frames, Problems& problems) {
    // The names the files are made from: the scene's for a layout of files of the scene, else each object's.
    std::vector<std::string> bases;
    if (NamedAfterScene(layout)) bases.push_back(std::filesystem::path(sceneFile).stem().string());
    std::map<std::string, const EptObject*> owners;
    for (const EptObject* object : objects) {
        if (NamedAfterScene(layout)) break;
        if (object->name.find('\0') != std::string::npos) {
            problems.Add({ProblemKind::NameHoldsNul, Weight::Failure, object->name});
            return false;
        }
        const std::string target = PlayFileName(format, object->name);
        const auto [owner, first] = owners.emplace(GateFileName(object->name, 0).component, object);
        if (!first) {
            problems.Add(Problem(ProblemKind::TargetsCollide, Weight::Failure, owner->second->name)
                             .With(Name::Object, object->name)
                             .With(Name::File, target));
            return false;
        }
        bases.push_back(object->name);
    }

    // Only a file in the output folder can be replaced; it is found by its folder's identity, so a
    // second name for that folder (a link, "..") is no way around the check.
    FileId outFolder;
    if (frames == 0 || !IdOf(folder, outFolder)) return true;
    std::vector<ReadFile> reads{{sceneFile, std::nullopt}};
    for (EptObject* object : scene::AllObjects(document)) CollectKeyFiles(object, reads);
    std::set<FileId> seen;
    for (const ReadFile& read : reads) {
        FileId file, parent;
        const std::filesystem::path path(read.path);
        if (!IdOf(read.path, file) || !seen.insert(file).second ||
            !IdOf(path.parent_path().empty() ? "." : path.parent_path().string(), parent) ||
            parent != outFolder)
            continue;
        const std::string name = path.filename().string();
        for (const std::string& base : bases) {
            const std::optional<std::size_t> frame = PlayFileFrame(format, layout, name, base);
            const bool replaced = FilePerFrame(layout)
                                      ? frame && *frame >= firstNumber && *frame - firstNumber < frames
                                      : name == PlayFileName(format, layout, base);
            if (!replaced) continue;
            Problem replaces = Problem(ProblemKind::ReplacesInput, Weight::Failure, read.path)
                                   .With(Figure::Scene, !read.object.has_value());
            if (read.object) replaces.With(Name::Object, *read.object);
            problems.Add(std::move(replaces));
            return false;
        }
    }
    return true;
}

}  // namespace app::jobs
