/*
 * Turns a priority header value into a TIdMessagePriority, keywords first and then the leading
 * number.
 */
#include "message/priority.h"

#include <string>

#include "core/convert.h"
#include "core/text.h"

TIdMessagePriority ParsePriority(std::string_view value) {
  const std::string lower = LowerCase(value);
  if (FindBytes("urgent", lower) != 0)
    return mpHigh;
  if (FindBytes("non-priority", lower) != 0)
    return mpLow;
  const std::string_view trimmed = TrimView(value);
  const std::string_view first = TrimView(trimmed.substr(0, trimmed.find(' ')));
  // For "1 (Highest)" first is "1" and the result is 0, mpHighest; with no number the default 3
  // gives 2, mpNormal; "0" wraps to 255.
  const std::int32_t number = StrToIntDef(first, 3);
  // Unsigned arithmetic: the lowest integer minus 1 must wrap, not overflow.
  return static_cast<TIdMessagePriority>(
      (static_cast<std::uint32_t>(number) - 1u) & 0xFFu);
}
