/*
 * Joins the memory and resource reports and adds a line for dialog handles when some are live.
 */
#include "app/services/leak_report.h"

#include "app/services/dialogs.h"
#include "app/services/memory.h"
#include "app/services/resources.h"

namespace app {

std::string ModuleLeftovers() {
    std::string report = memory::LeakReport() + resources::LeakReport();
    if (const std::size_t dialogs = dialogs::LiveHandles())
        report += "dialog handles: " + std::to_string(dialogs) + "\n";
    return report;
}

}  // namespace app
