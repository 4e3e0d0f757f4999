/*
 * Joins a C++ dialog object to the host's callback interface. The constructor gives the host
 * DialogRoutine and this; the host hands that pointer back with a message, and HandleMessage
 * passes it to a virtual method. Requests to the host go through dialog_ and fail at once when it
 * is null.
 */
#include "host/dialog.h"

namespace host {
namespace {

extern "C" int32_t DialogRoutine(void* dialogObject, int32_t message, int32_t id, void* data) {
    // The cast back from void* holds because the constructor passes this as a Dialog*, whatever
    // class derives from it.
    return static_cast<Dialog*>(dialogObject)->HandleMessage(message, id, data);
}

}  // namespace

Dialog::Dialog() : dialog_(Interface().CreateDialogHandle(DialogRoutine, this)) {}

// The derived part is already destroyed here, so a message sent during this call reaches the
// base's handlers, not the overrides.
Dialog::~Dialog() { Interface().DestroyDialogHandle(dialog_); }

int32_t Dialog::OnCommand(int32_t, void*) { return 1; }

int32_t Dialog::HandleMessage(int32_t message, int32_t id, void* data) {
    switch (message) {
        case EPT_DIALOG_BUILD_LAYOUT: return BuildLayout();
        case EPT_DIALOG_FILL_FIELDS: return FillFields();
        case EPT_DIALOG_COMMAND: return OnCommand(id, data);
        case EPT_DIALOG_CLOSED: return OnClosed();
        default: return 0;
    }
}

bool Dialog::Open(int32_t kind, int32_t pluginId, int32_t x, int32_t y, int32_t width, int32_t height) {
    return dialog_ && Interface().OpenDialog(dialog_, kind, pluginId, x, y, width, height) != 0;
}

int32_t Dialog::Restore(int32_t pluginId, void* hostData) {
    return dialog_ ? Interface().RestoreDialog(dialog_, pluginId, hostData) : 0;
}

bool Dialog::Close() { return dialog_ && Interface().CloseDialog(dialog_) != 0; }

bool Dialog::LoadLayout(int32_t layoutId, EptResources* resources) {
    return dialog_ && Interface().LoadDialogLayout(dialog_, layoutId, resources) != 0;
}

bool Dialog::SetText(int32_t fieldId, const Text& text) {
    return dialog_ && Interface().SetDialogText(dialog_, fieldId, text.Handle()) != 0;
}

Text Dialog::GetText(int32_t fieldId) const {
    Text text;
    if (dialog_) Interface().GetDialogText(dialog_, fieldId, text.Handle());
    return text;
}

}  // namespace host
