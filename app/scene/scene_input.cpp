#include "app/scene/scene_input.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "app/files/absolute_path.h"
#include "app/files/faults.h"
#include "app/files/file_contents.h"
#include "app/files/open_file.h"
#include "app/files/shown_name.h"
#include "app/formats/obj_reader.h"
#include "app/scene/obj_document.h"
#include "app/scene/scene_file.h"

namespace app {
namespace {

// The comparison is exact, so ".EPTSCENE" does not match and such a file is judged by its content.
bool HasSceneSuffix(const std::string& path) {
    return std::filesystem::path(path).extension() == ".eptscene";
}

// The file's first bytes, up to its first one that is no white space (or all of a file of white
// space): all that tells a saved scene by its content. False when the file cannot be read.
bool ReadHead(const std::string& file, std::string& head) {
    if (faults::ReadRefusal(file)) return false;
    std::string reason;
    const int descriptor = OpenForReading(file, reason);
    if (descriptor < 0) return false;
    head.clear();
    bool read = true;
    while (head.find_first_not_of(" \t\r\n") == std::string::npos) {
        char block[4096];
        const ssize_t got = ::read(descriptor, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        read = got >= 0;
        if (got <= 0) break;
        head.append(block, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return read;
}

}  // namespace

EptDocument* LoadSceneInput(const std::string& path, std::string& error) {
    const std::string file = AbsolutePath(path);
    if (HasSceneSuffix(file)) return LoadScene(file, error);

    // Only the head is read to tell the format, so that the loader is the one reader holding the file.
    std::string head;
    if (!ReadHead(file, head)) {
        error = ShownName(file) + ": " + UnreadableReason(file);
        return nullptr;
    }
    if (LooksLikeScene(head)) return LoadScene(file, error);
    std::string reason;
    if (EptDocument* document = LoadObjDocument(file, &reason)) return document;
    // Refused: a file whose statements are not even OBJ's is told as no OBJ file at all.
    std::string contents;
    if (ReadWholeFile(file, contents) && !LooksLikeObj(contents)) {
        error = ShownName(file) + ": neither a saved scene nor an OBJ file";
    } else {
        error = ShownName(file) + ": " + reason;
    }
    return nullptr;
}

scene::OwnedDocument LoadSceneInput(const std::string& path, Problems& problems) {
    std::string error;
    scene::OwnedDocument document(LoadSceneInput(path, error));
    if (!document) problems.Add(Problem(ProblemKind::SceneNotLoaded, Weight::Failure, path).Because(error));
    return document;
}

bool IsSavedSceneInput(const std::string& path) {
    const std::string file = AbsolutePath(path);
    std::string head;
    return HasSceneSuffix(file) || (ReadHead(file, head) && LooksLikeScene(head));
}

}  // namespace app
