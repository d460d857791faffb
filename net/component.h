#pragma once

#include "core/strings.h"

// Base of the connection. The first live instance starts the socket library
// of the system and the last one stops it (net/socket_library.h).
class TIdComponent : public TObject {
 public:
  TIdComponent();
  ~TIdComponent() override;
  TIdComponent(const TIdComponent&) = delete;
  TIdComponent& operator=(const TIdComponent&) = delete;

  static int LiveInstances();
};
