/*
 * Answers the module's request for a file or folder. SelectFile records the request, takes the
 * front of the answer queue or, with the queue empty, asks on the terminal, then writes the chosen
 * path back into the module's own path object. Queue, record and terminal switch share one static
 * State, so answers must be queued before the chooser opens.
 */
#include "app/services/choosers.h"

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/files/absolute_path.h"
#include "app/services/guarded.h"
#include "app/services/table.h"
#include "app/services/values.h"

namespace app::choosers {
namespace {

struct State {
    std::deque<std::optional<std::string>> answers;  // nullopt: cancel
    std::vector<Request> requests;
    bool askTerminal = true;
};

State& Current() {
    static State state;
    return state;
}

const char* ModeWord(int32_t mode) {
    switch (mode) {
        case EPT_SELECT_LOAD: return "file to load";
        case EPT_SELECT_SAVE: return "file to save";
        case EPT_SELECT_FOLDER: return "folder";
        default: return "file";
    }
}

// One line on the terminal; an empty line or the end of input cancels. A relative answer is taken
// from the working folder and given back in full, as a chooser answers a full path.
std::optional<std::string> AskTerminal(const Request& request) {
    std::cerr << (request.title.empty() ? "Choose" : request.title) << " (" << ModeWord(request.mode) << ")";
    if (!request.proposed.empty()) std::cerr << " [" << request.proposed << "]";
    std::cerr << ", empty to cancel: " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line) || line.empty()) return std::nullopt;
    return AbsolutePath(line);
}

int32_t SelectFile(EptPath* inOut, int32_t /*fileType*/, int32_t mode, const EptText* title) {
    State& state = Current();
    // Recorded before any answer is known, so a cancelled chooser is in the record too, with
    // confirmed still false.
    state.requests.push_back({mode, TextString(title), PathString(inOut)});
    std::optional<std::string> answer;
    // A queued cancel is taken off like a path but leaves answer empty, and the terminal is not
    // asked in its place.
    if (!state.answers.empty()) {
        answer = std::move(state.answers.front());
        state.answers.pop_front();
    } else if (state.askTerminal && isatty(STDIN_FILENO)) {
        answer = AskTerminal(state.requests.back());
    }
    if (!answer || !inOut) return 0;
    std::error_code ignored;
    const std::string& proposed = state.requests.back().proposed;
    // With "/a/run.txt" proposed and the existing folder "/b" as answer, the module gets
    // "/b/run.txt". The error_code overload makes a path that cannot be examined count as no
    // folder instead of throwing.
    if (mode == EPT_SELECT_SAVE && !proposed.empty() && std::filesystem::is_directory(*answer, ignored))
        answer = (std::filesystem::path(*answer) / std::filesystem::path(proposed).filename()).string();
    SetPath(inOut, *answer);
    state.requests.back().confirmed = true;
    // Moved from only now, because SetPath above still needed the text.
    state.requests.back().answer = std::move(*answer);
    return 1;
}

}  // namespace

void QueueAnswer(std::string path) { Current().answers.emplace_back(std::move(path)); }

void QueueCancel() { Current().answers.emplace_back(std::nullopt); }

std::size_t Pending() { return Current().answers.size(); }

const std::vector<Request>& Requests() { return Current().requests; }

void ForgetRequests() { Current().requests.clear(); }

void SetAskTerminal(bool allowed) { Current().askTerminal = allowed; }

}  // namespace app::choosers

namespace app {

void InstallChoosers(EptHostInterface& table) { table.SelectFile = GuardedEntry<choosers::SelectFile>; }

void ResetChoosers() { choosers::Current() = choosers::State{}; }

}  // namespace app
