// Code positions are offsets into the module that holds the code, so a
// report names the same position whatever address the loader chose.
#include "core/code_position.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

__attribute__((noinline)) int First() { return 1; }
__attribute__((noinline)) int Second() { return 2; }

std::uintptr_t Raw(int (*function)()) {
  return reinterpret_cast<std::uintptr_t>(function);
}

std::uint32_t Offset(int (*function)()) {
  return ModuleOffset(reinterpret_cast<const void*>(function));
}

TEST(CodePosition, CodeIsGivenRelativeToItsModule) {
  EXPECT_NE(Offset(First), static_cast<std::uint32_t>(Raw(First)))
      << "the module's start was not taken off";
  // Well inside the program's own image.
  EXPECT_LT(Offset(First), 64u << 20);
  EXPECT_EQ(Offset(Second) - Offset(First),
            static_cast<std::uint32_t>(Raw(Second) - Raw(First)));
}

TEST(CodePosition, AnAddressInNoModuleIsGivenAsIs) {
  const auto data = std::make_unique<char[]>(64);
  const auto raw = reinterpret_cast<std::uintptr_t>(data.get());
  EXPECT_EQ(ModuleOffset(data.get()), static_cast<std::uint32_t>(raw));
}

}  // namespace
