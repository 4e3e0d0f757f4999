// The folder converter on 24 OBJ frames of 100,000 points each (a grid, its triangles among them),
// run as ept convert runs it: the dialog's fields typed, its run button pressed. The baseline is
// tinyobjloader's whole-file reader (LoadObj) reading the same 24 files alone, in the same
// iterations; "ratio" is converter time over baseline time.
#include <tiny_obj_loader.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/against_baseline.h"
#include "host/host.h"
#include "app/formats/module_contract.h"
#include "app/services/dialogs.h"
#include "app/services/table.h"
#include "app/services/messages.h"
#include "app/scene/obj_document.h"
#include "app/services/registry.h"
#include "app/scene/scene.h"
#include "sources/main.h"

namespace {

constexpr int FileCount = 24;
constexpr int GridSide = 316;  // 316 x 316 = 99,856 points, and their ~200,000 triangles
constexpr int PointsPerFile = GridSide * GridSide;

// The frames of a wave running over the grid, one file each.
void WriteFrame(const std::string& file, int frame) {
    std::ofstream out(file);
    out << "o Wave\n";
    for (int row = 0; row < GridSide; ++row)
        for (int column = 0; column < GridSide; ++column)
            out << "v " << column * 0.01f << " " << row * 0.01f << " " << 0.1f * ((row + column + frame) % 17)
                << "\n";
    for (int row = 0; row + 1 < GridSide; ++row)
        for (int column = 0; column + 1 < GridSide; ++column) {
            const int corner = row * GridSide + column + 1;  // OBJ counts from 1
            out << "f " << corner << " " << corner + 1 << " " << corner + GridSide << "\n";
            out << "f " << corner + 1 << " " << corner + GridSide + 1 << " " << corner + GridSide << "\n";
        }
}

// One host with the module's code started and registered as ept has it, and the frames on disk.
class Scenario {
public:
    Scenario() {
        ept_bench::BindFreshHost();
        // The module finds its res/ folder beside the file it is told it was loaded from.
        const std::string modulePath =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ept_module.so").string();
        if (module_main(EPT_ACTION_START, reinterpret_cast<intptr_t>(app::HostInterface()), 0,
                        modulePath.c_str()) != 1 ||
            module_main(EPT_ACTION_MESSAGE, EPT_MESSAGE_LOAD_RESOURCES, 0, nullptr) != 1 ||
            module_main(EPT_ACTION_REGISTER, 0, 0, nullptr) != 1)
            std::abort();
        std::filesystem::create_directories(Source());
        for (int i = 0; i < FileCount; ++i) {
            files_.push_back(Source() + "/frame_" + std::to_string(1000 + i) + ".obj");
            WriteFrame(files_.back(), i);
        }
    }

    std::string Source() const { return folder_.File("frames"); }
    std::string Target() const { return folder_.File("cache"); }
    const std::vector<std::string>& Files() const { return files_; }

private:
    ept_bench::ScratchFolder folder_;
    std::vector<std::string> files_;
};

Scenario& Shared() {
    static Scenario scenario;
    return scenario;
}

void ConvertFolder() {
    if (!app::registry::RunCommand(app::ConverterCommandId, nullptr)) std::abort();
    EptDialog* dialog = app::dialogs::OpenDialogOf(app::ConverterCommandId);
    if (!dialog) std::abort();
    app::dialogs::Type(dialog, app::ConverterSourceField, Shared().Source());
    app::dialogs::Type(dialog, app::ConverterTargetField, Shared().Target());
    app::dialogs::Press(dialog, app::ConverterRunButton);
}

void LoadEveryFileWithLoadObj() {
    for (const std::string& file : Shared().Files()) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warnings, errors;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warnings, &errors, file.c_str())) std::abort();
        if (attrib.vertices.size() != 3 * std::size_t{PointsPerFile}) std::abort();
        benchmark::DoNotOptimize(attrib.vertices.data());
    }
}

void BM_ConvertFolder(benchmark::State& state) {
    int64_t bytes = 0;
    for (const std::string& file : Shared().Files())
        bytes += static_cast<int64_t>(std::filesystem::file_size(file));
    std::filesystem::create_directories(Shared().Target());
    ept_bench::AgainstBaseline(state, bytes, ConvertFolder, LoadEveryFileWithLoadObj);
    if (std::filesystem::file_size(Shared().Target() + "/frame_1000.ept") != 4 + 12 * uint64_t{PointsPerFile})
        std::abort();
}

// Where the converter's time goes: the host's loading of the same files as documents, alone.
void LoadEveryFileAsDocument() {
    for (const std::string& file : Shared().Files()) {
        EptDocument* document = app::LoadObjDocument(file);
        if (!document) std::abort();
        app::scene::FreeDocument(document);
    }
}

void BM_LoadDocuments(benchmark::State& state) {
    int64_t bytes = 0;
    for (const std::string& file : Shared().Files())
        bytes += static_cast<int64_t>(std::filesystem::file_size(file));
    ept_bench::AgainstBaseline(state, bytes, LoadEveryFileAsDocument, LoadEveryFileWithLoadObj);
}

BENCHMARK(BM_ConvertFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadDocuments)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
