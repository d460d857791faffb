#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "net/address.h"
#include "net/tcp_connection.h"

// A connection that connects itself to Host:Port.
class TIdTCPClient : public TIdTCPConnection {
 public:
  TIdTCPClient() = default;

  std::string Host;
  // Only the low 16 bits reach the socket.
  std::int32_t Port = 0;
  // Local address to bind before connecting; empty binds to any.
  std::string BoundIP;
  // False switches TCP_NODELAY on before connecting.
  bool UseNagle = true;
  // The addresses of Host that may be used: both families, or one.
  TAddressFamily Family = TAddressFamily::Any;
  // PEM file of the certificates an encrypted session trusts; empty: the
  // system's trust store.
  std::string CAFile;

  // How long an attempt runs alone before the next address is tried too.
  static constexpr int kNextAttemptDelay = 250;

  // Connects to one of Host's addresses: they are tried in connect order,
  // the next one when the current attempt has not connected within
  // kNextAttemptDelay ms or at once when it fails, the earlier attempts
  // running on; the first to connect wins and the others are closed. The
  // waits are sliced like every read's. When every attempt failed, the
  // first address's failure is raised, after the socket is released
  // (through CloseConnection).
  virtual void OpenConnection();

  using TIdTCPConnection::StartTLS;
  // Starts the encrypted session on the open connection. The certificate
  // must be issued for Host as a name, or, when Host is a numeric address
  // (IPv4, or IPv6 with or without brackets), for the address connected to.
  void StartTLS();

 private:
  // The attempts running beside the one the socket record holds; the
  // record holds one whenever any runs, so a socket closed from outside
  // (the watchdog) ends the wait as it ends a read.
  using TAttempts = std::vector<std::unique_ptr<TIdSocketHandle>>;

  void ConnectToHost();
  // Opens a socket for `address` (in the record when it holds none) and
  // starts its connect; on failure the attempt's exception is kept in
  // `failure` (the first one only) and false returned.
  bool StartAttempt(const std::string& address, TAttempts& beside,
                    std::exception_ptr& failure);
  // Closes a failed attempt; when it was the record's, the next running
  // attempt takes its place.
  void DropAttempt(TIdSocketHandle& attempt, TAttempts& beside);
  // The attempt that connected becomes the record's socket; the others
  // are closed.
  void TakeWinner(TIdSocketHandle& winner, TAttempts& beside);
};
