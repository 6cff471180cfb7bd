#include "platform/base/bounded_lru.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(BoundedLruTest, DropsTheLeastRecentlyUsedWhenFull) {
  BoundedLru<std::string, int> cache(2);
  cache.Put("a", 1);
  cache.Put("b", 2);
  ASSERT_NE(cache.Find("a"), nullptr);  // a is now the most recent
  cache.Put("c", 3);                    // so b goes
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.Peek("b"), nullptr);
  ASSERT_NE(cache.Peek("a"), nullptr);
  EXPECT_EQ(*cache.Peek("a"), 1);
  EXPECT_EQ(*cache.Peek("c"), 3);
}

TEST(BoundedLruTest, PeekIsNoUseAndReplacingTakesNoRoom) {
  BoundedLru<std::string, int> cache(2);
  cache.Put("a", 1);
  cache.Put("b", 2);
  ASSERT_NE(cache.Peek("a"), nullptr);  // not a use: a stays the oldest
  cache.Put("b", 20);                   // a key already there evicts nothing
  EXPECT_EQ(cache.size(), 2u);
  cache.Put("c", 3);
  EXPECT_EQ(cache.Peek("a"), nullptr);
  EXPECT_EQ(*cache.Peek("b"), 20);
  EXPECT_TRUE(cache.Erase("b"));
  EXPECT_FALSE(cache.Erase("b"));
  EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace platform
