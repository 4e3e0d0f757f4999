// Scenarios of the point cache: the built module loaded, started, given its resources and
// registered through a copy of the host's table that counts point-file reads and lets a test act
// between folder listings; a document with one mesh; point files written byte by byte.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/services/module_contract.h"
#include "app/services/module_file.h"
#include "host/host_api.h"
#include "tests/support/host_fixture.h"
#include "tests/support/module_fixture.h"

namespace ept_test {

using app::BrowseParameter;
using app::PathParameter;
using app::PointCacheId;
using app::TrackFillerCommandId;

// Points compared as values, so that -0 equals +0; a NaN never equals.
bool SameValues(const std::vector<EptPoint>& a, const std::vector<EptPoint>& b);

// A point-cache track made through the host from the module's types, inserted into an object.
struct CacheTrack {
    EptNode* track = nullptr;
    EptNode* sequence = nullptr;
    std::vector<EptNode*> keys;
};

class PointCacheTest : public HostTest {
public:
    // Runs before the n-th start (1: the first) of the module's folder listings.
    std::function<void(int)> beforeListing;

protected:
    void SetUp() override;
    void TearDown() override;

    const EptHostInterface& Table() const { return table; }

    // A point file in the temporary folder; answers its full path.
    std::string WritePoints(const std::string& name, const std::vector<EptPoint>& points);

    // A track with one sequence naming folder and one key per file name, key j at j / 30 s.
    CacheTrack MakeTrack(EptObject* object, const std::string& folder, const std::vector<std::string>& files);

    // The track's evaluation as a host calls it, with the given keys (either may be null).
    int32_t Evaluate(const CacheTrack& track, EptObject* object, float x, EptNode* first, EptNode* second);

    // Opens for reading of the file at path through the host's binary files since the test began.
    int ReadsOf(const std::string& path) const;
    int Reads() const;

    std::vector<EptPoint>& Points(EptObject* object);

    std::unique_ptr<app::ModuleFile> module;
    EptHostInterface table{};
    EptDocument* document = nullptr;
    EptObject* mesh = nullptr;  // three points, active
};

}  // namespace ept_test
