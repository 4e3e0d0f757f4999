// The host's file choosers: answered from a queue filled beforehand (by the command line or a test),
// else on the terminal, else cancelled.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace app::choosers {

// The next chooser confirms path, which the module's file name gets as given.
// A save chooser answered with a folder keeps the proposed name in that folder, as a save dialog does.
void QueueAnswer(std::string path);
// The next chooser is cancelled.
void QueueCancel();
std::size_t Pending();

// Every chooser the module opened, in order.
struct Request {
    int mode;              // EPT_SELECT_LOAD, _SAVE or _FOLDER
    std::string title;     // "" when the module gave none
    std::string proposed;  // the file name passed in
    bool confirmed = false;
    std::string answer{};  // the path the module was given back, when confirmed
};
const std::vector<Request>& Requests();
// Drops the requests kept so far, so that a job running a command once per item does not keep a
// record that grows with the items.
void ForgetRequests();

// Whether a chooser with nothing queued may ask on the terminal; on by default and after a reset.
// Tests turn it off, so that a run from a terminal never waits for a person.
void SetAskTerminal(bool allowed);

}  // namespace app::choosers
