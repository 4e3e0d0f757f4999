/*
 * Keeps the module's dialogs as records of controls and drives them through each dialog's own
 * routine. The table entries let the module create, open, fill and close a dialog, while Type,
 * Press and CloseWindow act as the user and pass the event to the routine. Opening calls the
 * routine to build, during which it can load a layout, and then to fill the fields. All of it
 * shares two lists, handles and openOrder, which must agree on what exists.
 */
#include "app/services/dialogs.h"

#include <algorithm>
#include <memory>

#include "app/services/guarded.h"
#include "app/services/table.h"
#include "app/services/values.h"

namespace app::dialogs {
namespace {

using Kind = resources::Control::Kind;

// Owns the dialogs. Each is a separate heap object, so pointers handed out stay valid while the
// vector grows; openOrder only borrows them.
std::vector<std::unique_ptr<EptDialog_>> handles;
std::vector<EptDialog*> openOrder;

// Compares addresses without following the argument, so null or a pointer that is not in handles
// yields nullptr.
EptDialog_* FindLive(EptDialog* dialog) {
    for (const auto& handle : handles)
        if (handle.get() == dialog) return handle.get();
    return nullptr;
}

// The result points into controls: loading a layout or opening the dialog again invalidates it.
EptDialog_::Control* FindControl(EptDialog_* dialog, int32_t id, Kind kind) {
    for (auto& control : dialog->controls)
        if (control.id == id && control.kind == kind) return &control;
    return nullptr;
}

void MarkClosed(EptDialog_* dialog) {
    dialog->open = false;
    openOrder.erase(std::remove(openOrder.begin(), openOrder.end(), dialog), openOrder.end());
}

// Builds the window through the dialog's routine, then lets it fill the fields.
int32_t OpenWindow(EptDialog_* dialog) {
    if (dialog->open) return 1;
    // An open dialog therefore has a routine, which Type, Press and CloseWindow rely on when they
    // call it untested.
    if (!dialog->routine) return 0;
    // Grows the list before anything changes, so a failed allocation here leaves the dialog closed
    // with its earlier controls.
    openOrder.reserve(openOrder.size() + 1);
    dialog->controls.clear();
    dialog->layoutId = 0;
    if (!dialog->routine(dialog->dialogObject, EPT_DIALOG_BUILD_LAYOUT, 0, nullptr)) return 0;
    dialog->open = true;
    openOrder.push_back(dialog);
    // The dialog already counts as open here, and the routine's answer to the fill does not undo
    // that.
    dialog->routine(dialog->dialogObject, EPT_DIALOG_FILL_FIELDS, 0, nullptr);
    return 1;
}

EptDialog* CreateDialogHandleEntry(EptDialogRoutine routine, void* dialogObject) {
    return Guarded<EptDialog*>(nullptr, [&] {
        auto dialog = std::make_unique<EptDialog_>();
        dialog->routine = routine;
        dialog->dialogObject = dialogObject;
        handles.push_back(std::move(dialog));
        return handles.back().get();
    });
}

void DestroyDialogHandleEntry(EptDialog* dialog) {
    auto found = std::find_if(handles.begin(), handles.end(),
                              [&](const auto& handle) { return handle.get() == dialog; });
    if (found == handles.end()) return;
    // Leaves openOrder before the object is freed, or that list would keep a dangling pointer. The
    // routine is not told.
    MarkClosed(found->get());
    handles.erase(found);
}

int32_t OpenDialogEntry(EptDialog* dialog, int32_t kind, int32_t pluginId, int32_t, int32_t, int32_t,
                        int32_t) {
    EptDialog_* live = FindLive(dialog);
    if (!live) return 0;
    return Guarded<int32_t>(0, [&] {
        // Set before OpenWindow because the routine runs inside it. Opening a dialog that is
        // already open succeeds but keeps its first kind and pluginId.
        if (!live->open) {
            live->kind = kind;
            live->pluginId = pluginId;
        }
        return OpenWindow(live);
    });
}

int32_t RestoreDialogEntry(EptDialog* dialog, int32_t pluginId, void* hostData) {
    EptDialog_* live = FindLive(dialog);
    if (!live) return 0;
    return Guarded<int32_t>(0, [&] {
        if (!live->open) {
            live->kind = 0;
            live->pluginId = pluginId;
            live->hostData = hostData;
        }
        return OpenWindow(live);
    });
}

// The module's own close: unlike CloseWindow, it does not call the routine.
int32_t CloseDialogEntry(EptDialog* dialog) {
    EptDialog_* live = FindLive(dialog);
    if (!live || !live->open) return 0;
    MarkClosed(live);
    return 1;
}

int32_t LoadDialogLayoutEntry(EptDialog* dialog, int32_t layoutId, EptResources* resources) {
    EptDialog_* live = FindLive(dialog);
    const resources::DialogLayout* layout = resources::FindDialog(resources, layoutId);
    if (!live || !layout) return 0;
    if (!layout->HoldsNeededControls()) return 0;  // the dialog's code would miss a control
    return Guarded<int32_t>(0, [&] {
        // Built aside, so a failure while copying leaves the earlier controls in place. The swap
        // replaces the whole set, along with any text held in its fields.
        std::vector<EptDialog_::Control> controls;
        for (const resources::Control& control : layout->controls)
            controls.push_back({control.kind, control.id, control.label, {}});
        live->controls = std::move(controls);
        live->title = layout->title;
        live->layoutId = layoutId;
        return 1;
    });
}

// Does not ask for an open dialog, so the routine can set fields while it is still building,
// before open is true.
int32_t SetDialogTextEntry(EptDialog* dialog, int32_t fieldId, const EptText* text) {
    EptDialog_* live = FindLive(dialog);
    EptDialog_::Control* field = live ? FindControl(live, fieldId, Kind::Field) : nullptr;
    if (!field) return 0;
    return Guarded<int32_t>(0, [&] {
        field->text = TextString(text);
        return 1;
    });
}

int32_t GetDialogTextEntry(EptDialog* dialog, int32_t fieldId, EptText* out) {
    EptDialog_* live = FindLive(dialog);
    EptDialog_::Control* field = live ? FindControl(live, fieldId, Kind::Field) : nullptr;
    if (!field) return 0;
    return Guarded<int32_t>(0, [&] {
        SetText(out, field->text);
        return 1;
    });
}

}  // namespace

// Answers a copy, so a caller can close dialogs while walking the list.
std::vector<EptDialog*> OpenDialogs() { return openOrder; }

// When several open dialogs share pluginId, the one opened earliest is found.
EptDialog* OpenDialogOf(int32_t pluginId) {
    for (EptDialog* dialog : openOrder)
        if (dialog->pluginId == pluginId) return dialog;
    return nullptr;
}

bool IsOpen(EptDialog* dialog) {
    EptDialog_* live = FindLive(dialog);
    return live && live->open;
}

std::size_t LiveHandles() { return handles.size(); }

bool Type(EptDialog* dialog, int32_t fieldId, std::string text) {
    EptDialog_* live = FindLive(dialog);
    EptDialog_::Control* field = live && live->open ? FindControl(live, fieldId, Kind::Field) : nullptr;
    if (!field) return false;
    // Stored before the routine runs, so that it reads the new text when it asks for the field.
    // The field pointer is not used after the call, since the routine may load another layout.
    field->text = std::move(text);
    live->routine(live->dialogObject, EPT_DIALOG_COMMAND, fieldId, nullptr);
    return true;
}

// An empty result means nothing was pressed, which keeps it apart from a routine that answered 0.
std::optional<int32_t> Press(EptDialog* dialog, int32_t buttonId) {
    EptDialog_* live = FindLive(dialog);
    if (!live || !live->open || !FindControl(live, buttonId, Kind::Button)) return std::nullopt;
    return live->routine(live->dialogObject, EPT_DIALOG_COMMAND, buttonId, nullptr);
}

bool CloseWindow(EptDialog* dialog) {
    EptDialog_* live = FindLive(dialog);
    if (!live || !live->open) return false;
    // Closed before the routine hears of it, so the routine already finds the dialog closed and
    // may open it again.
    MarkClosed(live);
    live->routine(live->dialogObject, EPT_DIALOG_CLOSED, 0, nullptr);
    return true;
}

// Reads closed dialogs as well; an unknown field and an empty one both give "".
std::string FieldText(EptDialog* dialog, int32_t fieldId) {
    EptDialog_* live = FindLive(dialog);
    EptDialog_::Control* field = live ? FindControl(live, fieldId, Kind::Field) : nullptr;
    return field ? field->text : std::string();
}

}  // namespace app::dialogs

namespace app {

void InstallDialogs(EptHostInterface& table) {
    using namespace dialogs;
    table.CreateDialogHandle = CreateDialogHandleEntry;
    table.DestroyDialogHandle = DestroyDialogHandleEntry;
    table.OpenDialog = OpenDialogEntry;
    table.RestoreDialog = RestoreDialogEntry;
    table.CloseDialog = CloseDialogEntry;
    table.LoadDialogLayout = LoadDialogLayoutEntry;
    table.SetDialogText = SetDialogTextEntry;
    table.GetDialogText = GetDialogTextEntry;
}

// Drops the borrowed pointers before their owners. No routine is called, even for dialogs still
// open.
void ResetDialogs() {
    dialogs::openOrder.clear();
    dialogs::handles.clear();
}

}  // namespace app
