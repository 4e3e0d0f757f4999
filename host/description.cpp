#include "host/description.h"

#include "host/host.h"

namespace host {
namespace {

// The host keeps its service tables for the module's life, so one lookup serves every registration.
const EptDescriptionService* DescriptionService() {
    static bool lookedUp = false;
    static const EptDescriptionService* service = nullptr;
    if (!lookedUp) {
        lookedUp = true;
        service = static_cast<const EptDescriptionService*>(Interface().FindLibrary(EPT_DESCRIPTION_LIBRARY));
        if (service &&
            (service->version < EPT_DESCRIPTION_LIBRARY_VERSION || !service->RegisterDescription)) {
            service = nullptr;
        }
    }
    return service;
}

}  // namespace

bool RegisterDescription(int32_t id, const char* name, EptResources* resources) {
    const EptDescriptionService* service = DescriptionService();
    return service && service->RegisterDescription(id, name, resources) != 0;
}

}  // namespace host
