// The host side of the module's dialogs: handles, windows built from layout resources, and the
// scripting calls through which the command line and tests act as the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/services/resources.h"
#include "host/host_api.h"

struct EptDialog_ {
    struct Control {
        app::resources::Control::Kind kind;
        int32_t id;
        std::string label;
        std::string text;  // fields only
    };

    EptDialogRoutine routine = nullptr;
    void* dialogObject = nullptr;
    bool open = false;
    int32_t pluginId = 0;
    int32_t kind = 0;          // as given to OpenDialog; 0 for a restored window
    void* hostData = nullptr;  // as given to RestoreDialog
    int32_t layoutId = 0;      // of the last layout loaded; 0 for none
    std::string title;
    std::vector<Control> controls;
};

namespace app::dialogs {

std::vector<EptDialog*> OpenDialogs();      // in the order they opened
EptDialog* OpenDialogOf(int32_t pluginId);  // the open window of that plug-in; null when none
bool IsOpen(EptDialog* dialog);
std::size_t LiveHandles();  // made and not destroyed yet

// As the user: sets a field's text and tells the dialog, with a command of the field's id.
// False when the window is not open or has no such field.
bool Type(EptDialog* dialog, int32_t fieldId, std::string text);
// As the user: presses a button, which sends its command; answers the routine's answer.
// nullopt when the window is not open or has no such button.
std::optional<int32_t> Press(EptDialog* dialog, int32_t buttonId);
// The user closes the window: the dialog hears EPT_DIALOG_CLOSED. False when it was not open.
bool CloseWindow(EptDialog* dialog);

std::string FieldText(EptDialog* dialog, int32_t fieldId);  // empty when no such field

}  // namespace app::dialogs
