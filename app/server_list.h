#pragma once

#include <cstdint>
#include <vector>

#include "app/uidl_state.h"
#include "pop3/pop3.h"

enum class TServerListResult { kOk, kUidlRefused, kMismatch };

// Asks the server for every message's unique id ("UIDL") and size ("LIST")
// and fills `messages` in number order. kMismatch when either listing is
// refused (a refused "UIDL" is kUidlRefused), or does not name each of the
// `count` messages exactly once, or gives two messages one id: a listing
// that cannot be trusted must not decide what is new. Transport failures
// raise.
TServerListResult ReadServerList(TIdPOP3& client, std::int32_t count,
                                 std::vector<TServerMessage>& messages);
