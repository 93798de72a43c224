// The one owner: each value it takes is closed exactly once, by whichever owner holds it last,
// and a value that stands for none is never closed.
#include "base/unique_resource.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace pm {
namespace {

// The values closed so far, in order.
std::vector<int>& closed() {
  static std::vector<int> values;
  return values;
}

struct CountedTraits {
  using Value = int;
  static int invalid() noexcept { return 0; }
  static void close(int v) noexcept { closed().push_back(v); }
};
using Counted = UniqueResource<CountedTraits>;

// Two values stand for none, as with a kernel handle that one call reports as null and another
// as -1.
struct TwoNoneTraits {
  using Value = int;
  static int invalid() noexcept { return 0; }
  static bool owns(int v) noexcept { return v != 0 && v != -1; }
  static void close(int v) noexcept { closed().push_back(v); }
};
using TwoNone = UniqueResource<TwoNoneTraits>;

static_assert(!std::is_copy_constructible_v<Counted> && !std::is_copy_assignable_v<Counted>);
static_assert(std::is_nothrow_move_constructible_v<Counted>);
static_assert(std::is_nothrow_move_assignable_v<Counted>);
static_assert(!std::is_convertible_v<int, Counted>);

class UniqueResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { closed().clear(); }
};

TEST_F(UniqueResourceTest, ClosesWhatItHoldsOnceWhenDropped) {
  {
    const Counted none;
    EXPECT_FALSE(none.valid());
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), 0);
    const Counted held(7);
    EXPECT_TRUE(held.valid());
    EXPECT_TRUE(held);
    EXPECT_EQ(held.get(), 7);
    EXPECT_TRUE(closed().empty());
  }
  EXPECT_EQ(closed(), std::vector<int>{7});
}

TEST_F(UniqueResourceTest, MovingHandsTheValueOnWithoutClosingIt) {
  {
    Counted first(3);
    Counted second(std::move(first));
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.get(), 3);
    EXPECT_TRUE(closed().empty());

    Counted third(5);
    third = std::move(second);
    // The value the target held is closed at once; the one moved in is not.
    EXPECT_EQ(closed(), std::vector<int>{5});
    EXPECT_EQ(third.get(), 3);
    EXPECT_FALSE(second.valid());

    Counted& same = third;
    third = std::move(same);
    EXPECT_EQ(third.get(), 3);
    EXPECT_EQ(closed(), std::vector<int>{5});
  }
  EXPECT_EQ(closed(), (std::vector<int>{5, 3}));
}

TEST_F(UniqueResourceTest, ReleaseResetAndPut) {
  Counted owner(4);
  EXPECT_EQ(owner.release(), 4);
  EXPECT_FALSE(owner.valid());
  owner.reset(8);
  EXPECT_TRUE(closed().empty());
  owner.reset(9);
  EXPECT_EQ(closed(), std::vector<int>{8});
  // A call that fills in a value finds the old one closed and the slot empty.
  int* slot = owner.put();
  EXPECT_EQ(closed(), (std::vector<int>{8, 9}));
  EXPECT_EQ(*slot, 0);
  *slot = 11;
  EXPECT_EQ(owner.get(), 11);
  owner.reset();
  EXPECT_EQ(closed(), (std::vector<int>{8, 9, 11}));
  EXPECT_FALSE(owner.valid());
}

TEST_F(UniqueResourceTest, EveryValueThatStandsForNoneIsLeftAlone) {
  struct Case {
    int value;
    bool owned;
  };
  constexpr std::array<Case, 4> cases = {{{0, false}, {-1, false}, {1, true}, {-2, true}}};
  for (const Case& c : cases) {
    closed().clear();
    {
      const TwoNone owner(c.value);
      EXPECT_EQ(owner.valid(), c.owned) << c.value;
    }
    EXPECT_EQ(closed(), c.owned ? std::vector<int>{c.value} : std::vector<int>{}) << c.value;
  }
  // Moving a -1 on keeps it unowned, and the owner it leaves holds the plain none.
  closed().clear();
  TwoNone from(-1);
  const TwoNone to(std::move(from));
  EXPECT_EQ(to.get(), -1);
  EXPECT_FALSE(to.valid());
  EXPECT_EQ(from.get(), 0);
}

}  // namespace
}  // namespace pm
