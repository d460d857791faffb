#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/strings.h"

// The multi-line listings of "UIDL" and "LIST" without a number: a line per
// message, its number, a space, then its value. Both parsers accept a
// listing only when it names every message from 1 to `count` exactly once,
// in any order, and fill the value of message n at index n - 1.

// A unique id as RFC 1939 allows it: 1 to 70 bytes, each a visible ASCII
// character.
bool IsUniqueId(std::string_view uid);

// Each value is the rest of the line and must be a unique id; two messages
// with the same id make the listing unusable.
bool ParseUniqueIdList(const TStrings& lines, std::int32_t count,
                       std::vector<std::string>& uids);

// Each value is the size in decimal; anything after it and a space is left
// aside.
bool ParseSizeList(const TStrings& lines, std::int32_t count,
                   std::vector<std::int64_t>& sizes);
