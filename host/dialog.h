// Dialog: the base of the module's dialogs. It holds the host side of the dialog for its whole life
// and turns the messages the host sends through its routine into the virtual calls below.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/text.h"

namespace host {

inline constexpr int32_t NonModalDialog = EPT_DIALOG_NON_MODAL;

class Dialog {
public:
    Dialog();  // makes the host side; without memory the dialog stays closed and every call fails
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;  // the host holds this object's address
    Dialog& operator=(const Dialog&) = delete;

    // The host opens a window: it builds the controls, then has them filled. Non-zero when done.
    virtual int32_t BuildLayout() { return 1; }
    virtual int32_t FillFields() { return 1; }
    // A control was used; data is the host's and not read by the base.
    virtual int32_t OnCommand(int32_t id, void* data);
    // The window went, however it was closed.
    virtual int32_t OnClosed() { return 1; }

    // Turns a host message into one of the calls above; 0 for a message the base does not know.
    virtual int32_t HandleMessage(int32_t message, int32_t id, void* data);

    // Opens the window at x, y (-1: the host's place), width and height 0 for the layout's size.
    bool Open(int32_t kind, int32_t pluginId, int32_t x, int32_t y, int32_t width, int32_t height);
    // Reopens from a layout the host saved; the answer is the host's.
    int32_t Restore(int32_t pluginId, void* hostData);
    bool Close();  // false when the window was not open

    // Builds the controls of layout layoutId of resources; false when missing or incomplete.
    bool LoadLayout(int32_t layoutId, EptResources* resources);
    bool SetText(int32_t fieldId, const Text& text);  // false when there is no such field
    Text GetText(int32_t fieldId) const;              // empty when there is no such field

    EptDialog* Handle() const { return dialog_; }

private:
    EptDialog* dialog_;
};

}  // namespace host
