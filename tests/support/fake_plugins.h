// Plug-ins made by tests instead of the module: records whose entries note what the host calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_api.h"

namespace ept_test {

// What the host did to the fake plug-ins since the last ResetFakes.
struct FakeLog {
    int liveNodeObjects = 0;
    int initialized = 0;
    bool refuseAllocation = false;  // the allocator answers null
    bool refuseInitialize = false;  // operation 1 answers 0
    bool initializeSetsPath =
        false;  // operation 1 writes "initial" into parameter 1000, when there is a container
    struct Message {
        EptNode* node;
        int32_t code;
        int32_t parameterId;  // GetMessageParameterId of the data, asked during the call
    };
    std::vector<Message> messages;
    std::vector<int32_t> destroyFlags;  // of nodes and commands alike, in order
    std::vector<EptDocument*> runs;     // documents given to Run
    std::vector<void*> restores;        // host data given to Restore
};
FakeLog& Fakes();
void ResetFakes();

// A node-type record with every entry the kind needs (the evaluate slot for tracks); keys and
// sequences have parameters.
EptNodeTypeRecord FakeNodeRecord(int32_t kind);

// A command record whose object is made here and freed by its destroy entry. Run answers 1,
// QueryState EPT_COMMAND_ENABLED, Restore 1.
EptCommandRecord FakeCommandRecord();
// Frees the object of a record the host refused (the host frees only what it accepted).
void FreeFakeCommand(const EptCommandRecord& record);

// RegisterPlugin through the host's table with a name made for the call.
int32_t Register(int32_t kind, int32_t id, const std::string& name, const void* record, int32_t size,
                 int32_t api = EPT_REGISTER_API);

// A fake key, sequence and track type under one plug-in id, as a track module registers them; true
// when the host took all three.
bool RegisterFakeTrackTypes(int32_t id, const std::string& name);

}  // namespace ept_test
