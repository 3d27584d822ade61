/*
 * Runs an owning handle wrapper with a fake closer that appends each handle to the shared list
 * closed, so the tests can tell which handles were closed, in what order and how often. The list
 * outlives a single test, so the fixture empties it before each one. One test covers destruction
 * at scope end, the other covers moves, replacement and explicit reset.
 */
#include "os/owned_handle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

enum class TestHandle : std::uintptr_t {};

std::vector<TestHandle> closed;

void CloseTestHandle(TestHandle handle) { closed.push_back(handle); }

using OwnedTest = os::OwnedHandle<TestHandle, CloseTestHandle>;

constexpr TestHandle kFirst{7};
constexpr TestHandle kSecond{9};

class OwnedHandleTest : public ::testing::Test {
protected:
    void SetUp() override { closed.clear(); }
};

}  // namespace

TEST_F(OwnedHandleTest, ClosesWhatItOwnsOnceAndNothingWhenTheOpenFailed) {
    {
        // The inner scope ends all three owners before the last check: the two empty ones close
        // nothing, so the list holds kFirst alone.
        const OwnedTest failed(std::optional<TestHandle>{});
        EXPECT_FALSE(failed);
        const OwnedTest empty;
        EXPECT_FALSE(empty);
        const OwnedTest opened(std::optional<TestHandle>{kFirst});
        EXPECT_TRUE(opened);
        EXPECT_EQ(opened.Get(), kFirst);
        EXPECT_TRUE(closed.empty());
    }
    EXPECT_EQ(closed, std::vector<TestHandle>{kFirst});
}

TEST_F(OwnedHandleTest, AMoveHandsTheHandleOnAndAReplacementClosesTheOldOne) {
    OwnedTest first(std::optional<TestHandle>{kFirst});
    OwnedTest taken(std::move(first));
    EXPECT_FALSE(first);  // a moved-from owner is empty
    EXPECT_EQ(taken.Get(), kFirst);
    EXPECT_TRUE(closed.empty());

    taken = OwnedTest(std::optional<TestHandle>{kSecond});
    EXPECT_EQ(closed, std::vector<TestHandle>{kFirst});
    EXPECT_EQ(taken.Get(), kSecond);

    OwnedTest& self = taken;
    taken = std::move(self);  // onto itself: keeps it
    EXPECT_EQ(taken.Get(), kSecond);
    EXPECT_EQ(closed, std::vector<TestHandle>{kFirst});

    taken.Reset();
    // The second reset finds an empty owner, so kSecond must be listed once, not twice.
    taken.Reset();
    EXPECT_FALSE(taken);
    EXPECT_EQ(closed, (std::vector<TestHandle>{kFirst, kSecond}));
}
