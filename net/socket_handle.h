#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The system's handle of a socket, opaque to shared code and wide enough for
// a handle the size of a pointer.
using TSocketId = std::uintptr_t;
// The value of a handle that refers to no socket.
constexpr TSocketId InvalidSocketId = ~TSocketId{0};

// The connection's socket record: one IPv4 stream socket and the addresses
// around it. Calls report failure through their result; the caller turns
// LastSocketError() into an exception.
class TIdSocketHandle {
 public:
  TIdSocketHandle() = default;
  ~TIdSocketHandle();
  TIdSocketHandle(const TIdSocketHandle&) = delete;
  TIdSocketHandle& operator=(const TIdSocketHandle&) = delete;

  TSocketId Handle() const { return handle_; }
  bool Allocated() const { return allocated_; }

  std::string IP;         // local address
  std::int32_t Port = 0;  // local port
  std::string PeerIP;
  std::int32_t PeerPort = 0;

  // Creates the stream socket; false when the system refuses.
  bool Allocate();
  // Takes over an already connected socket (a test pair, say).
  void Adopt(TSocketId handle);
  // Forgets handle and addresses without closing anything.
  void Reset();
  // Closes at once from outside the connection (the watchdog): not
  // allocated, shutdown of the sending side, close, record reset.
  void CloseSocket();

  bool Bind(const std::string& address, std::uint16_t port);
  // Starts connecting without waiting for the peer: true when the connect
  // is done or under way (wait with Writable, then FinishConnect), false
  // when it failed at once.
  bool Connect(const std::string& address, std::uint16_t port);
  // The outcome of a connect that Writable found ended; the socket blocks
  // again afterwards.
  bool FinishConnect();
  bool SetNoDelay();
  bool UpdateLocal();
  bool UpdatePeer();

  // Waits up to `milliseconds` (NoTimeLimit: no limit) until the socket is
  // readable; false on time-out, on failure and when there is no socket.
  bool Readable(int milliseconds) const;
  // Waits as Readable does until a connect under way has ended, either way.
  bool Writable(int milliseconds) const;
  // Results as the system calls give them; -1 on failure.
  long Receive(char* into, std::size_t size);
  long Send(const char* bytes, std::size_t size);
  // Receive without waiting: false when no bytes are queued, else true with
  // the receive's result in `n`.
  bool ReceiveWaiting(char* into, std::size_t size, long& n);

 private:
  TSocketId handle_ = InvalidSocketId;
  bool allocated_ = false;
};
