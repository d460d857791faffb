/*
 * Subtracts the base address of the module that holds the address, since an HMODULE is that base.
 */
#include <windows.h>

#include "core/code_position.h"

std::uint32_t ModuleOffset(const void* address) {
  HMODULE module = nullptr;
  auto raw = reinterpret_cast<std::uintptr_t>(address);
  // These flags find the module from an address and leave its reference count unchanged, so
  // nothing needs releasing.
  if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCSTR>(address), &module) != 0) {
    raw -= reinterpret_cast<std::uintptr_t>(module);
  }
  return static_cast<std::uint32_t>(raw);
}
