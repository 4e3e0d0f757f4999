#include "app/jobs/play_targets.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "app/files/name_gate.h"
#include "app/files/shown_name.h"
#include "app/formats/obj_frames.h"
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

// A file the run reads, and what it is to the run.
struct ReadFile {
    std::string path;
    std::string role;
};

void CollectKeyFiles(EptObject* object, std::vector<ReadFile>& files) {
    for (EptNode* track : scene::Tracks(object))
        for (EptNode* sequence : scene::Children(track)) {
            const std::filesystem::path folder = scene::Parameter(sequence, PathParameter);
            for (EptNode* key : scene::Children(sequence))
                files.push_back({(folder / scene::Parameter(key, PathParameter)).string(),
                                 "a point file of " + Quoted(object->name) + "'s track"});
        }
}

// The frame an OBJ frame's name stands for, when it is one of object's.
bool ObjFrameOf(const std::string& fileName, const std::string& objectName, std::size_t& frame) {
    const std::string stem = GateFileName(objectName, 0).component + "_";
    if (fileName.size() < stem.size() + 8 || fileName.compare(0, stem.size(), stem) != 0 ||
        !fileName.ends_with(".obj"))
        return false;
    const std::string digits = fileName.substr(stem.size(), fileName.size() - stem.size() - 4);
    if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    frame = std::stoull(digits);
    return ObjFrameFileName(objectName, frame) == fileName;
}

}  // namespace

std::string PlayTargetName(const std::string& objectName, PlayFormat format, std::size_t frame) {
    switch (format) {
        case PlayFormat::Pc2: return GateFileName(objectName, 0).component + ".pc2";
        case PlayFormat::Mdd: return GateFileName(objectName, 0).component + ".mdd";
        case PlayFormat::Obj: break;
    }
    return ObjFrameFileName(objectName, frame);
}

bool CheckPlayTargets(EptDocument* document, const std::vector<EptObject*>& objects,
                      const std::string& sceneFile, const std::string& folder, PlayFormat format,
                      std::size_t firstNumber, std::size_t frames, std::ostream& err) {
    std::map<std::string, const EptObject*> owners;
    for (const EptObject* object : objects) {
        if (object->name.find('\0') != std::string::npos) {
            err << "ept: " << Quoted(object->name)
                << ": the object's name holds a NUL character, which no file name can; nothing written\n";
            return false;
        }
        const std::string target = PlayTargetName(object->name, format);
        const auto [owner, first] = owners.emplace(GateFileName(object->name, 0).component, object);
        if (!first) {
            err << "ept: " << Quoted(owner->second->name) << " and " << Quoted(object->name)
                << ": both would be written to " << ShownName(target) << "; nothing written (rename one)\n";
            return false;
        }
    }

    // Only a file in the output folder can be replaced; it is found by its folder's identity, so a
    // second name for that folder (a link, "..") is no way around the check.
    FileId outFolder;
    if (frames == 0 || !IdOf(folder, outFolder)) return true;
    std::vector<ReadFile> reads{{sceneFile, "the scene"}};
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
        for (const EptObject* object : objects) {
            std::size_t frame = 0;
            const bool replaced = format == PlayFormat::Obj
                                      ? ObjFrameOf(name, object->name, frame) && frame >= firstNumber &&
                                            frame - firstNumber < frames
                                      : name == PlayTargetName(object->name, format);
            if (!replaced) continue;
            err << "ept: " << ShownName(read.path) << ": " << read.role
                << ", which the frames would replace; nothing written (give --out another folder)\n";
            return false;
        }
    }
    return true;
}

}  // namespace app::jobs
