/*
 * Subtracts the base of the loaded object dladdr finds for the address.
 */
#include <dlfcn.h>

#include "core/code_position.h"

std::uint32_t ModuleOffset(const void* address) {
  Dl_info info{};
  auto raw = reinterpret_cast<std::uintptr_t>(address);
  if (dladdr(address, &info) != 0 && info.dli_fbase != nullptr) {
    raw -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
  return static_cast<std::uint32_t>(raw);
}
