#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/socket_handle.h"
#include "net/tls/engine.h"

// An encrypted session over a connected socket: moves ciphertext between
// the engine and the socket and answers the connection's readiness tests,
// reads and writes in plaintext. The socket must outlive the channel.
class TIdTLSChannel {
 public:
  // Raises EIdTLSError when the options cannot be used.
  TIdTLSChannel(TIdSocketHandle& socket, const TIdTLSOptions& options);

  // One round of the handshake: sends what the engine has to say and
  // returns true when the handshake is done, false when the peer must be
  // heard first (then ReceiveForHandshake, after a wait). Raises
  // EIdTLSError when it failed and EIdSocketError when a send failed.
  bool Handshake();
  // Receives what the socket holds; raises EIdConnClosedGracefully when the
  // peer ended the stream and EIdSocketError on a failure.
  void ReceiveForHandshake();

  // True when a Receive would not wait: plaintext already decrypted (or
  // records already received) counts before the socket is waited on, for
  // up to `milliseconds` (NoTimeLimit: no limit).
  bool Readable(int milliseconds);
  // Plaintext, up to `size` bytes: the count, 0 when the peer ended the
  // session, -1 on failure with `error` set (Windows Sockets numbering).
  long Receive(char* into, std::size_t size, std::int32_t& error);
  // Encrypts and sends all of `bytes`: `size`, or -1 with `error` set.
  long Send(const char* bytes, std::size_t size, std::int32_t& error);
  // Tells the peer this side ends the session; failures are ignored.
  void Close();
  // The protocol version, once the handshake is done.
  std::string Version() const { return engine_.Version(); }

 private:
  // One receive from the socket into the engine; false when there was
  // nothing more to take (end of stream or failure, kept for Receive).
  bool Pull();
  bool Flush(std::int32_t& error);

  TIdSocketHandle& socket_;
  TIdTLSEngine engine_;
  std::string outgoing_;
  std::string block_;
  bool ended_ = false;  // the socket gave its end of stream or a failure
  std::int32_t receive_error_ = 0;
};
