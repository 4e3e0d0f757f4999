#include "sources/main.h"

#include <cstring>
#include <initializer_list>

#include "host/host.h"
#include "host/resource_files.h"
#include "sources/animator.h"
#include "sources/exporter.h"
#include "sources/konverter.h"
#include "sources/module_resources.h"
#include "sources/registration.h"
#include "sources/trackfiller.h"

namespace ept {
namespace {

// The plug-ins in registration order, one row each: the export command, the converter, the three
// point-cache types, the track filler.
constexpr std::initializer_list<PluginRow> PluginTable = {
    CommandRow<ExportCommand, ExportCommandSite>(ExportCommandId, 10012),
    CommandRow<ConverterCommand, ConverterCommandSite>(ConverterId, 10019),
    AnimatorRow(PointCachePluginId, 10005, PointCacheNodeTypes),
    CommandRow<TrackFillerCommand, TrackFillerCommandSite>(TrackFillerCommandId, 10008),
};

int32_t StartCounter = 0;                     // starts not yet matched by ends
const EptHostInterface* HostTable = nullptr;  // the table of the first accepted start
char ModulePath[1024] = {};
ModuleResourceHolder ModuleResources;  // a static, so unloading the module gives them back too

bool Started() { return StartCounter > 0; }

// Only the first start tests and remembers anything. A refused start leaves no trace, so that the
// host's next start is tested afresh.
int32_t Start(intptr_t first, const char* path) {
    if (StartCounter++ != 0) return EPT_ANSWER_SUCCESS;
    const auto* table = reinterpret_cast<const EptHostInterface*>(first);
    if (!table || table->version < EPT_MINIMUM_INTERFACE_VERSION || !path ||
        std::strlen(path) >= sizeof ModulePath) {  // a cut path would name another file
        --StartCounter;
        return EPT_ANSWER_REFUSED;
    }
    HostTable = table;
    host::BindInterface(HostTable);
    std::memcpy(ModulePath, path, std::strlen(path) + 1);
    return EPT_ANSWER_SUCCESS;
}

int32_t End() {
    if (!Started()) return EPT_ANSWER_SUCCESS;  // an end without a start changes nothing
    if (--StartCounter == 0) ModuleResources.Release();
    return EPT_ANSWER_SUCCESS;
}

int32_t Message(intptr_t id) {
    switch (id) {
        case EPT_MESSAGE_NONE: return EPT_ANSWER_SUCCESS;
        case EPT_MESSAGE_LOAD_RESOURCES:
            return Started() && ModuleResources.Load(ModulePath) ? EPT_ANSWER_SUCCESS : EPT_ANSWER_UNHANDLED;
        default: return EPT_ANSWER_UNHANDLED;
    }
}

int32_t Register() {
    if (!Started()) return 0;
    return RegisterPlugins(std::span<const PluginRow>(PluginTable.begin(), PluginTable.size()))
               ? EPT_ANSWER_SUCCESS
               : 0;
}

}  // namespace

host::Text GetModuleString(int32_t id) {
    if (!ModuleResources.IsLoaded()) return host::Text();
    return host::GetResourceString(ModuleResources.Handle(), id);
}

EptResources* ModuleResourceHandle() { return ModuleResources.Handle(); }

}  // namespace ept

extern "C" int32_t module_main(int32_t action, intptr_t first, intptr_t, const char* third) {
    switch (action) {
        case EPT_ACTION_START: return ept::Start(first, third);
        case EPT_ACTION_REGISTER: return ept::Register();
        case EPT_ACTION_END: return ept::End();
        case EPT_ACTION_QUERY: return EPT_ANSWER_QUERY;
        case EPT_ACTION_MESSAGE: return ept::Message(first);
        default: return EPT_ANSWER_UNHANDLED;
    }
}
