#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTPS endpoint for tests on 127.0.0.1 and a port the system picks,
// served by OpenSSL on a thread of its own. Each connection: the TLS
// handshake with the given certificate, one request read (its head and a
// body by Content-Length) and recorded, then the reaction:
//
//   TFakeHttpsServer server(certs.Path("name.pem"), certs.Path("name.key"));
//   server.Respond("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
//   server.Start();
//   ... https://localhost:<server.Port()>/token ...
//   EXPECT_EQ(server.Requests()[0], "POST /token HTTP/1.1\r\n...");
//
// A response is sent in the given pieces, each its own TLS record, then
// the session is ended (close_notify) and the connection closed. Other
// reactions: Stall() says nothing until the server stops; CloseAtOnce()
// ends the session without answering. Stop() (also run by the destructor)
// ends the thread promptly from any step.
class TFakeHttpsServer {
 public:
  TFakeHttpsServer(const std::string& cert_file, const std::string& key_file);
  ~TFakeHttpsServer();
  TFakeHttpsServer(const TFakeHttpsServer&) = delete;
  TFakeHttpsServer& operator=(const TFakeHttpsServer&) = delete;

  void Respond(std::vector<std::string> pieces);
  void Respond(std::string bytes) { Respond(std::vector{std::move(bytes)}); }
  void Stall();
  void CloseAtOnce();

  // Binds and listens, then starts the thread; false when the certificate
  // or the socket could not be set up.
  bool Start();
  void Stop();
  std::uint16_t Port() const { return port_; }

  // Each request as received, head and body; a connection whose handshake
  // failed records none.
  std::vector<std::string> Requests() const;
  int Connections() const { return connections_.load(); }

 private:
  enum class TReaction { kRespond, kStall, kClose };

  void Run();
  void Serve(int fd);
  // Reads one request; false when the client went away first.
  bool ReadRequest(SSL* ssl, std::string& request);
  void WaitForStop();

  SSL_CTX* context_ = nullptr;
  TReaction reaction_ = TReaction::kRespond;
  std::vector<std::string> pieces_;
  int listen_fd_ = -1;
  std::atomic<int> client_fd_{-1};
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};

  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::vector<std::string> requests_;
};
