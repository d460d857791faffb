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

  // Connects; on failure the socket is released (through CloseConnection)
  // and the first exception is raised.
  virtual void OpenConnection();

 private:
  void ConnectAllocatedSocket();
};
