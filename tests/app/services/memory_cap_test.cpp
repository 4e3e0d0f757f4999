// The memory cap's control-group limit, read from a cgroup listing and limit files that the test
// writes: both versions' layouts, the groups above the process's own, and "max".
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/services/memory_cap.h"
#include "tests/support/host_fixture.h"

namespace {

using app::memory::CgroupMemoryLimit;
using ept_test::TempDir;

TEST(MemoryCapTest, ControlGroupLimitIsTheLowestOnTheGroupsPath) {
    struct Case {
        const char* name;
        std::string listing;                                     // as /proc/self/cgroup
        std::vector<std::pair<std::string, std::string>> files;  // below the cgroup root
        std::optional<std::size_t> limit;
    };
    const std::vector<Case> cases = {
        {"version 2, own group", "0::/job\n", {{"job/memory.max", "1073741824\n"}}, 1073741824},
        {"version 2, no limit", "0::/job\n", {{"job/memory.max", "max\n"}}, std::nullopt},
        {"version 2, a parent's lower limit",
         "0::/slice/job\n",
         {{"slice/job/memory.max", "max\n"}, {"slice/memory.max", "536870912\n"}},
         536870912},
        {"version 1",
         "4:memory:/box/one\n3:cpuset:/\n",
         {{"memory/box/one/memory.limit_in_bytes", "268435456\n"},
          {"memory/memory.limit_in_bytes", "9223372036854771712\n"}},
         268435456},
        {"version 1, shared line", "5:cpu,memory:/\n", {{"memory/memory.limit_in_bytes", "4096\n"}}, 4096},
        {"no memory controller", "3:cpuset:/\n", {{"memory/memory.limit_in_bytes", "4096\n"}}, std::nullopt},
        {"group not mounted here", "0::/elsewhere\n", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const std::string listing = temp.WriteBytes("cgroup", c.listing).string();
        for (const auto& [name, text] : c.files) temp.WriteBytes("root/" + name, text);
        temp.MakeFolder("root");
        EXPECT_EQ(CgroupMemoryLimit(listing, temp.File("root").string()), c.limit);
    }
    TempDir none;
    EXPECT_EQ(CgroupMemoryLimit(none.File("missing").string(), none.Path().string()), std::nullopt);
}

TEST(MemoryCapTest, DefaultCapIsHalfOfTheLowerLimit) {
    // This process's own: whatever the machine and its group, the cap is at most half of the group's.
    if (const std::optional<std::size_t> limit = CgroupMemoryLimit()) {
        EXPECT_LE(app::memory::DefaultCap(), *limit / 2);
    }
    EXPECT_GT(app::memory::DefaultCap(), 0u);
}

}  // namespace
