// Host entries never let the host's own exceptions reach the module: they answer their failure value.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "app/services/guarded.h"
#include "host/host_api.h"

namespace {

int calls = 0;

int32_t ThrowingCount(int32_t) { throw std::bad_alloc(); }
EptText* ThrowingText(const char*) { throw std::runtime_error("full"); }
void ThrowingVoid(EptText*) {
    ++calls;
    throw 42;
}
int32_t Doubling(int32_t value) { return 2 * value; }

TEST(GuardedEntryTest, ThrowsBecomeFailureValuesAndAnswersPassThrough) {
    EXPECT_EQ(app::GuardedEntry<ThrowingCount>(7), 0);
    EXPECT_EQ(app::GuardedEntry<ThrowingText>("x"), nullptr);
    app::GuardedEntry<ThrowingVoid>(nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(app::GuardedEntry<Doubling>(21), 42);
    static_assert(noexcept(app::GuardedEntry<Doubling>(1)));
}

}  // namespace
