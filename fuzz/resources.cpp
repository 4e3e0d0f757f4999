// The module's resource files as the host parses them: the input is the one ".res" file beside the
// module file, and the module is started, loads its resources, registers its plug-ins (which reads
// their names and descriptions), has the dialogs of its layouts built and is ended, as the host
// does it.
#include <string>

#include "app/services/registry.h"
#include "app/services/resources.h"
#include "app/services/table.h"
#include "fuzz/fuzz_target.h"
#include "host/host_api.h"
#include "sources/main.h"

namespace {

int32_t IgnoreDialogMessages(void*, int32_t, int32_t, void*) { return 0; }

}  // namespace

int FuzzResources(const uint8_t* data, std::size_t size) {
    ept_fuzz::Run run;
    ept_fuzz::WriteInput("res/input.res", data, size);
    const std::string modulePath = (ept_fuzz::WorkFolder() / "ept_module.so").string();
    const EptHostInterface* table = app::HostInterface();

    if (module_main(EPT_ACTION_START, reinterpret_cast<intptr_t>(table), 0, modulePath.c_str()) != 1)
        ept_fuzz::Fail("the module refused to start");
    module_main(EPT_ACTION_MESSAGE, EPT_MESSAGE_LOAD_RESOURCES, 0, nullptr);
    module_main(EPT_ACTION_REGISTER, 0, 0, nullptr);
    if (EptResources* resources = ept::ModuleResourceHandle()) {
        // Each layout the file gives, built into a window as a dialog of the module would have it.
        EptDialog* dialog = table->CreateDialogHandle(IgnoreDialogMessages, nullptr);
        for (const auto& [id, layout] : resources->dialogs) table->LoadDialogLayout(dialog, id, resources);
        table->DestroyDialogHandle(dialog);
    }
    // As a host ends a module: the objects it registered go first.
    app::registry::DestroyCommandObjects();
    module_main(EPT_ACTION_END, 0, 0, nullptr);
    return 0;
}

EPT_FUZZ_TARGET(FuzzResources)
