/*
 * Joins the memory and resource leak reports into one text, adding a dialog line only when handles
 * are still live.
 */
#include "hostapp/leftovers.h"

#include "hostapp/dialogs.h"
#include "hostapp/memory.h"
#include "hostapp/resources.h"

namespace hostapp {

std::string ModuleLeftovers() {
    std::string report = memory::LeakReport() + resources::LeakReport();
    if (const std::size_t dialogs = dialogs::LiveHandles())
        report += "dialog handles: " + std::to_string(dialogs) + "\n";
    return report;
}

}  // namespace hostapp
