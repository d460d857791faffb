#include "core/byte_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

bool AlignedTo(const char* p, std::size_t alignment) {
  return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

}  // namespace

// A chunk is moved into its list right after it is carved out; if the move
// lost the carving, the list would write outside the pages it advised on.
TEST(ByteBlockTest, AnAlignedBlockKeepsItsBytesWhenMoved) {
  constexpr std::size_t kAlignment = 2 << 20;
  TByteBlock block = TByteBlock::Aligned(4096, kAlignment);
  char* const start = block.Data();
  ASSERT_TRUE(AlignedTo(start, kAlignment));
  std::memcpy(start, "bytes", 5);

  TByteBlock moved(std::move(block));
  EXPECT_EQ(moved.Data(), start);
  EXPECT_EQ(moved.Capacity(), 4096u);
  EXPECT_EQ(block.Data(), nullptr);
  EXPECT_EQ(block.Capacity(), 0u);

  TByteBlock assigned(16);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.Data(), start);
  EXPECT_EQ(assigned.Capacity(), 4096u);
  EXPECT_EQ(std::memcmp(assigned.Data(), "bytes", 5), 0);
}
