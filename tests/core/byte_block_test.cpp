#include "core/byte_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "core/large_memory.h"

namespace {

bool OnLargePage(const char* p) {
  return reinterpret_cast<std::uintptr_t>(p) % kLargePageSize == 0;
}

}  // namespace

// A chunk is moved into its list right after it is made, and the input
// buffer's large block is handed to a list: the bytes, the alignment and
// the kind of memory must all go with it, or the wrong free runs.
TEST(ByteBlockTest, ALargeBlockKeepsItsBytesAndAlignmentWhenMovedAndGrown) {
  TByteBlock block = TByteBlock::Large(4096);
  ASSERT_TRUE(block.IsLarge());
  EXPECT_EQ(block.Capacity(), kLargePageSize);
  ASSERT_TRUE(OnLargePage(block.Data()));
  const std::string head = "first bytes";
  const std::string tail = "last bytes";
  std::memcpy(block.Data(), head.data(), head.size());
  std::memcpy(block.Data() + kLargePageSize - tail.size(), tail.data(),
              tail.size());

  TByteBlock moved(std::move(block));
  EXPECT_EQ(block.Data(), nullptr);
  EXPECT_EQ(block.Capacity(), 0u);
  TByteBlock assigned(16);
  assigned = std::move(moved);
  ASSERT_TRUE(assigned.IsLarge());

  assigned.Resize(3 * kLargePageSize + 1);
  EXPECT_EQ(assigned.Capacity(), 4 * kLargePageSize);
  ASSERT_TRUE(OnLargePage(assigned.Data()));
  EXPECT_EQ(std::string(assigned.Data(), head.size()), head);
  EXPECT_EQ(
      std::string(assigned.Data() + kLargePageSize - tail.size(), tail.size()),
      tail);
  std::memset(assigned.Data(), 'x', assigned.Capacity());  // all of it usable

  assigned.Resize(0);
  EXPECT_EQ(assigned.Data(), nullptr);
  EXPECT_FALSE(assigned.IsLarge());
}
