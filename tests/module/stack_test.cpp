/*
 * Drives the growable array Stack with plain points and with NumberedFile, whose file name holds a
 * host path handle, and checks its count, capacity and elements. The host's services are the
 * witnesses: the message log shows what was reported, and the memory counters show the requests
 * made and the blocks still out. Both carry on through a test, so loops take a mark first and
 * compare with it afterwards. Refusals of memory are armed once the array has been filled, so that
 * they hit the operation being tested.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/services/memory.h"
#include "app/services/messages.h"
#include "app/services/values.h"
#include "sources/stack.h"
#include "tests/support/host_fixture.h"

namespace {

using ept::NumberedFile;
using ept::Point;
using ept::Stack;
using Log = std::vector<std::string>;

const std::string NoMemory = "NO MEMORY: stack.cpp 218";
const std::string PastCount = "NO MEMORY: stack.cpp 98";

class StackTest : public HostTest {
protected:
    static const Log& Messages() { return app::messages::Log(); }
    // The lines printed since the log held `seen` of them.
    static Log Since(std::size_t seen) { return Log(Messages().begin() + seen, Messages().end()); }
    static std::uint64_t Requests() { return app::memory::RequestCount(); }

    // n points (i, 10 i, 100 i), with exactly as many slots as points.
    static void Fill(Stack<Point>& points, int n) {
        // A failed ASSERT leaves only Fill, not the test that called it. With n slots for n points
        // the array ends full, so a further Push has to ask for memory.
        ASSERT_TRUE(points.Reserve(n));
        for (int i = 0; i < n; ++i) points.Push(Numbered(i));
    }
    // Three different scales, as in (2, 20, 200) for 2, make a swapped field or a wrong slot show
    // up.
    static Point Numbered(int i) { return {float(i), 10.0f * i, 100.0f * i}; }
};

void ExpectPoint(const Point& point, const Point& expected) {
    EXPECT_EQ(point.x, expected.x);
    EXPECT_EQ(point.y, expected.y);
    EXPECT_EQ(point.z, expected.z);
}

TEST_F(StackTest, PushGrowsByOneUpToFiveThenByHalfKeepingTheOrder) {
    Stack<Point> points;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 11; ++i) {
        points.Push(Numbered(i));
        capacities.push_back(points.capacity);
    }
    // From 5 on the step is half the capacity, rounded down: 5 + 2 = 7, 7 + 3 = 10, 10 + 5 = 15.
    // Below that it is one slot, so the sixth, eighth and eleventh pushes are the ones that grow
    // by more.
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 3, 4, 5, 7, 7, 10, 10, 10, 15}));
    ASSERT_EQ(points.count, 11);
    for (int i = 0; i < 11; ++i) ExpectPoint(points.At(i), Numbered(i));
    for (int i = 11; i < 15; ++i) ExpectPoint(points.elements[i], Point{});

    // Every growth gave its old block back; the one left is tagged as the array's allocation.
    const auto outstanding = app::memory::OutstandingByTag();
    ASSERT_EQ(outstanding.size(), 1u);
    EXPECT_EQ(outstanding[0].tag, "stack.cpp:215");
    EXPECT_EQ(outstanding[0].blocks, 1u);
    EXPECT_EQ(outstanding[0].bytes, 15 * sizeof(Point));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StackTest, ReserveKeepsTheElementsAndFillsTheRestWithDefaults) {
    Stack<Point> points;
    for (int i = 1; i <= 3; ++i) points.Push(Numbered(i));
    ASSERT_TRUE(points.Reserve(8));
    EXPECT_EQ(points.count, 3);
    EXPECT_EQ(points.capacity, 8);
    for (int i = 0; i < 3; ++i) ExpectPoint(points.elements[i], Numbered(i + 1));
    for (int i = 3; i < 8; ++i) ExpectPoint(points.elements[i], Point{});
}

TEST_F(StackTest, ReserveWithinTheCapacityTakesNoMemory) {
    // Zero, a negative number, the exact capacity and a smaller one: none asks for more than the
    // four slots there are.
    for (int32_t n : {0, -3, 4, 2}) {
        SCOPED_TRACE(n);
        Stack<Point> points;
        Fill(points, 4);
        const Point* block = points.elements;
        const std::uint64_t before = Requests();
        EXPECT_TRUE(points.Reserve(n));
        EXPECT_EQ(Requests(), before);
        EXPECT_EQ(points.capacity, 4);
        EXPECT_EQ(points.elements, block);
    }
}

TEST_F(StackTest, SetCountAddsDefaultsAndNeverLowersTheCount) {
    Stack<Point> points;
    ASSERT_TRUE(points.SetCount(5));
    ASSERT_EQ(points.count, 5);
    for (int i = 0; i < 5; ++i) ExpectPoint(points.At(i), Point{});

    points.At(4) = Numbered(4);
    // A lower or negative count is a success that does nothing, hence true and no message.
    EXPECT_TRUE(points.SetCount(2));
    EXPECT_TRUE(points.SetCount(-1));
    EXPECT_EQ(points.count, 5);
    ExpectPoint(points.At(4), Numbered(4));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StackTest, AtOutsideTheCountReportsOnceAndGivesTheFirstSlot) {
    // With 3 points in 5 slots, 3 and 4 lie inside the block but past the count, 1000 lies past
    // both and -1 before the start. The count is the limit, not the capacity.
    for (int32_t i : {3, 4, 1000, -1}) {
        SCOPED_TRACE(i);
        Stack<Point> points;
        points.Reserve(5);
        for (int k = 0; k < 3; ++k) points.Push(Numbered(k + 1));
        const std::size_t seen = Messages().size();
        EXPECT_EQ(&points.At(i), &points.elements[0]);
        EXPECT_EQ(Since(seen), Log{PastCount});
    }
}

TEST_F(StackTest, AtWithoutABlockGivesAFreshDefault) {
    Stack<Point> points;
    Point& first = points.At(0);
    ExpectPoint(first, Point{});
    first = Numbered(7);  // no caller relies on it, but nothing may carry over either
    ExpectPoint(points.At(0), Point{});

    Stack<NumberedFile> files;
    const std::uint64_t before = Requests();
    NumberedFile& file = files.At(0);
    EXPECT_EQ(file.number, 0);
    EXPECT_TRUE(file.fileName.IsEmpty());
    EXPECT_EQ(Requests(), before);
    EXPECT_EQ(app::LivePathHandles(), 0u);
    // One report for each of the three At(0) calls, two on points and one on files.
    EXPECT_EQ(Messages(), (Log{PastCount, PastCount, PastCount}));
    EXPECT_EQ(points.count, 0);
    EXPECT_EQ(points.elements, nullptr);
}

// A growth the host refuses: one report, and the array exactly as it was.
struct RefusedCase {
    const char* name;
    std::function<void(Stack<Point>&)> operation;
};

TEST_F(StackTest, ARefusedBlockReportsAndChangesNothing) {
    const RefusedCase cases[] = {
        {"Reserve", [](Stack<Point>& p) { EXPECT_FALSE(p.Reserve(8)); }},
        {"SetCount", [](Stack<Point>& p) { EXPECT_FALSE(p.SetCount(8)); }},
        {"Push",
         [](Stack<Point>& p) {
             p.Push(Point{9, 9, 9});
         }},
        {"Push of its own element", [](Stack<Point>& p) { p.Push(p.At(1)); }},
    };
    for (const RefusedCase& refused : cases) {
        SCOPED_TRACE(refused.name);
        Stack<Point> points;
        Fill(points, 3);
        const Point* block = points.elements;
        const std::size_t seen = Messages().size();
        // Armed only now, since Fill itself needs a block. The array is full at 3 of 3, so both
        // Push cases must grow too.
        app::memory::FailNthRequest(1);

        refused.operation(points);
        // Cleared before the next round, whose Fill would otherwise meet a refusal that the
        // operation had not used up.
        app::memory::ClearFailures();

        EXPECT_EQ(Since(seen), Log{NoMemory});
        EXPECT_EQ(points.count, 3);
        EXPECT_EQ(points.capacity, 3);
        EXPECT_EQ(points.elements, block);
        for (int i = 0; i < 3; ++i) ExpectPoint(points.elements[i], Numbered(i));
    }
}

TEST_F(StackTest, APushAfterARefusedOneGrowsAgain) {
    Stack<Point> points;
    Fill(points, 5);
    // Only one request is refused: the push of 5 is dropped, and the push of 6 gets its block
    // without any reset. It therefore lands in slot 5, and the capacity goes from 5 to 7.
    app::memory::FailNthRequest(1);
    points.Push(Numbered(5));
    points.Push(Numbered(6));
    EXPECT_EQ(Messages(), Log{NoMemory});
    ASSERT_EQ(points.count, 6);
    EXPECT_EQ(points.capacity, 7);
    ExpectPoint(points.At(5), Numbered(6));
}

TEST_F(StackTest, AnArrayWithoutABlockTakesAndFreesNoMemory) {
    const std::uint64_t before = Requests();
    {
        Stack<Point> points;
        EXPECT_EQ(points.count, 0);
        EXPECT_EQ(points.capacity, 0);
        EXPECT_EQ(points.elements, nullptr);
        points.Clear();
        Stack<NumberedFile> files;
        files.Clear();
    }
    // Read after the inner scope has closed, so that the destruction of both arrays counts as
    // well.
    EXPECT_EQ(Requests(), before);
    EXPECT_EQ(app::memory::UnknownFrees(), 0u);
}

TEST_F(StackTest, ClearGivesTheBlockBackAndTheArrayStartsOver) {
    Stack<Point> points;
    Fill(points, 4);
    points.Clear();
    EXPECT_EQ(points.count, 0);
    EXPECT_EQ(points.capacity, 0);
    EXPECT_EQ(points.elements, nullptr);
    EXPECT_EQ(app::memory::OutstandingBlocks(), 0u);
    points.Push(Numbered(1));
    EXPECT_EQ(points.capacity, 1);
}

TEST_F(StackTest, NumberedFilesCopyBothFieldsAndLeaveNoPathBehind) {
    {
        Stack<NumberedFile> files;
        for (int i = 0; i < 5; ++i) {
            files.Push(NumberedFile{ept_test::ModulePath("walk_" + std::to_string(i)), 100 + i});
        }
        files.Push(files.At(0));  // full: the growth gives back the block the element sits in
        ASSERT_EQ(files.count, 6);
        EXPECT_EQ(files.capacity, 7);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            // The sixth element is the copy of the first: 5 % 5 = 0 leads back to walk_0 and 100.
            const int source = i % 5;
            EXPECT_EQ(app::PathString(files.At(i).fileName.Handle()), "walk_" + std::to_string(source));
            EXPECT_EQ(files.At(i).number, 100 + source);
        }
        // Copies are values of their own: changing one leaves its source alone.
        files.At(5).fileName = ept_test::ModulePath("other");
        EXPECT_EQ(app::PathString(files.At(0).fileName.Handle()), "walk_0");
        EXPECT_TRUE(files.At(5).fileName == ept_test::ModulePath("other"));
        // Slot 6 is the spare one of 7, past the count of 6, so it is read through elements; At(6)
        // would report and give slot 0.
        EXPECT_TRUE(files.elements[6].fileName.IsEmpty());
        EXPECT_EQ(files.elements[6].number, 0);
    }
    EXPECT_EQ(app::LivePathHandles(), 0u);
    EXPECT_EQ(app::memory::OutstandingBlocks(), 0u);
}

}  // namespace
