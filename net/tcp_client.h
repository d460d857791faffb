#pragma once

#include <cstdint>
#include <string>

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
  // PEM file of the certificates an encrypted session trusts; empty: the
  // system's trust store.
  std::string CAFile;

  // Connects; on failure the socket is released (through CloseConnection)
  // and the first exception is raised.
  virtual void OpenConnection();

  using TIdTCPConnection::StartTLS;
  // Starts the encrypted session on the open connection. The certificate
  // must be issued for Host as a name, or, when Host is a numeric address,
  // for the address connected to.
  void StartTLS();

 private:
  void ConnectAllocatedSocket();
};
