// The fuzz targets' run check: an input that leaves something of the module's behind stops the
// process, so that the fuzzer counts a leak as a finding; a clean input leaves a fresh host.
#include <gtest/gtest.h>

#include "app/scene/scene.h"
#include "app/services/memory.h"
#include "fuzz/fuzz_target.h"
#include "host/module_memory.h"
#include "host/path.h"
#include "host/text.h"

namespace {

TEST(FuzzRunDeathTest, AnythingLeftBehindStopsTheProcessWithAReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ept_fuzz::Run run;
            host::AllocateMemory(16, "leaky.cpp", 7);
        },
        "leaky.cpp:7: 1 blocks");
    EXPECT_DEATH(
        {
            ept_fuzz::Run run;
            new host::Text("kept");
        },
        "text handles: 1");
    EXPECT_DEATH(
        {
            ept_fuzz::Run run;
            app::scene::CreateDocument("kept.obj");
        },
        "documents still loaded");
}

TEST(FuzzRunTest, ACleanInputLeavesAFreshHostAndKeepsItsFilesInItsOwnFolder) {
    {
        ept_fuzz::Run run;
        const std::filesystem::path file = ept_fuzz::WriteInput("sub/input.bin", nullptr, 0);
        EXPECT_EQ(file, ept_fuzz::WorkFolder() / "sub/input.bin");
        EXPECT_TRUE(std::filesystem::is_regular_file(file));
        EXPECT_EQ(app::memory::Cap(), ept_fuzz::MemoryCap);
    }
    EXPECT_EQ(app::memory::OutstandingBlocks(), 0u);
    EXPECT_EQ(app::memory::Cap(), app::memory::DefaultCap());
}

}  // namespace
