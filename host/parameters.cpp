#include "host/parameters.h"

namespace host {

EptParameters* GetNodeParameters(EptNode* node) { return Interface().GetNodeParameters(node); }

Text GetTextParameter(EptParameters* parameters, int32_t id) {
    // Starts empty, which is what the caller gets if the host writes nothing.
    Text value;
    Interface().GetTextParameter(parameters, id, value.Handle());
    return value;
}

Path GetPathParameter(EptParameters* parameters, int32_t id) {
    const EptHostInterface& table = Interface();
    if (table.version < EPT_OPEN_FILE_STAMP_INTERFACE_VERSION || !table.GetPathParameter)
        return Path(GetTextParameter(parameters, id));
    Path value;
    table.GetPathParameter(parameters, id, value.Handle());
    return value;
}

bool SetTextParameter(EptParameters* parameters, int32_t id, const Text& value) {
    return Interface().SetTextParameter(parameters, id, value.Handle()) != 0;
}

int32_t GetMessageParameterId(void* messageData) { return Interface().GetMessageParameterId(messageData); }

}  // namespace host
