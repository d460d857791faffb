#pragma once

#include <string_view>

// Whether `bytes`, the start of what the peer sent, can begin a TLS record:
// a known content type (20 to 23), protocol major version 3, and a length
// within what a record may carry; as far as they go, so fewer than five
// bytes (none at all, too) may still. An engine that would wait for the
// rest of anything else, which may never come, refuses it at once.
bool CanBeginRecord(std::string_view bytes);
