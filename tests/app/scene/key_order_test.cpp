// The one key order as the scene keeps it: keys in time order from the moment they are inserted,
// equal times in insertion order, kept so when a key is timed again; the same order a stable sort
// of the keys as inserted gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "app/scene/key_order.h"
#include "app/scene/scene.h"
#include "app/services/module_contract.h"
#include "app/services/table.h"
#include "tests/support/fake_plugins.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace ept_test;
namespace scene = app::scene;

// Checks that the scene's time-ordered view of a sequence matches a stable sort of its keys by
// time, while the insertion-ordered view stays as it was. Keys are made and timed through the host
// table and inserted into a sequence, and some are timed again; KeysInTimeOrder is then compared
// with a hand-written order or with SortedAsInserted. The fixture must register the fake track
// types before keys or sequences are allocated. Small cases pin single rules, a long seeded run
// mixes them, and the last test covers calls that must leave the order alone.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

class KeyOrderTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ResetFakes();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to
        // allocate keys of a type that failed to register.
        ASSERT_TRUE(RegisterFakeTrackTypes(app::PointCacheId, "Cache"));
    }
    void TearDown() override {
        scene::ResetScene();
        HostTest::TearDown();
    }

    // The key returned is loose: it belongs to no sequence until InsertKey takes it, and a key
    // that is never inserted has to be freed by the test itself.
    EptNode* NewKey(EptTime time) {
        EptNode* key = table.AllocateKey(app::PointCacheId);
        table.SetKeyTime(key, time);
        return key;
    }

    // The order as a stable sort of the inserted keys gives it.
    static std::vector<EptNode*> SortedAsInserted(EptNode* sequence) {
        // Sorting works on a copy, so the sequence's own insertion order is untouched.
        std::vector<EptNode*> keys = scene::Children(sequence);
        std::stable_sort(keys.begin(), keys.end(), [](EptNode* a, EptNode* b) {
            return scene::TimeBefore(scene::KeyTime(a), scene::KeyTime(b));
        });
        return keys;
    }

    const EptHostInterface& table = *app::HostInterface();
};

TEST_F(KeyOrderTest, KeysTakeTheirPlaceAsTheyAreInsertedAndTimed) {
    struct Retime {
        std::size_t key;  // in insertion order
        EptTime time;
    };
    struct Case {
        const char* what;
        std::vector<EptTime> times;      // inserted in this order
        std::vector<Retime> retimes;     // after all are inserted
        std::vector<std::size_t> order;  // insertion indices in time order
    };
    // A time is a value over a denominator: {2, 4}, {1, 2} and {-1, -2} are all 0.5 and tie, while
    // {1, -1} is -1. NaN and zero or infinite denominators have no place, so that case gives key 4
    // (time 2), key 1 (time 3), then 0, 2 and 3 as inserted.
    const Case cases[] = {
        {"in order", {{0, 30}, {1, 30}, {2, 30}}, {}, {0, 1, 2}},
        {"reversed", {{2, 30}, {1, 30}, {0, 30}}, {}, {2, 1, 0}},
        {"equal times keep insertion order", {{1, 1}, {0, 1}, {1, 1}, {0, 1}}, {}, {1, 3, 0, 2}},
        {"one time in two spellings", {{2, 4}, {1, 2}, {-1, -2}}, {}, {0, 1, 2}},
        {"negative denominators", {{1, -1}, {0, 1}, {-2, 1}}, {}, {2, 0, 1}},
        {"no place in time goes last",
         {{NaN, 1}, {3, 1}, {1, 0}, {1, Infinity}, {2, 1}},
         {},
         {4, 1, 0, 2, 3}},
        {"moved later", {{0, 1}, {1, 1}, {2, 1}}, {{0, {5, 1}}}, {1, 2, 0}},
        {"moved earlier", {{0, 1}, {1, 1}, {2, 1}}, {{2, {-1, 1}}}, {2, 0, 1}},
        {"moved onto a tie, after the keys inserted before it",
         {{1, 1}, {2, 1}, {1, 1}},
         {{1, {1, 1}}},
         {0, 1, 2}},
        {"moved onto a tie, before the keys inserted after it",
         {{5, 1}, {1, 1}, {1, 1}},
         {{0, {1, 1}}},
         {0, 1, 2}},
        {"moved out of time and back",
         {{0, 1}, {1, 1}, {2, 1}},
         {{0, {1, 0}}, {2, {NaN, 1}}, {0, {1, 1}}},
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EptNode* sequence = table.AllocateSequence(app::PointCacheId);
        for (EptTime time : c.times) ASSERT_EQ(table.InsertKey(sequence, NewKey(time)), 1);
        // Taken before the retimes, this copy turns the insertion indices of both retimes and
        // order into keys, and later shows that retiming did not move the children.
        const std::vector<EptNode*> inserted = scene::Children(sequence);
        for (const Retime& retime : c.retimes)
            ASSERT_EQ(table.SetKeyTime(inserted[retime.key], retime.time), 1);
        std::vector<EptNode*> expected;
        for (std::size_t index : c.order) expected.push_back(inserted[index]);
        EXPECT_EQ(scene::KeysInTimeOrder(sequence), expected);
        EXPECT_EQ(scene::Children(sequence), inserted) << "the keys themselves stay in insertion order";
        table.FreeNode(sequence);
    }
}

TEST_F(KeyOrderTest, ManyInsertsAndRetimesGiveTheStableSortsOrder) {
    // Few distinct times, so that ties are common; now and then a time without a place.
    std::mt19937 random(18);
    // Both bounds are inclusive, so 20 and -20 do come up and stand for the two kinds of time
    // without a place.
    std::uniform_int_distribution<int> frame(-20, 20);
    const auto someTime = [&]() -> EptTime {
        const int f = frame(random);
        if (f == 20) return {NaN, 1};
        if (f == -20) return {1, 0};
        // Multiples of 3 get a negative denominator: 3 becomes 3/-30 = -0.1 and -3 becomes 0.1, so
        // comparing numerators alone would give a wrong order.
        return {static_cast<float>(f), f % 3 == 0 ? -30.0f : 30.0f};
    };
    EptNode* sequence = table.AllocateSequence(app::PointCacheId);
    for (int step = 0; step < 2000; ++step) {
        const std::vector<EptNode*>& keys = scene::Children(sequence);
        // Step 0 finds no keys and has to insert, since the modulo below would otherwise divide by
        // zero. After that, two steps in three insert and the third retimes a random key.
        if (keys.empty() || step % 3 != 0) {
            ASSERT_EQ(table.InsertKey(sequence, NewKey(someTime())), 1);
        } else {
            ASSERT_EQ(table.SetKeyTime(keys[random() % keys.size()], someTime()), 1);
        }
        if (step % 97 == 0) {
            ASSERT_EQ(scene::KeysInTimeOrder(sequence), SortedAsInserted(sequence)) << step;
        }
    }
    // The last check inside the loop falls on step 1940 (20 * 97), so this one covers the steps
    // after it.
    EXPECT_EQ(scene::KeysInTimeOrder(sequence), SortedAsInserted(sequence));
    table.FreeNode(sequence);
}

TEST_F(KeyOrderTest, ALooseKeyTimedOrARefusedInsertLeavesTheOrderAlone) {
    EptNode* sequence = table.AllocateSequence(app::PointCacheId);
    EptNode* key = NewKey({1, 1});
    ASSERT_EQ(table.InsertKey(sequence, key), 1);
    // The key is already in the sequence; a second insert is refused with 0 and must not list it
    // twice. The next line does the same for a sequence inserted into itself.
    EXPECT_EQ(table.InsertKey(sequence, key), 0);
    EXPECT_EQ(table.InsertKey(sequence, sequence), 0);
    EptNode* loose = NewKey({0, 1});
    table.SetKeyTime(loose, {2, 1});
    EXPECT_EQ(scene::KeysInTimeOrder(sequence), std::vector<EptNode*>{key});
    // The loose key was never inserted, so freeing the sequence would not account for it.
    table.FreeNode(loose);
    table.FreeNode(sequence);
}

}  // namespace
