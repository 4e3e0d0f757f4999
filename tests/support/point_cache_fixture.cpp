/*
 * Starts the built module on a copy of the host's table in which two entries are replaced by
 * hooks. The hooks count opens for reading per path and folder listings, let a test act just
 * before a listing, then forward to the host's own table. Because table entries are plain
 * functions, the counters and the running fixture are reached through file-level variables, which
 * SetUp resets. Tests build tracks through the same table and call the registered evaluation
 * directly.
 */
#include "tests/support/point_cache_fixture.h"

#include "app/scene/scene.h"
#include "app/services/registry.h"
#include "app/services/table.h"
#include "app/services/values.h"

namespace ept_test {
namespace {

// The table the module runs on points here for the hooks; one scenario at a time.
PointCacheTest* current = nullptr;
std::map<std::string, int> reads;
int listingStarts = 0;

int32_t CountingOpen(EptBinaryFile* file, const EptPath* name, int32_t mode, int32_t errorReport,
                     int32_t byteOrder, int32_t type, int32_t creator) {
    // Counted before forwarding, so an open that fails counts too; opens in other modes pass
    // uncounted.
    if (mode == EPT_FILE_READ) ++reads[app::PathString(name)];
    return app::HostInterface()->OpenBinaryFile(file, name, mode, errorReport, byteOrder, type, creator);
}

int32_t HookedStartFolderList(EptFolderList* list, const EptPath* folder) {
    // Raised before the callback, so the first listing reports 1.
    ++listingStarts;
    if (current && current->beforeListing) current->beforeListing(listingStarts);
    return app::HostInterface()->StartFolderList(list, folder);
}

}  // namespace

bool SameValues(const std::vector<EptPoint>& a, const std::vector<EptPoint>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i].x == b[i].x && a[i].y == b[i].y && a[i].z == b[i].z)) return false;
    return true;
}

void PointCacheTest::SetUp() {
    HostTest::SetUp();
    current = this;
    reads.clear();
    listingStarts = 0;
    // A copy leaves the host's own table unhooked. The hooks must forward to that one, since going
    // through `table` would call them again without end.
    table = *app::HostInterface();
    table.OpenBinaryFile = CountingOpen;
    table.StartFolderList = HookedStartFolderList;

    std::string error;
    // A failed ASSERT here leaves SetUp early and skips the test body, but TearDown still runs, so
    // it has to cope with a null module.
    module = app::ModuleFile::Open(EPT_MODULE_FILE, error);
    ASSERT_TRUE(module) << error;
    ASSERT_EQ(module->Call(EPT_ACTION_START, reinterpret_cast<intptr_t>(&table), 0, module->Path().c_str()),
              1);
    ASSERT_EQ(module->LoadResources(), 1);
    ASSERT_EQ(module->Register(), 1);

    document = app::scene::CreateDocument((temp.Path() / "scene.obj").string());
    mesh =
        app::scene::AddObject(document, nullptr, EPT_OBJECT_MESH, "Mesh", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    app::scene::SetActiveObject(document, mesh);
}

void PointCacheTest::TearDown() {
    // The module ends while its table and the hooks' fixture pointer are still valid. The base
    // TearDown comes last because it checks for blocks the module has not given back.
    if (module) module->End();
    module.reset();
    current = nullptr;
    HostTest::TearDown();
}

std::string PointCacheTest::WritePoints(const std::string& name, const std::vector<EptPoint>& points) {
    return temp.WriteBytes(name, PointFileBytes(points)).string();
}

CacheTrack PointCacheTest::MakeTrack(EptObject* object, const std::string& folder,
                                     const std::vector<std::string>& files) {
    namespace scene = app::scene;
    CacheTrack made;
    made.track = table.AllocateTrack(PointCacheId);
    made.sequence = table.AllocateSequence(PointCacheId);
    scene::SetParameter(made.sequence, PathParameter, folder);
    // Key times count frames at 30 per second: three files give keys at 0/30, 1/30 and 2/30 s.
    // With no files the sequence is inserted without keys.
    for (std::size_t j = 0; j < files.size(); ++j) {
        EptNode* key = table.AllocateKey(PointCacheId);
        scene::SetParameter(key, PathParameter, files[j]);
        table.SetKeyTime(key, EptTime{static_cast<float>(j), 30.0f});
        table.InsertKey(made.sequence, key);
        made.keys.push_back(key);
    }
    table.InsertSequence(made.track, made.sequence, EPT_INSERT_SEQUENCE);
    table.InsertTrack(object, made.track);
    return made;
}

int32_t PointCacheTest::Evaluate(const CacheTrack& track, EptObject* object, float x, EptNode* first,
                                 EptNode* second) {
    // The record is used without a null check, so this relies on SetUp having registered the track
    // type.
    const EptNodeTypeRecord* record = app::registry::NodeTypeRecord(EPT_KIND_TRACK, PointCacheId);
    const EptTrackEvaluateEntry evaluate = record->Evaluate;
    return evaluate(app::scene::ModuleObject(track.track), 0, document, object, track.sequence, 0, 0, 0, x,
                    first, second, 0);
}

int PointCacheTest::ReadsOf(const std::string& path) const {
    // Looking up with find keeps a query from adding a zero entry; the path must be spelled as the
    // hook recorded it.
    auto found = reads.find(path);
    return found == reads.end() ? 0 : found->second;
}

int PointCacheTest::Reads() const {
    int total = 0;
    for (const auto& [path, count] : reads) total += count;
    return total;
}

std::vector<EptPoint>& PointCacheTest::Points(EptObject* object) { return app::scene::Points(object); }

}  // namespace ept_test
