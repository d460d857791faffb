#pragma once

#include <cstdint>
#include <string>

#include "net/exceptions.h"

// A reply whose code the command does not accept. The message is the
// reply's last line.
class EIdProtocolReplyError : public EIdException {
 public:
  EIdProtocolReplyError(std::int32_t code, const std::string& message)
      : EIdException(message), reply_code_(code) {}
  const char* ClassName() const noexcept override {
    return "EIdProtocolReplyError";
  }
  std::int32_t ReplyCode() const noexcept { return reply_code_; }

 private:
  std::int32_t reply_code_;
};
