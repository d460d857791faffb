#include "message/email_address.h"

#include "core/text.h"

namespace {

// Splits `value` whose last byte is `close` at the first `open`: the part
// before goes to `outer`, the part between to `inner`, both trimmed. Leaves
// both untouched when `open` is absent.
void SplitEnclosed(std::string_view value, char open, std::string& outer,
                   std::string& inner) {
  const std::size_t at = value.find(open);
  if (at == std::string_view::npos)
    return;
  outer = Trim(value.substr(0, at));
  inner = Trim(value.substr(at + 1, value.size() - 1 - (at + 1)));
}

bool IsQuotedBy(std::string_view s, char quote) {
  return s.front() == quote && s.back() == quote;
}

}  // namespace

std::string TIdEMailAddressItem::Text() const {
  if (name_.empty() || UpperCase(address_) == name_)
    return address_;
  return name_ + " <" + address_ + ">";
}

void TIdEMailAddressItem::SetText(std::string_view value) {
  address_.clear();
  name_.clear();
  if (!value.empty() && value.back() == '>') {
    SplitEnclosed(value, '<', name_, address_);
  } else if (!value.empty() && value.back() == ')') {
    SplitEnclosed(value, '(', address_, name_);
  } else {
    address_ = value;
  }
  while (name_.size() > 1 &&
         (IsQuotedBy(name_, '"') || IsQuotedBy(name_, '\''))) {
    name_ = name_.substr(1, name_.size() - 2);
  }
}

TIdEMailAddressItem& TIdEMailAddressList::Add() {
  items_.push_back(std::make_unique<TIdEMailAddressItem>());
  return *items_.back();
}
