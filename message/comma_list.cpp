#include "message/comma_list.h"

#include "core/text.h"

namespace {

// Calls `take` with each trimmed, non-empty piece of `text`. A comma stays
// inside the piece while exactly one double quote has been seen in it.
template <class Take>
void ForEachPiece(std::string_view text, Take&& take) {
  std::size_t start = 0;
  int quotes = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    if (!end && text[i] == '"')
      ++quotes;
    if (end || (text[i] == ',' && quotes != 1)) {
      const std::string_view piece = TrimView(text.substr(start, i - start));
      if (!piece.empty())
        take(piece);
      start = i + 1;
      quotes = 0;
    }
  }
}

}  // namespace

void FillAddressList(TIdEMailAddressList& list, std::string_view text) {
  list.Clear();
  ForEachPiece(text,
               [&list](std::string_view piece) { list.Add().SetText(piece); });
}

void SplitCommaList(TStrings& list, std::string_view text) {
  list.Clear();
  ForEachPiece(text, [&list](std::string_view piece) { list.Add(piece); });
}
