#pragma once

#include <memory>
#include <vector>

#include "core/strings.h"

// One part of a multi-part message. Nothing in this system fills parts; the
// collection exists so that clearing a message empties it.
class TIdMessagePart : public TObject {};

// An owned collection of message parts.
class TIdMessageParts : public TObject {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TIdMessagePart& Add() {
    items_.push_back(std::make_unique<TIdMessagePart>());
    return *items_.back();
  }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TIdMessagePart>> items_;
};
