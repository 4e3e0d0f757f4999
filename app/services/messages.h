// The host's message output: the module's lines for the user, its progress text, and the host's own
// diagnostics, each kept in a log that tests read.
#pragma once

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
// While held, the host's own lines go to the log only: a job that tells of the same trouble once,
// in its own words (playback names each kind of bad point file once), holds them.
void HoldDiagnostics(bool held);

// Shows the host's own status line (the command line's progress) as the module's progress text is.
// Kept out of ProgressLog; ClearStatus takes it away.
void ShowStatus(std::string_view text);
void ClearStatus();

// Whether lines are copied to standard error as well; on by default and after a reset.
void SetEcho(bool on);
bool Echo();

}  // namespace app::messages
