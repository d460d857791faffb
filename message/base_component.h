#pragma once

#include "core/strings.h"

// A component that may belong to an owner. The owner is only remembered:
// objects of this system live until the process ends, so nothing frees by it.
class TIdBaseComponent : public TObject {
 public:
  explicit TIdBaseComponent(TIdBaseComponent* owner = nullptr)
      : owner_(owner) {}
  TIdBaseComponent(const TIdBaseComponent&) = delete;
  TIdBaseComponent& operator=(const TIdBaseComponent&) = delete;

  TIdBaseComponent* Owner() const { return owner_; }

 private:
  TIdBaseComponent* owner_;
};
