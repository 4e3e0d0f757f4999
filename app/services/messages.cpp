/*
 * Turns the module's messages and progress texts, and the host's own lines, into log entries and
 * output on standard error. Messages and diagnostics go through WriteLine, which keeps a status
 * line below them; progress and status texts share ShowStatusLine and ClearStatusLine, which also
 * tell the observer. All of it works on the one State, which ResetMessages replaces.
 */
#include "app/services/messages.h"

#include <unistd.h>

#include <cstdio>

#include "app/services/guarded.h"
#include "app/services/table.h"
#include "app/services/values.h"

namespace app::messages {
namespace {

struct State {
    std::vector<std::string> log;
    std::vector<std::string> progress;
    std::vector<std::string> diagnostics;
    bool echo = true;
    bool statusShown = false;  // a progress line stands on the terminal
    std::string status;
    std::function<void(std::string_view)> observer;
};

State& Current() {
    static State state;
    return state;
}

// The status line exists only on a terminal; anywhere else it would pile up as garbage lines.
bool StatusLineWanted() { return Current().echo && isatty(STDERR_FILENO); }

// Takes the status line off the terminal; the text stays remembered for the next message.
void EraseStatusLine() {
    State& state = Current();
    if (!state.statusShown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    state.statusShown = false;
}

void WriteLine(std::string_view line) {
    State& state = Current();
    if (!state.echo) return;
    // Carriage return and erase-to-end clear the status line, the message takes its row, and the
    // status is drawn again beneath it.
    if (state.statusShown) std::fputs("\r\033[K", stderr);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    if (state.statusShown) std::fwrite(state.status.data(), 1, state.status.size(), stderr);
    std::fflush(stderr);
}

void PrintMessage(const EptText* text) {
    std::string line = TextString(text);
    WriteLine(line);
    Current().log.push_back(std::move(line));
}

void ShowStatusLine(std::string text) {
    State& state = Current();
    state.status = std::move(text);
    // Called before the terminal test, so an observer hears texts even with echo off or output
    // redirected. The view points into state.status, which the next text replaces: an observer
    // that keeps the text must copy it.
    if (state.observer) state.observer(state.status);
    if (!StatusLineWanted()) return;
    std::fputs("\r\033[K", stderr);
    std::fwrite(state.status.data(), 1, state.status.size(), stderr);
    std::fflush(stderr);
    state.statusShown = true;
}

void ClearStatusLine() {
    Current().status.clear();
    if (Current().observer) Current().observer("");
    EraseStatusLine();
}

void ShowProgressText(const EptText* text) {
    std::string line = TextString(text);
    Current().progress.push_back(line);
    ShowStatusLine(std::move(line));
}

void ClearProgressText() {
    Current().progress.emplace_back();
    ClearStatusLine();
}

}  // namespace

// A reference to the live log: later lines show up in it, and ResetMessages empties it.
const std::vector<std::string>& Log() { return Current().log; }

const std::vector<std::string>& ProgressLog() { return Current().progress; }

void ForgetProgress() { Current().progress.clear(); }

const std::vector<std::string>& Diagnostics() { return Current().diagnostics; }

void Diagnose(std::string_view line) {
    WriteLine("ept: " + std::string(line));
    // Logged without the "ept: " that the terminal line carries.
    Current().diagnostics.emplace_back(line);
}

void ShowStatus(std::string_view text) { ShowStatusLine(std::string(text)); }

void ClearStatus() { ClearStatusLine(); }

void ObserveStatus(std::function<void(std::string_view text)> observer) {
    Current().observer = std::move(observer);
}

void SetEcho(bool on) {
    // Erased while turning off, since WriteLine and ShowStatusLine do nothing on the terminal
    // afterwards and the old text would stand there until a clear or a reset.
    if (!on) EraseStatusLine();
    Current().echo = on;
}

bool Echo() { return Current().echo; }

}  // namespace app::messages

namespace app {

void InstallMessages(EptHostInterface& table) {
    table.PrintMessage = GuardedEntry<messages::PrintMessage>;
    table.ShowProgressText = GuardedEntry<messages::ShowProgressText>;
    table.ClearProgressText = GuardedEntry<messages::ClearProgressText>;
}

void ResetMessages() {
    // Must come before the new State, whose statusShown is false: the line would then stay on the
    // terminal with nothing to erase it.
    messages::EraseStatusLine();
    messages::Current() = messages::State{};
}

}  // namespace app
