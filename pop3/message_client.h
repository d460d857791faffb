#pragma once

#include <string>

#include "message/base_component.h"
#include "message/message.h"
#include "net/tcp_client.h"

// A client connection that can receive a message's header block.
class TIdMessageClient : public TIdTCPClient {
 public:
  explicit TIdMessageClient(TIdBaseComponent* owner = nullptr)
      : owner_(owner) {}

  TIdBaseComponent* Owner() const { return owner_; }

  // Appends the lines up to the one equal to `endMarker` (read, not stored)
  // to the message's HeaderLines, a leading ".." reduced to ".", then fills
  // the header fields. Nothing after the end-marker line is read. Read
  // failures leave the lines stored so far and skip the filling.
  void ReadMessageHeader(TIdMessage& message, const std::string& endMarker);

 private:
  TIdBaseComponent* owner_;
};
