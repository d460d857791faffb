/*
 * Checks only the header bytes already present, reading the record length big-endian from bytes 3
 * and 4 against 16384 + 2048.
 */
#include "net/tls/record.h"

#include <cstddef>

bool CanBeginRecord(std::string_view bytes) {
  const auto byte = [bytes](std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
  };
  if (!bytes.empty() && (byte(0) < 20 || byte(0) > 23))
    return false;
  if (bytes.size() >= 2 && byte(1) != 3)
    return false;
  constexpr int kLongestRecord = 16384 + 2048;
  return bytes.size() < 5 || (byte(3) << 8 | byte(4)) <= kLongestRecord;
}
