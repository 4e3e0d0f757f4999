/*
 * Runs the module's export command once on the object that is already active and reads the outcome
 * from the write journal, because the command itself gives no result here. The file name is queued
 * first, as the answer to the chooser the command opens.
 */
#include "app/jobs/export_command.h"

#include "app/services/choosers.h"
#include "app/services/messages.h"
#include "app/services/module_contract.h"
#include "app/services/registry.h"

namespace app::jobs {

ExportRun ExportActiveObjectTo(EptDocument* document, const std::string& file) {
    // As a host's menu asks before it offers the command.
    const std::optional<int32_t> state = registry::QueryCommandState(ExportCommandId, document);
    if (!state) return {ExportResult::NoCommand, std::nullopt};
    if (*state != EPT_COMMAND_ENABLED) return {ExportResult::NotEnabled, std::nullopt};
    // Reached after both refusals, so a run that cannot start leaves the earlier records alone and
    // queues no answer that a later chooser might take.
    ClearWriteJournal();
    choosers::ForgetRequests();
    messages::ForgetProgress();
    choosers::QueueAnswer(file);
    registry::RunCommand(ExportCommandId, document);
    const std::vector<WrittenFile>& journal = WriteJournal();
    if (journal.empty()) return {ExportResult::WroteNothing, std::nullopt};
    return {ExportResult::Written, journal.back()};
}

}  // namespace app::jobs
