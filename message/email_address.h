#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/strings.h"

// One mail address: the address proper and the display name.
class TIdEMailAddressItem : public TObject {
 public:
  const std::string& Address() const { return address_; }
  void SetAddress(std::string value) { address_ = std::move(value); }
  const std::string& Name() const { return name_; }
  void SetName(std::string value) { name_ = std::move(value); }

  // 'Name <Address>', or just the address when there is no separate name.
  // Empty exactly when both parts are empty.
  std::string Text() const;
  // Parses 'Name <Address>', 'Address (Name)' or a bare address.
  void SetText(std::string_view value);

 private:
  std::string address_;
  std::string name_;
};

// An owned collection of address items.
class TIdEMailAddressList : public TObject {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TIdEMailAddressItem& Items(int index) { return *items_.at(index); }
  const TIdEMailAddressItem& Items(int index) const {
    return *items_.at(index);
  }
  // A new empty item at the end.
  TIdEMailAddressItem& Add();
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TIdEMailAddressItem>> items_;
};
