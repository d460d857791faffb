/*
 * Runs a TLS server for tests that handles one request per connection. Start binds a loopback
 * listener and runs Run on its own thread. Run accepts connections one at a time and hands each to
 * Serve, which does the handshake, reads a request through ReadRequest, records it and plays the
 * reaction chosen before Start. The recorded requests are guarded by mutex_, which also backs the
 * wait in WaitForStop. Stop raises stopping_, wakes that wait and shuts both sockets down, so a
 * blocked accept or read returns before the join.
 */
#include "tests/support/fake_https_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// A request larger than this is cut off; no test sends one.
constexpr std::size_t kRequestLimit = 1 << 20;

// The Content-Length of a request head, 0 when there is none.
std::size_t ContentLength(std::string head) {
  // Lowercasing a copy lets the header name match in any case; the LF in the pattern means it must
  // start a header line.
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  const std::size_t at = head.find("\ncontent-length:");
  if (at == std::string::npos)
    return 0;
  // 16 is the length of "\ncontent-length:". strtoul skips the spaces after the colon and gives 0
  // when no digits follow.
  return std::strtoul(head.c_str() + at + 16, nullptr, 10);
}

}  // namespace

TFakeHttpsServer::TFakeHttpsServer(const std::string& cert_file,
                                   const std::string& key_file) {
  context_ = SSL_CTX_new(TLS_server_method());
  // A context whose certificate or key failed to load is dropped, so Start reports false instead
  // of serving.
  if (context_ != nullptr &&
      (SSL_CTX_use_certificate_chain_file(context_, cert_file.c_str()) != 1 ||
       SSL_CTX_use_PrivateKey_file(context_, key_file.c_str(),
                                   SSL_FILETYPE_PEM) != 1)) {
    SSL_CTX_free(context_);
    context_ = nullptr;
  }
}

TFakeHttpsServer::~TFakeHttpsServer() {
  Stop();
  SSL_CTX_free(context_);
}

void TFakeHttpsServer::Respond(std::vector<std::string> pieces) {
  reaction_ = TReaction::kRespond;
  pieces_ = std::move(pieces);
}

void TFakeHttpsServer::Stall() { reaction_ = TReaction::kStall; }

void TFakeHttpsServer::CloseAtOnce() { reaction_ = TReaction::kClose; }

bool TFakeHttpsServer::Start() {
  if (context_ == nullptr)
    return false;
  // A client that left early must not end the test process.
  ::signal(SIGPIPE, SIG_IGN);
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed address leaves port 0, so the system picks one; getsockname then reads the chosen
  // port back into addr. After a failure here, Stop still closes an opened socket.
  socklen_t size = sizeof addr;
  if (listen_fd_ < 0 ||
      ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) !=
          0 ||
      ::listen(listen_fd_, 4) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &size) !=
          0)
    return false;
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Run(); });
  return true;
}

void TFakeHttpsServer::Stop() {
  {
    // Raising the flag under the mutex means WaitForStop cannot test its predicate and then miss
    // this notify.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  // A blocked accept or read returns once its socket is shut down.
  if (listen_fd_ >= 0)
    ::shutdown(listen_fd_, SHUT_RDWR);
  const int client = client_fd_.load();
  if (client >= 0)
    ::shutdown(client, SHUT_RDWR);
  if (thread_.joinable())
    thread_.join();
  if (listen_fd_ >= 0)
    ::close(listen_fd_);
  listen_fd_ = -1;
}

std::vector<std::string> TFakeHttpsServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void TFakeHttpsServer::Run() {
  while (!stopping_) {
    const int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0)
      return;
    // Counted at accept, so a connection whose handshake fails still counts.
    ++connections_;
    // Published so Stop can shut this socket down and end a pending read.
    client_fd_ = fd;
    // Checked again because Stop may have run while accept was returning.
    if (!stopping_)
      Serve(fd);
    client_fd_ = -1;
    ::close(fd);
  }
}

void TFakeHttpsServer::Serve(int fd) {
  SSL* ssl = SSL_new(context_);
  SSL_set_fd(ssl, fd);
  std::string request;
  if (SSL_accept(ssl) == 1 && ReadRequest(ssl, request)) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
    }
    if (reaction_ == TReaction::kStall) {
      WaitForStop();
    } else if (reaction_ == TReaction::kRespond) {
      for (const std::string& piece : pieces_)
        SSL_write(ssl, piece.data(), static_cast<int>(piece.size()));
    }
    // For kClose this close_notify is the only thing the client gets.
    SSL_shutdown(ssl);
  }
  SSL_free(ssl);
}

bool TFakeHttpsServer::ReadRequest(SSL* ssl, std::string& request) {
  char block[4096];
  for (;;) {
    const std::size_t head_end = request.find("\r\n\r\n");
    // A request is done once the head and as many body bytes as Content-Length says have arrived.
    // With the blank line at offset 40 and a length of 2, 46 bytes are needed.
    if (head_end != std::string::npos &&
        request.size() >=
            head_end + 4 + ContentLength(request.substr(0, head_end)))
      return true;
    // Past the limit, the partial request is recorded as it stands and not read further.
    if (request.size() > kRequestLimit)
      return true;
    const int n = SSL_read(ssl, block, sizeof block);
    if (n <= 0)
      return false;
    request.append(block, static_cast<std::size_t>(n));
  }
}

void TFakeHttpsServer::WaitForStop() {
  std::unique_lock<std::mutex> lock(mutex_);
  stopped_.wait(lock, [this] { return stopping_.load(); });
}
