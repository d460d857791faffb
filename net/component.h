#pragma once

#include "core/strings.h"

// Base of the connection. The first live instance starts the socket layer
// of the system and the last one stops it; on POSIX there is nothing to
// load, so only the count is kept.
class TIdComponent : public TObject {
 public:
  TIdComponent();
  ~TIdComponent() override;
  TIdComponent(const TIdComponent&) = delete;
  TIdComponent& operator=(const TIdComponent&) = delete;

  static int LiveInstances();
};
