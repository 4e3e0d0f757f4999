// The memory service: tags and counts, the cap, chosen failures, bad frees and the leak report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <set>
#include <vector>

#include "app/services/leak_report.h"
#include "app/services/memory.h"
#include "app/services/messages.h"
#include "app/services/table.h"
#include "host/module_memory.h"
#include "tests/support/host_fixture.h"

namespace app::memory {
// Drives the host's memory service through the function table the module receives and reads the
// results back from the counters in app::memory. A test makes requests, sets a cap or a chosen
// failure, and compares live blocks, live bytes, refusals and unknown frees with exact numbers.
// Those counters and settings are shared by the whole process, so the tests rely on the fixture's
// reset for a clean start and give back what they took. PrintTo is found by GoogleTest through the
// namespace of TagCount and makes a failed comparison readable as tag, blocks and bytes.
void PrintTo(const TagCount& count, std::ostream* out) {
    *out << count.tag << " " << count.blocks << " " << count.bytes;
}
}  // namespace app::memory

namespace {

namespace memory = app::memory;

const EptHostInterface& Table() { return *app::HostInterface(); }

// Gives these tests a suite name of their own; the set-up and the check for bad frees come from
// HostTest.
class MemoryTest : public HostTest {};

TEST_F(MemoryTest, BlocksAreTaggedAndCountedUntilFreed) {
    void* a = Table().AllocateMemory(8, 10, "stack.cpp");
    void* b = Table().AllocateMemory(16, 10, "stack.cpp");
    void* c = Table().AllocateMemory(4, 5, "main.cpp");
    ASSERT_TRUE(a && b && c);
    // The tag is file and line joined by a colon, and equal tags are added up: 8 + 16 = 24 bytes
    // for stack.cpp:10. main.cpp:5 comes first although it was requested last, so the list does
    // not follow the order of requests.
    EXPECT_EQ(memory::OutstandingByTag(),
              (std::vector<memory::TagCount>{{"main.cpp:5", 1, 4}, {"stack.cpp:10", 2, 24}}));
    EXPECT_EQ(memory::OutstandingBlocks(), 3u);
    EXPECT_EQ(memory::OutstandingBytes(), 28u);
    EXPECT_EQ(memory::LeakReport(), "main.cpp:5: 1 blocks, 4 bytes\nstack.cpp:10: 2 blocks, 24 bytes\n");

    Table().FreeMemory(b);
    EXPECT_EQ(memory::OutstandingByTag(),
              (std::vector<memory::TagCount>{{"main.cpp:5", 1, 4}, {"stack.cpp:10", 1, 8}}));
    Table().FreeMemory(a);
    Table().FreeMemory(c);
    // A null pointer is a legal free. It must not raise UnknownFrees, which is checked as 0 below.
    Table().FreeMemory(nullptr);
    EXPECT_EQ(memory::OutstandingBlocks(), 0u);
    EXPECT_EQ(memory::OutstandingBytes(), 0u);
    EXPECT_EQ(memory::LeakReport(), "");
    // Frees do not lower the request count: it stays at 3 once nothing is outstanding.
    EXPECT_EQ(memory::RequestCount(), 3u);
    EXPECT_EQ(memory::UnknownFrees(), 0u);
}

TEST_F(MemoryTest, BlocksAreAlignedForAnyTypeAndUsable) {
    std::vector<void*> blocks;
    // Size 0 is included because it must still give a non-null block that can be freed like the
    // others.
    for (std::size_t size : {0, 1, 3, 12, 24, 100}) {
        void* block = Table().AllocateMemory(size, 1, "align.cpp");
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
        // Writes all the bytes asked for, so a block that is too small can show up under a memory
        // checker.
        std::fill_n(static_cast<unsigned char*>(block), size, 0xAB);
        blocks.push_back(block);
    }
    // The blocks are all still live here, so the set drops none of them unless two requests were
    // given the same address. That covers the block of size 0 too.
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (void* block : blocks) Table().FreeMemory(block);
}

TEST_F(MemoryTest, DefaultCapIsHalfThePhysicalMemory) {
    const auto physical =
        static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // One page of tolerance absorbs the rounding when the physical size is halved.
    EXPECT_NEAR(static_cast<double>(memory::DefaultCap()), physical / 2.0, sysconf(_SC_PAGESIZE));
    EXPECT_EQ(memory::Cap(), memory::DefaultCap());
    // A cap set by one test must not reach the next, so ResetHost has to bring back the default.
    memory::SetCap(100);
    app::ResetHost();
    EXPECT_EQ(memory::Cap(), memory::DefaultCap());
}

// What a point file announcing 2^31 - 1 points asks for, and a request just above the cap itself.
TEST_F(MemoryTest, RequestsAboveTheCapAreRefusedWithoutTakingMemory) {
    // The first request below is 2147483647 * 12 = 25769803764 bytes, about 24 GiB. Half the
    // memory of a large machine could exceed that, so the cap is held to 8 GiB at most and the
    // refusal does not depend on the machine.
    memory::SetCap(std::min(memory::DefaultCap(), std::size_t{8} << 30));
    // The count is widened to size_t before the multiplication; in 32-bit int the product would
    // overflow.
    EXPECT_EQ(host::AllocateMemory(std::size_t{2147483647} * 12, "stack.cpp", 69), nullptr);
    EXPECT_EQ(Table().AllocateMemory(memory::Cap() + 1, 1, "x.cpp"), nullptr);
    // SIZE_MAX plus any bookkeeping bytes wraps round to a small number, so a cap check made after
    // such an addition would let this through.
    EXPECT_EQ(Table().AllocateMemory(SIZE_MAX, 1, "x.cpp"), nullptr);
    // Refused requests count as requests too, but add nothing to the outstanding blocks or bytes.
    EXPECT_EQ(memory::RequestCount(), 3u);
    EXPECT_EQ(memory::RefusedCount(), 3u);
    EXPECT_EQ(memory::OutstandingBlocks(), 0u);
    EXPECT_EQ(memory::OutstandingBytes(), 0u);
}

TEST_F(MemoryTest, RequestsThatWouldTakeTheTotalPastTheCapAreRefused) {
    memory::SetCap(100);
    void* first = Table().AllocateMemory(60, 1, "x.cpp");
    ASSERT_NE(first, nullptr);
    // 60 + 41 = 101 is one byte past the cap, while 60 + 40 = 100 below meets it exactly and is
    // granted. The cap itself is therefore an allowed total.
    EXPECT_EQ(Table().AllocateMemory(41, 2, "x.cpp"), nullptr);
    void* second = Table().AllocateMemory(40, 3, "x.cpp");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Table().AllocateMemory(1, 4, "x.cpp"), nullptr);
    Table().FreeMemory(first);
    // Freeing the first block leaves 40 bytes, so 60 more fit again: the cap limits what is live,
    // not the sum of all requests so far.
    void* third = Table().AllocateMemory(60, 5, "x.cpp");
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(memory::OutstandingBytes(), 100u);
    EXPECT_EQ(memory::RefusedCount(), 2u);
    Table().FreeMemory(second);
    Table().FreeMemory(third);
}

TEST_F(MemoryTest, FailNthRequestRefusesThatOneOnly) {
    struct Case {
        int n;
        std::vector<bool> granted;  // of the next four requests
    };
    // Counting starts afresh at each FailNthRequest call: with n = 3 the third request after the
    // call fails, although the case before has already made four. Zero and negative values refuse
    // nothing.
    const Case cases[] = {
        {1, {false, true, true, true}},
        {3, {true, true, false, true}},
        {0, {true, true, true, true}},
        {-2, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        memory::FailNthRequest(c.n);
        std::vector<bool> granted;
        for (int i = 0; i < 4; ++i) {
            void* block = Table().AllocateMemory(8, i, "n.cpp");
            granted.push_back(block != nullptr);
            // The refused request passes null here, which the service accepts, so the loop needs
            // no branch.
            Table().FreeMemory(block);
        }
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(memory::OutstandingBlocks(), 0u);
    }
}

TEST_F(MemoryTest, FailRequestsTaggedRefusesEveryMatchingTagUntilCleared) {
    // The text need not be a whole tag: pointfile.cpp:218 and pointfile.cpp:2 both begin with it
    // and are refused, while pointfile.cpp:30 and stack.cpp:218 are not matched.
    memory::FailRequestsTagged("pointfile.cpp:2");
    EXPECT_EQ(Table().AllocateMemory(8, 218, "pointfile.cpp"), nullptr);
    EXPECT_EQ(Table().AllocateMemory(8, 2, "pointfile.cpp"), nullptr);
    void* other = Table().AllocateMemory(8, 30, "pointfile.cpp");
    void* stack = Table().AllocateMemory(8, 218, "stack.cpp");
    EXPECT_NE(other, nullptr);
    EXPECT_NE(stack, nullptr);
    EXPECT_EQ(memory::RefusedCount(), 2u);
    EXPECT_EQ(memory::OutstandingByTag(),
              (std::vector<memory::TagCount>{{"pointfile.cpp:30", 1, 8}, {"stack.cpp:218", 1, 8}}));
    memory::ClearFailures();
    void* again = Table().AllocateMemory(8, 218, "pointfile.cpp");
    EXPECT_NE(again, nullptr);
    for (void* block : {other, stack, again}) Table().FreeMemory(block);
}

TEST_F(MemoryTest, FreeingAnUnknownOrFreedBlockIsReportedNotACrash) {
    void* block = Table().AllocateMemory(8, 1, "x.cpp");
    Table().FreeMemory(block);
    // The second free of the same block and the free of a stack address count as one unknown free
    // each. Both go to the diagnostics and leave the log empty.
    Table().FreeMemory(block);
    int local = 0;
    Table().FreeMemory(&local);
    EXPECT_EQ(memory::UnknownFrees(), 2u);
    EXPECT_EQ(app::messages::Diagnostics().size(), 2u);
    EXPECT_TRUE(app::messages::Log().empty());
    EXPECT_EQ(memory::OutstandingBlocks(), 0u);
    app::ResetMemory();  // these bad frees were the point; the fixture checks for none
}

TEST_F(MemoryTest, LeakReportListsLiveHandlesToo) {
    const EptHostInterface& table = Table();
    EptText* text = table.TextCreate("left");
    EptPath* path = table.PathCreate();
    EptBinaryFile* file = table.CreateBinaryFile();
    EptFolderList* list = table.OpenFolderList();
    void* block = table.AllocateMemory(3, 7, "a.cpp");
    // Four handles and one plain block make five: handles count as outstanding blocks, yet the
    // report gives them lines by kind instead of a file and line tag.
    EXPECT_EQ(memory::OutstandingBlocks(), 5u);
    EXPECT_EQ(memory::LeakReport(),
              "a.cpp:7: 1 blocks, 3 bytes\ntext handles: 1\npath handles: 1\nbinary files: 1\n"
              "folder lists: 1\n");
    table.TextDestroy(text);
    table.PathDestroy(path);
    table.FreeBinaryFile(file);
    table.CloseFolderList(list);
    table.FreeMemory(block);
    EXPECT_EQ(memory::LeakReport(), "");
}

// The one check the command line and the fixture share sees beyond memory: a resource handle or a
// dialog handle the module keeps is as much a leak as a block.
TEST_F(MemoryTest, LeftoversCoverResourcesAndDialogsBesideMemory) {
    const EptHostInterface& table = Table();
    // LoadResources is given the module folder and finds the strings in its res subfolder, which
    // is the path the report names.
    temp.WriteBytes("module/res/strings.res", "string 1 \"one\"\n");
    EptResources* resources = table.LoadResources(ept_test::ModulePath(temp.File("module")).Handle());
    ASSERT_NE(resources, nullptr);
    EptDialog* dialog =
        table.CreateDialogHandle([](void*, int32_t, int32_t, void*) -> int32_t { return 1; }, nullptr);
    void* block = table.AllocateMemory(3, 7, "a.cpp");
    EXPECT_EQ(app::ModuleLeftovers(), "a.cpp:7: 1 blocks, 3 bytes\nresources of " +
                                          temp.File("module/res").string() +
                                          " still loaded\ndialog handles: 1\n");
    table.FreeMemory(block);
    table.FreeResources(resources);
    // Releasing in steps shows that the dialog line stands by itself once the memory and resource
    // lines are gone.
    EXPECT_EQ(app::ModuleLeftovers(), "dialog handles: 1\n");
    table.DestroyDialogHandle(dialog);
    EXPECT_EQ(app::ModuleLeftovers(), "");
}

// A block given out before a reset belongs to the scenario that ended: no longer counted, and
// freeing it later is no fault.
TEST_F(MemoryTest, ResetForgetsEarlierBlocksButStillFreesThem) {
    void* block = Table().AllocateMemory(8, 1, "x.cpp");
    EptText* text = Table().TextCreate("x");
    app::ResetHost();
    EXPECT_EQ(memory::OutstandingBlocks(), 0u);
    EXPECT_EQ(memory::RequestCount(), 0u);
    Table().FreeMemory(block);
    // The rule holds for handles as well as plain blocks: the text made before the reset is
    // destroyed after it without counting as an unknown free.
    Table().TextDestroy(text);
    EXPECT_EQ(memory::UnknownFrees(), 0u);
    EXPECT_EQ(memory::OutstandingBlocks(), 0u);
}

}  // namespace
