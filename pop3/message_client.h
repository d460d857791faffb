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
  // failures leave the lines stored so far and skip the filling. When
  // `answerEnd` is given, a line equal to it ends the block as well (read,
  // not stored); the result is true when it did, so the answer is over.
  bool ReadMessageHeader(TIdMessage& message, const std::string& endMarker,
                         const std::string* answerEnd = nullptr);

 private:
  TIdBaseComponent* owner_;
};
