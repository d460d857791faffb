#include "core/exception.h"

#include <dlfcn.h>

#include <utility>

namespace {

// Offset of `address` within the module that holds it, so the number stays
// the same from run to run whatever address the loader chose.
std::uint32_t ModuleOffset(void* address) {
  Dl_info info{};
  auto raw = reinterpret_cast<std::uintptr_t>(address);
  if (dladdr(address, &info) != 0 && info.dli_fbase != nullptr) {
    raw -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
  return static_cast<std::uint32_t>(raw);
}

}  // namespace

// Not inline: the return address must be the code that raised.
__attribute__((noinline)) Exception::Exception(std::string message)
    : message_(std::move(message)),
      position_(ModuleOffset(__builtin_return_address(0))) {}
