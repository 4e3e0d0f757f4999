/*
 * Loads the ".res" files of a folder into one owned set and answers lookups by id or name through
 * the pointer handed out for it. Load, Free, the Find functions and the leak report share one list
 * of live sets, and a handle counts only while its address is in that list. Lookups compare
 * addresses before reading anything, so an unknown pointer gives null. The table entries at the
 * end adapt these functions for the module.
 */
#include "app/services/resources.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/files/file_contents.h"
#include "app/files/shown_name.h"
#include "app/services/guarded.h"
#include "app/services/table.h"
#include "app/services/values.h"

namespace app::resources {
namespace {

// Owns every loaded set. The sets sit behind unique_ptr, so a handle given out keeps its address
// when this vector grows or an entry is erased.
std::vector<std::unique_ptr<EptResources_>> live;

// Compares addresses only and never reads through the argument, so null or an already freed handle
// can be passed.
EptResources_* FindLive(EptResources* resources) {
    for (const auto& handle : live)
        if (handle.get() == resources) return handle.get();
    return nullptr;
}

}  // namespace

// All or nothing: the set joins the live list only after every file has parsed. On success error
// is left untouched, so callers must go by the returned pointer.
EptResources* Load(const std::string& folder, std::string* error) {
    auto refuse = [&](const std::string& why) -> EptResources* {
        if (error) *error = why;
        return nullptr;
    };
    namespace fs = std::filesystem;
    std::error_code failure;
    std::vector<fs::path> files;
    if (folder.empty()) return refuse("no resource folder given");
    fs::directory_iterator entries(folder, failure);
    if (failure) return refuse(ShownName(folder) + ": no such folder");
    for (; entries != fs::directory_iterator(); entries.increment(failure)) {
        std::string name = entries->path().filename().string();
        // The size test leaves out a file named just ".res"; "a.res", with five characters, is
        // taken.
        if (name.size() > 4 && name.ends_with(".res") && entries->is_regular_file(failure))
            files.push_back(entries->path());
        // Must come before the loop's increment, which writes failure again and would hide an
        // error from is_regular_file. When increment itself fails, the iterator becomes the end
        // and the check after the loop reports it.
        if (failure) break;
    }
    if (failure) return refuse(ShownName(folder) + ": cannot list the folder");
    if (files.empty()) return refuse(ShownName(folder) + ": no .res file");
    // Directory order is unspecified; sorting makes the files reach Parse in the same order on
    // every run.
    std::sort(files.begin(), files.end());

    // Held by unique_ptr until the end, so each refusal below also discards what was parsed so
    // far.
    auto resources = std::make_unique<EptResources_>();
    resources->folder = folder;
    std::string reason;
    for (const fs::path& file : files) {
        std::string contents;
        if (!ReadWholeFile(file.string(), contents))
            return refuse(ShownName(file.string()) + ": cannot read");
        if (!Parse(contents, file.string(), *resources, reason)) return refuse(reason);
    }
    live.push_back(std::move(resources));
    return live.back().get();
}

void Free(EptResources* resources) {
    auto found =
        std::find_if(live.begin(), live.end(), [&](const auto& handle) { return handle.get() == resources; });
    // Erasing destroys the set, so strings, dialogs and descriptions found through this handle
    // must not be used afterwards.
    if (found != live.end()) live.erase(found);
}

const std::string* FindString(EptResources* resources, int32_t id) {
    EptResources_* loaded = FindLive(resources);
    if (!loaded) return nullptr;
    auto found = loaded->strings.find(id);
    return found == loaded->strings.end() ? nullptr : &found->second;
}

const DialogLayout* FindDialog(EptResources* resources, int32_t id) {
    EptResources_* loaded = FindLive(resources);
    if (!loaded) return nullptr;
    auto found = loaded->dialogs.find(id);
    return found == loaded->dialogs.end() ? nullptr : &found->second;
}

const Description* FindDescription(EptResources* resources, std::string_view name) {
    EptResources_* loaded = FindLive(resources);
    if (!loaded) return nullptr;
    auto found = loaded->descriptions.find(name);
    return found == loaded->descriptions.end() ? nullptr : &found->second;
}

std::size_t LiveHandles() { return live.size(); }

std::string LeakReport() {
    std::string report;
    for (const auto& handle : live) report += "resources of " + handle->folder + " still loaded\n";
    return report;
}

}  // namespace app::resources

namespace app {
namespace {

// The module names its own folder; its resource files sit in the res/ folder beside it.
EptResources* LoadResourcesEntry(const EptPath* moduleFolder) {
    // Calls Load without an error argument, so the module sees only null and the reason is
    // dropped.
    return Guarded<EptResources*>(nullptr, [&]() -> EptResources* {
        std::string folder = PathString(moduleFolder);
        // An empty folder joined with "res" would give the relative path "res", read from the
        // working directory, so it is refused first.
        if (folder.empty()) return nullptr;
        return resources::Load((std::filesystem::path(folder) / resources::ResourceFolderName).string());
    });
}

void FreeResourcesEntry(EptResources* resources) { resources::Free(resources); }

// A missing id still overwrites out, with an empty text; only the result, 0 against 1, tells it
// from a string that is really empty.
int32_t GetResourceStringEntry(EptResources* resources, int32_t id, EptText* out) {
    return Guarded<int32_t>(0, [&] {
        const std::string* text = resources::FindString(resources, id);
        SetText(out, text ? *text : std::string());
        return text ? 1 : 0;
    });
}

}  // namespace

void InstallResources(EptHostInterface& table) {
    table.LoadResources = LoadResourcesEntry;
    table.FreeResources = FreeResourcesEntry;
    table.GetResourceString = GetResourceStringEntry;
}

// Destroys every set; handles the module still holds are then no longer in the list.
void ResetResources() { resources::live.clear(); }

}  // namespace app
