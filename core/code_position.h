#pragma once

#include <cstdint>

// The offset of the code address `address` from the start of the module
// that holds it, so a position stays the same from run to run whatever
// address the loader chose. An address in no known module is given as is,
// cut to 32 bits.
std::uint32_t ModuleOffset(const void* address);
