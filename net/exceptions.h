#pragma once

#include <cstdint>
#include <string>

#include "core/exception.h"

// The transport's exceptions. Each names itself exactly as spelled here.
VELDIN_EXCEPTION(EIdException, Exception);

VELDIN_EXCEPTION(EIdSilentException, EIdException);
VELDIN_FIXED_EXCEPTION(EIdConnClosedGracefully, EIdSilentException,
                       "Connection Closed Gracefully.");

VELDIN_FIXED_EXCEPTION(EIdAlreadyConnected, EIdException, "Already connected.");
VELDIN_FIXED_EXCEPTION(EIdInvalidSocket, EIdException,
                       "Cannot allocate socket.");

VELDIN_EXCEPTION(EIdSocketHandleError, EIdException);
VELDIN_FIXED_EXCEPTION(
    EIdCouldNotBindSocket, EIdSocketHandleError,
    "Could not bind socket. Address and port are already in use.");

VELDIN_EXCEPTION(EIdTCPConnectionError, EIdException);
VELDIN_FIXED_EXCEPTION(EIdNotEnoughDataInBuffer, EIdTCPConnectionError,
                       "Not enough data in buffer.");
VELDIN_FIXED_EXCEPTION(EIdObjectTypeNotSupported, EIdTCPConnectionError,
                       "Object type not supported.");

// An encrypted session that could not be set up or went wrong: settings,
// handshake, certificate or name.
VELDIN_EXCEPTION(EIdTLSError, EIdException);

VELDIN_EXCEPTION(EIdStackError, EIdException);
VELDIN_FIXED_EXCEPTION(EIdStackInitializationFailed, EIdStackError,
                       "Winsock Initialization Error.");

// "<library> could not be loaded."
class EIdStackCanNotLoadWinsock : public EIdException {
 public:
  explicit EIdStackCanNotLoadWinsock(const std::string& library);
  const char* ClassName() const noexcept override {
    return "EIdStackCanNotLoadWinsock";
  }
};

// A failing socket call. The number is in Windows Sockets numbering (the
// numbers callers and scripts know); the message is "Socket Error # <n>"
// CR LF and the number's text, empty for a number without one.
class EIdSocketError : public EIdException {
 public:
  explicit EIdSocketError(std::int32_t errorNumber);
  const char* ClassName() const noexcept override { return "EIdSocketError"; }
  std::int32_t ErrorNumber() const noexcept { return error_number_; }

 private:
  std::int32_t error_number_;
};

// An HTTP response that cannot be read: not HTTP/1.x, a framing that does
// not add up, a size over the reader's limits, or a stream that ended
// before the response did. The message never quotes the response.
VELDIN_EXCEPTION(EIdHTTPProtocolError, EIdException);
