#include "net/buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "net/exceptions.h"

namespace {

TEST(Buffer, RemovingMoreThanHeldRaisesAndKeepsTheBytes) {
  TIdBuffer buffer;
  buffer.Append("abc", 3);
  try {
    buffer.Remove(4);
    FAIL() << "no exception";
  } catch (const EIdNotEnoughDataInBuffer& e) {
    EXPECT_EQ(e.Message(), "Not enough data in buffer.");
  }
  EXPECT_EQ(buffer.View(), "abc");
  buffer.Remove(3);
  EXPECT_EQ(buffer.Size(), 0u);
  EXPECT_THROW(buffer.Remove(1), EIdNotEnoughDataInBuffer);
  buffer.Remove(0);
}

TEST(Buffer, SetSizeGivesAZeroedArea) {
  TIdBuffer block;
  block.SetSize(8);
  EXPECT_EQ(block.View(), std::string(8, '\0'));
}

// Interleaved appends and removals of random sizes keep the same bytes in
// the same order as a plain string does, whenever compaction happens.
TEST(Buffer, KeepsOrderAcrossAppendsAndRemovals) {
  std::mt19937 random(7);
  TIdBuffer buffer;
  std::string model;
  char next = 'a';
  for (int round = 0; round < 5000; ++round) {
    std::string chunk(random() % 300, '\0');
    for (char& c : chunk)
      c = next = static_cast<char>(next == 'z' ? 'a' : next + 1);
    buffer.Append(chunk.data(), chunk.size());
    model += chunk;
    const std::size_t take = model.empty() ? 0 : random() % (model.size() + 1);
    buffer.Remove(take);
    model.erase(0, take);
    ASSERT_EQ(buffer.View(), model) << "round " << round;
  }
}

TEST(Buffer, DetachedFrontKeepsItsBytesAndTheBufferTheRest) {
  TIdBuffer buffer;
  buffer.Append("xxLINE\r\nrest", 12);
  buffer.Remove(2);
  std::size_t offset = 0;
  const TByteBlock block = buffer.DetachFront(6, offset);
  EXPECT_EQ(std::string(block.Data() + offset, 6), "LINE\r\n");
  EXPECT_EQ(buffer.View(), "rest");
  buffer.Append("!", 1);
  EXPECT_EQ(buffer.View(), "rest!");
  EXPECT_THROW(buffer.DetachFront(6, offset), EIdNotEnoughDataInBuffer);
  EXPECT_EQ(buffer.View(), "rest!");
}

TEST(Buffer, BytesReceivedInPlaceJoinTheEnd) {
  TIdBuffer buffer;
  buffer.Append("ab", 2);
  char* space = buffer.AppendSpace(100);
  std::memcpy(space, "cd", 2);
  buffer.Commit(2);
  EXPECT_EQ(buffer.View(), "abcd");
}

// A line of megabytes moves the buffer to large memory and keeps growing
// there; the bytes after a removed front must survive both steps, and the
// detached block must be freed as the kind of memory it is.
TEST(Buffer, ALineOfMegabytesKeepsItsBytesAcrossTheMoveToLargeMemory) {
  TIdBuffer buffer;
  buffer.Append("front", 5);
  buffer.Remove(3);
  std::string model = "nt";
  std::mt19937 random(11);
  while (model.size() < (9u << 20)) {
    char* space = buffer.AppendSpace(32768);
    for (std::size_t i = 0; i < 32768; ++i)
      space[i] = static_cast<char>('a' + random() % 26);
    model.append(space, 32768);
    buffer.Commit(32768);
  }
  ASSERT_EQ(buffer.View(), model);
  std::size_t offset = 0;
  const TByteBlock block = buffer.DetachFront(model.size() - 2, offset);
  EXPECT_TRUE(block.IsLarge());
  EXPECT_EQ(std::string_view(block.Data() + offset, model.size() - 2),
            std::string_view(model).substr(0, model.size() - 2));
  EXPECT_EQ(buffer.View(), model.substr(model.size() - 2));
}

}  // namespace
