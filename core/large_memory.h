#pragma once

#include <cstddef>

// Memory for blocks of megabytes: a message of many megabytes is stored in
// blocks whose start and size are multiples of kLargePageSize, so that the
// system can back each large page of a block with one page and fill it with
// one page fault instead of hundreds. Where it cannot, the memory works the
// same with small pages.
constexpr std::size_t kLargePageSize = 2 << 20;

// `size` bytes (a multiple of kLargePageSize) starting at a multiple of
// kLargePageSize; nullptr when the system has no memory for them.
void* AllocateLarge(std::size_t size);

// Grows or shrinks a block from AllocateLarge or ResizeLarge to `new_size`
// bytes, keeping what fits; the bytes are moved without copying where the
// system can, and the start stays aligned. nullptr (and the block left as
// it was) when the system has no memory for it.
void* ResizeLarge(void* data, std::size_t old_size, std::size_t new_size);

void FreeLarge(void* data, std::size_t size);
