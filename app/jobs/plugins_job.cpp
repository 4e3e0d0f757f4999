/*
 * Writes the plug-in registry out as text, one line an entry, and reports Done even for an empty
 * list.
 */
#include "app/jobs/plugins_job.h"

#include "app/scene/scene.h"
#include "app/services/registry.h"

namespace app::jobs {

Outcome ListPlugins(std::ostream& out) {
    for (const registry::PluginInfo& plugin : registry::Plugins())
        out << scene::KindWord(plugin.kind) << " " << plugin.id << " " << plugin.name << "\n";
    return Outcome::Done;
}

}  // namespace app::jobs
