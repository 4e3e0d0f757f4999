// The host's message output: the module's lines for the user, its progress text, and the host's own
// diagnostics, each kept in a log that tests read.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace app::messages {

// Every PrintMessage line, in order, as UTF-8.
const std::vector<std::string>& Log();

// Every shown progress text, and "" for each clear.
const std::vector<std::string>& ProgressLog();

// Drops the texts ProgressLog() kept so far (they were shown when they came), so that a job running a
// command once per item does not keep a record that grows with the items. Log() stays: what the
// module reports is looked at when it ends.
void ForgetProgress();

// The host's own lines, "<file or thing>: <what went wrong>", shown on standard error after "ept: ".
// Kept apart from Log(), which holds only what the module itself reports.
const std::vector<std::string>& Diagnostics();
void Diagnose(std::string_view line);

// Shows the host's own status line (the command line's progress) as the module's progress text is.
// Kept out of ProgressLog; ClearStatus takes it away.
void ShowStatus(std::string_view text);
void ClearStatus();

// Told of every progress text and status line as it is shown, "" for each clear, so that a caller
// other than a terminal (a script's progress callback) can follow long work. One at a time; an empty
// function removes it, and so does the reset.
void ObserveStatus(std::function<void(std::string_view text)> observer);

// Whether lines are copied to standard error as well; on by default and after a reset.
void SetEcho(bool on);
bool Echo();

}  // namespace app::messages
