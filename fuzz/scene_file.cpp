// Saved scenes as the host loads them with the module in place: the module is started with the
// host's table, loads its resources and registers its plug-ins, so every track, sequence and key of
// the input is made by the module's allocators and initialised by its types. The input is a
// ".eptscene" file beside a small point cache. A scene that loads is saved and loaded again, which
// must give the same file, and both documents are played at a few frames, which must show the same
// points. A scene that does not load leaves no document and no loose node, and says why on one line.
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/scene/animation.h"
#include "app/scene/scene.h"
#include "app/scene/scene_file.h"
#include "app/scene/scene_input.h"
#include "app/services/registry.h"
#include "app/services/table.h"
#include "fuzz/fuzz_target.h"
#include "host/host_api.h"
#include "sources/main.h"

namespace {

namespace fs = std::filesystem;
namespace scene = app::scene;

// Before the first key, between keys of the seeds, and after the last.
constexpr double PlayedFrames[] = {0.0, 1.5, 1e6};

void AppendLittle(std::string& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// cache/walk_000<frame>.ept beside the scene, two points each at (frame, frame, frame) and
// (frame, -frame, 0): the files the seeds' keys name, so that playing them reads real frames.
void WriteCache(const fs::path& folder) {
    fs::create_directories(folder);
    for (uint32_t frame = 0; frame < 3; ++frame) {
        const float value = static_cast<float>(frame);
        std::string bytes;
        AppendLittle(bytes, 2);
        for (float coordinate : {value, value, value, value, -value, 0.0f})
            AppendLittle(bytes, std::bit_cast<uint32_t>(coordinate));
        std::ofstream(folder / ("walk_000" + std::to_string(frame) + ".ept"), std::ios::binary) << bytes;
    }
}

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CollectPoints(const std::vector<EptObject*>& objects, std::vector<uint32_t>& bits) {
    for (EptObject* object : objects) {
        for (const EptPoint& point : scene::Points(object))
            for (float coordinate : {point.x, point.y, point.z})
                bits.push_back(std::bit_cast<uint32_t>(coordinate));
        CollectPoints(scene::Children(object), bits);
    }
}

// Every object's points after each played frame, bit for bit (NaN payloads included).
std::vector<uint32_t> Played(EptDocument* document) {
    std::vector<uint32_t> bits;
    for (double frame : PlayedFrames) {
        app::animation::EvaluateDocument(document, frame);
        CollectPoints(scene::Objects(document), bits);
    }
    return bits;
}

EptDocument* Load(const fs::path& file, std::string& error) {
    const std::size_t documentsBefore = scene::Documents().size();
    error.clear();
    EptDocument* document = app::LoadSceneInput(file.string(), error);
    if (document) return document;
    if (scene::Documents().size() != documentsBefore)
        ept_fuzz::Fail("a scene that did not load left a document");
    if (scene::LooseNodeCount() != 0) ept_fuzz::Fail("a scene that did not load left loose nodes");
    if (error.rfind(file.string() + ": ", 0) != 0 || error.find('\n') != std::string::npos)
        ept_fuzz::Fail("the reason is not one line naming the file: " + error);
    return nullptr;
}

fs::path Save(EptDocument* document, const fs::path& file) {
    std::string error;
    // A loaded scene holds only what a file can say, so nothing of it can be refused.
    if (!app::SaveScene(document, file.string(), error))
        ept_fuzz::Fail("a loaded scene did not save: " + error);
    return file;
}

}  // namespace

int FuzzSceneFile(const uint8_t* data, std::size_t size) {
    ept_fuzz::Run run;
    const fs::path folder = ept_fuzz::WorkFolder() / "scene";
    static const bool cacheWritten = (WriteCache(folder / "cache"), true);
    (void)cacheWritten;
    const fs::path input = ept_fuzz::WriteInput("scene/input.eptscene", data, size);
    const EptHostInterface* table = app::HostInterface();

    if (module_main(EPT_ACTION_START, reinterpret_cast<intptr_t>(table), 0, EPT_FUZZ_MODULE_PATH) != 1)
        ept_fuzz::Fail("the module refused to start");
    if (module_main(EPT_ACTION_MESSAGE, EPT_MESSAGE_LOAD_RESOURCES, 0, nullptr) != 1)
        ept_fuzz::Fail("the module found no resources beside " EPT_FUZZ_MODULE_PATH);
    if (module_main(EPT_ACTION_REGISTER, 0, 0, nullptr) != 1) ept_fuzz::Fail("the module registered nothing");

    std::string error;
    if (EptDocument* loaded = Load(input, error)) {
        const std::string saved = FileBytes(Save(loaded, folder / "saved.eptscene"));
        EptDocument* again = Load(folder / "saved.eptscene", error);
        if (!again) ept_fuzz::Fail("a saved scene did not load again: " + error);
        if (FileBytes(Save(again, folder / "again.eptscene")) != saved)
            ept_fuzz::Fail("a saved scene loaded again saves to other bytes");
        if (Played(loaded) != Played(again)) ept_fuzz::Fail("a saved scene loaded again plays other points");
        scene::FreeDocument(again);
        scene::FreeDocument(loaded);
    }

    // As a host ends a module: the objects it registered go first.
    app::registry::DestroyCommandObjects();
    module_main(EPT_ACTION_END, 0, 0, nullptr);
    return 0;
}

EPT_FUZZ_TARGET(FuzzSceneFile)
