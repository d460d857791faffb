#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/address.h"

// The system's handle of a socket, opaque to shared code and wide enough for
// a handle the size of a pointer.
using TSocketId = std::uintptr_t;
// The value of a handle that refers to no socket.
constexpr TSocketId InvalidSocketId = ~TSocketId{0};

// The connection's socket record: one IPv4 or IPv6 stream socket and the
// addresses around it (as AddressText writes them). Calls report failure through their result; the caller turns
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

  // Creates a stream socket of `family` (IPv4 or IPv6); false when the
  // system refuses.
  bool Allocate(TAddressFamily family = TAddressFamily::IPv4);
  // Takes over an already connected socket (a test pair, say).
  void Adopt(TSocketId handle,
             TAddressFamily family = TAddressFamily::IPv4);
  TAddressFamily Family() const { return family_; }
  // Forgets handle and addresses without closing anything.
  void Reset();
  // Closes at once from outside the connection (the watchdog): not
  // allocated, shutdown of the sending side, close, record reset.
  void CloseSocket();

  // Addresses are numeric texts of the socket's family (FillAddress); the
  // empty text binds to any address.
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
  // Waits as Writable does on several sockets at once: the index of one
  // whose connect has ended, -1 when none did in time.
  static int FirstConnectEnded(const std::vector<TIdSocketHandle*>& sockets,
                               int milliseconds);
  // Results as the system calls give them; -1 on failure.
  long Receive(char* into, std::size_t size);
  long Send(const char* bytes, std::size_t size);
  // Receive without waiting: false when no bytes are queued, else true with
  // the receive's result in `n`.
  bool ReceiveWaiting(char* into, std::size_t size, long& n);

 private:
  TSocketId handle_ = InvalidSocketId;
  bool allocated_ = false;
  TAddressFamily family_ = TAddressFamily::IPv4;
};

// The system's address record (`length` bytes) as an address; false for a
// family other than IPv4 and IPv6.
bool AddressFromSystem(const void* record, std::size_t length,
                       TSocketAddress& out);
