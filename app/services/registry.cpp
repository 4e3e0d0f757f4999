/*
 * Holds what the module registers, its plug-ins and dialog descriptions, and lets the host look up
 * and call it. RegisterPluginEntry checks and copies a record into a Plugin; the scene then finds
 * node types through NodeTypeRecord, and the host runs commands through CallCommand. A command's
 * object is destroyed once, by DestroyCommandObjects, while its Plugin stays listed until
 * ResetRegistry. Three switches make registrations or the description library fail on demand.
 */
#include "app/services/registry.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/scene/scene.h"
#include "app/services/guarded.h"
#include "app/services/table.h"
#include "app/services/values.h"

namespace app::registry {
namespace {

// One registration. Only the record that matches kind is filled in; the other stays zeroed.
// commandDestroyed matters for commands alone.
struct Plugin {
    int32_t kind;
    int32_t id;
    std::string name;
    EptCommandRecord command{};
    EptNodeTypeRecord nodeType{};
    bool commandDestroyed = false;
};

// Held by pointer so the records handed out stay where they are while more plug-ins register.
std::vector<std::unique_ptr<Plugin>> plugins;
std::vector<DescriptionInfo> descriptions;
int registrationsUntilRefusal = 0;
bool descriptionsRefused = false;
bool descriptionLibraryRemoved = false;

// An id is unique only within its kind: the key, sequence and track types can share one.
Plugin* Find(int32_t kind, int32_t id) {
    for (const auto& plugin : plugins)
        if (plugin->kind == kind && plugin->id == id) return plugin.get();
    return nullptr;
}

// The command whose object is still alive.
Plugin* FindCommand(int32_t id) {
    Plugin* plugin = Find(EPT_KIND_COMMAND, id);
    return plugin && !plugin->commandDestroyed ? plugin : nullptr;
}

// A record with a gap is refused at registration, so CallCommand and DestroyCommandObjects call
// its entries without testing them for null.
bool CommandRecordComplete(const EptCommandRecord& record) {
    return record.Destroy && record.object && record.Run && record.QueryState && record.Restore &&
           record.IgnoreValue;
}

bool NodeTypeRecordComplete(int32_t kind, const EptNodeTypeRecord& record) {
    if (!record.Destroy || !record.Allocate) return false;
    // Runs over the numbers NodeOperationEntry knows; its range and that switch must change
    // together, because a number missing there answers 0 and would refuse every node type.
    for (int operation = 1; operation <= 13; ++operation)
        if (NodeOperationEntry(record, operation) == 0) return false;
    // Evaluate is asked of tracks only; a key or sequence may leave it null.
    return kind != EPT_KIND_TRACK || record.Evaluate;
}

int32_t RegisterPluginEntry(int32_t api, int32_t kind, int32_t pluginId, const EptText* name,
                            const void* record, int32_t recordSize) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        // Counts every call, even one the checks below would refuse. After RefuseRegistration(3)
        // two calls pass this line, the third is refused, and the counter rests at 0, which
        // disarms it.
        if (registrationsUntilRefusal > 0 && --registrationsUntilRefusal == 0) return 0;
        if (api != EPT_REGISTER_API || record == nullptr) return 0;
        auto plugin = std::make_unique<Plugin>();
        plugin->kind = kind;
        plugin->id = pluginId;
        plugin->name = TextString(name);
        // A destroyed command still counts as taken here, so its id is free again only after
        // ResetRegistry.
        if (plugin->name.empty() || Find(kind, pluginId)) return 0;
        switch (kind) {
            case EPT_KIND_COMMAND:
                // The size must match exactly before the copy, which would otherwise read past a
                // shorter record or take one of another layout.
                if (recordSize != static_cast<int32_t>(sizeof(EptCommandRecord))) return 0;
                std::memcpy(&plugin->command, record, sizeof(EptCommandRecord));
                if (!CommandRecordComplete(plugin->command)) return 0;
                break;
            case EPT_KIND_KEY:
            case EPT_KIND_SEQUENCE:
            case EPT_KIND_TRACK:
                if (recordSize != static_cast<int32_t>(sizeof(EptNodeTypeRecord))) return 0;
                std::memcpy(&plugin->nodeType, record, sizeof(EptNodeTypeRecord));
                if (!NodeTypeRecordComplete(kind, plugin->nodeType)) return 0;
                break;
            default: return 0;
        }
        // Reached only when every check has passed; an early return drops the new Plugin and
        // leaves the list as it was.
        plugins.push_back(std::move(plugin));
        return 1;
    });
}

int32_t RegisterDescriptionEntry(int32_t id, const char* name, EptResources* resources) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        if (descriptionsRefused || name == nullptr) return 0;
        // The parameter has the namespace's name, but a name before :: is never looked up as a
        // variable, so the call still reaches the namespace.
        const resources::Description* description = resources::FindDescription(resources, name);
        if (!description) return 0;
        // Descriptions are unique by id alone; the same name may be registered again under another
        // id.
        for (const DescriptionInfo& known : descriptions)
            if (known.id == id) return 0;
        descriptions.push_back({id, *description});
        return 1;
    });
}

const EptDescriptionService DescriptionLibrary{EPT_DESCRIPTION_LIBRARY_VERSION, RegisterDescriptionEntry};

const void* FindLibraryEntry(int32_t libraryId) {
    // Removal affects later lookups only: a pointer the module already got still works, and
    // RefuseDescriptions is what stops that one.
    if (libraryId == EPT_DESCRIPTION_LIBRARY && !descriptionLibraryRemoved) return &DescriptionLibrary;
    return nullptr;
}

}  // namespace

std::vector<PluginInfo> Plugins() {
    std::vector<PluginInfo> list;
    for (const auto& plugin : plugins) list.push_back({plugin->kind, plugin->id, plugin->name});
    return list;
}

std::vector<DescriptionInfo> Descriptions() { return descriptions; }

// Unlike CallCommand, this also answers for a command whose object is destroyed, so the record's
// object may be gone. The pointer holds until ResetRegistry.
const EptCommandRecord* CommandRecord(int32_t id) {
    Plugin* plugin = Find(EPT_KIND_COMMAND, id);
    return plugin ? &plugin->command : nullptr;
}

const EptNodeTypeRecord* NodeTypeRecord(int32_t kind, int32_t id) {
    // Without this a command's id would yield its unused, zeroed node type record.
    if (kind != EPT_KIND_KEY && kind != EPT_KIND_SEQUENCE && kind != EPT_KIND_TRACK) return nullptr;
    Plugin* plugin = Find(kind, id);
    return plugin ? &plugin->nodeType : nullptr;
}

uintptr_t NodeOperationEntry(const EptNodeTypeRecord& record, int operation) {
    // Generic because the entries need not share one function type; as plain addresses they can be
    // returned alike, with 0 for a null entry.
    auto address = [](auto entry) { return reinterpret_cast<uintptr_t>(entry); };
    switch (operation) {
        case 1: return address(record.Initialize);
        case 2: return address(record.Ignore2);
        case 3: return address(record.AnswerOne3);
        case 4: return address(record.AnswerOne4);
        case 5: return address(record.HandleMessage);
        case 6: return address(record.AnswerOne6);
        case 7: return address(record.Ignore7);
        case 8: return address(record.AnswerZero8);
        case 9: return address(record.AnswerZero9);
        case 10: return address(record.AnswerZero10);
        case 11: return address(record.AnswerOne11);
        case 12: return address(record.AnswerOne12);
        case 13: return address(record.AnswerOne13);
        default: return 0;
    }
}

void RefuseRegistration(int n) { registrationsUntilRefusal = std::max(n, 0); }
void RefuseDescriptions(bool refuse) { descriptionsRefused = refuse; }
void RemoveDescriptionLibrary(bool removed) { descriptionLibraryRemoved = removed; }

// Calls one dispatch entry of a registered command with its object and the host's value.
template <auto Entry, class Value>
std::optional<int32_t> CallCommand(int32_t id, Value value) {
    // Empty means that no live command has this id, which keeps it apart from a command that ran
    // and answered 0. The Plugin stays in place even if the command registers more plug-ins while
    // it runs.
    Plugin* plugin = FindCommand(id);
    if (!plugin) return std::nullopt;
    return (plugin->command.*Entry)(plugin->command.object, value);
}

std::optional<int32_t> RunCommand(int32_t id, EptDocument* document) {
    return CallCommand<&EptCommandRecord::Run>(id, document);
}

std::optional<int32_t> QueryCommandState(int32_t id, EptDocument* document) {
    return CallCommand<&EptCommandRecord::QueryState>(id, document);
}

std::optional<int32_t> RestoreCommand(int32_t id, void* hostData) {
    return CallCommand<&EptCommandRecord::Restore>(id, hostData);
}

void DestroyCommandObjects() {
    for (const auto& plugin : plugins) {
        // Skipping the marked ones makes a second call harmless: ModuleFile::End destroys the
        // objects, and ResetRegistry comes by here again when the file is unloaded.
        if (plugin->kind != EPT_KIND_COMMAND || plugin->commandDestroyed) continue;
        // Marked first: the destructor may call back into the host.
        plugin->commandDestroyed = true;
        plugin->command.Destroy(plugin->command.object, EPT_NODE_DESTROY_FREE);
    }
}

}  // namespace app::registry

namespace app {

void InstallRegistry(EptHostInterface& table) {
    // These go into the table without GuardedEntry: RegisterPluginEntry guards its own body, and
    // FindLibraryEntry does nothing that throws.
    table.RegisterPlugin = registry::RegisterPluginEntry;
    table.FindLibrary = registry::FindLibraryEntry;
    // Saved scenes and the node entries make nodes of the types registered here.
    scene::SetNodeTypeLookup(registry::NodeTypeRecord);
}

void ResetRegistry() {
    // Before the clear, since dropping a Plugin frees only the host's copy of the record and would
    // leave the module's object undestroyed. Destroy runs the module's code, so the file must
    // still be loaded.
    registry::DestroyCommandObjects();
    registry::plugins.clear();
    registry::descriptions.clear();
    registry::registrationsUntilRefusal = 0;
    registry::descriptionsRefused = false;
    registry::descriptionLibraryRemoved = false;
}

}  // namespace app
