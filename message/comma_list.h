#pragma once

#include <string_view>

#include "core/strings.h"
#include "message/email_address.h"

// Both empty the destination, then cut `text` at each comma that is not
// inside a pair of double quotes, trim each piece and skip empty ones.
// One item per piece, the piece set as its Text.
void FillAddressList(TIdEMailAddressList& list, std::string_view text);
// One line per piece.
void SplitCommaList(TStrings& list, std::string_view text);
