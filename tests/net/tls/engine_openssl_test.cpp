// The engine (and the channel over a socket) against an OpenSSL server kept
// in memory: which certificates it accepts for which peer names, whether it
// sends the server name, that plaintext crosses in both directions, and
// that records already received count as readable.
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "net/exceptions.h"
#include "net/socket_handle.h"
#include "net/tls/channel.h"
#include "net/tls/engine.h"

namespace {

// Throw-away certificates from the project's script, one CA for all.
class Certificates {
 public:
  Certificates() {
    char name[] = "/tmp/veldin-tls-XXXXXX";
    if (mkdtemp(name) != nullptr)
      dir_ = name;
  }
  ~Certificates() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  bool Make(const std::string& name, const std::string& san) const {
    const std::string command = "bash '" VELDIN_SCRIPTS_DIR
                                "/make-test-certs.sh' '" +
                                dir_ + "' " + name + " '" + san + "'";
    return !dir_.empty() && std::system(command.c_str()) == 0;
  }
  std::string Path(const std::string& file) const { return dir_ + "/" + file; }

 private:
  std::string dir_;
};

// A server session over memory BIOs, serving one certificate.
class MemoryServer {
 public:
  MemoryServer(const std::string& cert, const std::string& key) {
    context_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(context_, cert.c_str());
    SSL_CTX_use_PrivateKey_file(context_, key.c_str(), SSL_FILETYPE_PEM);
    ssl_ = SSL_new(context_);
    in_ = BIO_new(BIO_s_mem());
    out_ = BIO_new(BIO_s_mem());
    BIO_set_mem_eof_return(in_, -1);
    SSL_set_bio(ssl_, in_, out_);
    SSL_set_accept_state(ssl_);
  }
  ~MemoryServer() {
    SSL_free(ssl_);
    SSL_CTX_free(context_);
  }
  MemoryServer(const MemoryServer&) = delete;
  MemoryServer& operator=(const MemoryServer&) = delete;

  // Plays the handshake to its end on both sides; the client's last status.
  TIdTLSEngine::TStatus Handshake(TIdTLSEngine& client) {
    TIdTLSEngine::TStatus status = TIdTLSEngine::TStatus::kNeedInput;
    for (int round = 0; round < 20; ++round) {
      status = client.Handshake();
      std::string bytes;
      client.TakeOutgoing(bytes);
      Input(bytes);
      Deliver(client);
      if (status != TIdTLSEngine::TStatus::kNeedInput)
        break;
    }
    return status;
  }
  // Ciphertext from the client; the handshake goes on with it.
  void Input(const std::string& bytes) {
    BIO_write(in_, bytes.data(), static_cast<int>(bytes.size()));
    SSL_do_handshake(ssl_);
  }
  // Ciphertext for the client.
  std::string Output() {
    std::string bytes;
    char block[4096];
    int n;
    while ((n = BIO_read(out_, block, sizeof block)) > 0)
      bytes.append(block, n);
    return bytes;
  }
  void Deliver(TIdTLSEngine& client) {
    const std::string bytes = Output();
    client.Feed(bytes.data(), bytes.size());
  }
  void Send(const std::string& text) {
    SSL_write(ssl_, text.data(), static_cast<int>(text.size()));
  }
  std::string Receive(TIdTLSEngine& client) {
    std::string bytes;
    client.TakeOutgoing(bytes);
    BIO_write(in_, bytes.data(), static_cast<int>(bytes.size()));
    char text[256];
    const int n = SSL_read(ssl_, text, sizeof text);
    return n > 0 ? std::string(text, n) : std::string();
  }
  std::string ServerName() const {
    const char* name = SSL_get_servername(ssl_, TLSEXT_NAMETYPE_host_name);
    return name ? name : "";
  }

 private:
  SSL_CTX* context_;
  SSL* ssl_;
  BIO* in_;
  BIO* out_;
};

class TlsEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    certificates_ = new Certificates();
    ASSERT_TRUE(certificates_->Make("name", "DNS:pop.veldin.test"));
    ASSERT_TRUE(certificates_->Make("wild", "DNS:*.veldin.test"));
    ASSERT_TRUE(certificates_->Make("ip", "IP:127.0.0.7"));
  }
  static void TearDownTestSuite() { delete certificates_; }

  static TIdTLSOptions Options(const std::string& peer, bool address) {
    TIdTLSOptions options;
    options.CAFile = certificates_->Path("ca.pem");
    options.PeerName = peer;
    options.PeerIsAddress = address;
    return options;
  }
  static MemoryServer Server(const std::string& cert) {
    return MemoryServer(certificates_->Path(cert + ".pem"),
                        certificates_->Path(cert + ".key"));
  }

  static Certificates* certificates_;
};

Certificates* TlsEngineTest::certificates_ = nullptr;

TEST_F(TlsEngineTest, AcceptsOnlyCertificatesForThePeer) {
  struct Case {
    const char* cert;
    const char* peer;
    bool address;
    bool accepted;
    const char* server_name;  // what the server was told
  } cases[] = {
      {"name", "pop.veldin.test", false, true, "pop.veldin.test"},
      {"name", "POP.Veldin.Test", false, true, "POP.Veldin.Test"},
      {"name", "mail.veldin.test", false, false, "mail.veldin.test"},
      {"wild", "pop.veldin.test", false, true, "pop.veldin.test"},
      {"wild", "a.pop.veldin.test", false, false, "a.pop.veldin.test"},
      {"ip", "127.0.0.7", true, true, ""},
      {"ip", "127.0.0.8", true, false, ""},
      // An address written as a name is no match for an address entry.
      {"ip", "127.0.0.7", false, false, "127.0.0.7"},
      {"name", "127.0.0.7", true, false, ""},
  };
  for (const Case& c : cases) {
    const std::string row = std::string(c.cert) + " for " + c.peer;
    TIdTLSEngine client(Options(c.peer, c.address));
    MemoryServer server = Server(c.cert);
    const TIdTLSEngine::TStatus status = server.Handshake(client);
    EXPECT_EQ(status == TIdTLSEngine::TStatus::kOk, c.accepted) << row;
    if (!c.accepted) {
      EXPECT_EQ(status, TIdTLSEngine::TStatus::kFailed) << row;
      EXPECT_NE(client.Failure().find("certificate"), std::string::npos)
          << row << ": " << client.Failure();
    }
    EXPECT_EQ(server.ServerName(), c.server_name) << row;
  }
}

TEST_F(TlsEngineTest, SystemStoreDoesNotTrustAPrivateCa) {
  TIdTLSOptions options = Options("pop.veldin.test", false);
  options.CAFile.clear();
  TIdTLSEngine client(options);
  MemoryServer server = Server("name");
  EXPECT_EQ(server.Handshake(client), TIdTLSEngine::TStatus::kFailed);
}

TEST_F(TlsEngineTest, UnusableCaFileIsRefusedBeforeAnyHandshake) {
  for (const std::string& file :
       {certificates_->Path("missing.pem"), certificates_->Path("name.key"),
        std::string("ca\0.pem", 7)}) {
    TIdTLSOptions options = Options("pop.veldin.test", false);
    options.CAFile = file;
    EXPECT_THROW(TIdTLSEngine client(options), EIdTLSError) << file;
  }
}

TEST_F(TlsEngineTest, PlaintextCrossesBothWaysAndHeldRecordsArePeekable) {
  TIdTLSEngine client(Options("pop.veldin.test", false));
  MemoryServer server = Server("name");
  ASSERT_EQ(server.Handshake(client), TIdTLSEngine::TStatus::kOk);

  ASSERT_TRUE(client.Write("STAT\r\n", 6));
  EXPECT_EQ(server.Receive(client), "STAT\r\n");

  // Two records fed at once: reading the first must not hide the second.
  server.Send("+OK 2 320\r\n");
  server.Send("+OK second\r\n");
  EXPECT_EQ(client.Peek(), TIdTLSEngine::TStatus::kNeedInput);
  server.Deliver(client);
  char text[64];
  std::size_t got = 0;
  std::string read;
  while (read.size() < 23) {
    ASSERT_EQ(client.Peek(), TIdTLSEngine::TStatus::kOk) << read;
    ASSERT_EQ(client.Read(text, 5, got), TIdTLSEngine::TStatus::kOk);
    read.append(text, got);
  }
  EXPECT_EQ(read, "+OK 2 320\r\n+OK second\r\n");
  EXPECT_EQ(client.Peek(), TIdTLSEngine::TStatus::kNeedInput);

  client.FeedEnd();
  EXPECT_EQ(client.Read(text, sizeof text, got),
            TIdTLSEngine::TStatus::kClosed);
}

// What the peer end of a socket pair holds right now.
std::string Drain(int fd) {
  std::string bytes;
  char block[4096];
  ssize_t n;
  while ((n = recv(fd, block, sizeof block, MSG_DONTWAIT)) > 0)
    bytes.append(block, n);
  return bytes;
}

// The channel over a real socket: records it has already taken off the
// socket count as readable although the socket itself is empty.
TEST_F(TlsEngineTest, ChannelReadableWhileRecordsAreHeld) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  TIdSocketHandle socket;
  socket.Adopt(static_cast<TSocketId>(fds[0]));
  TIdTLSChannel channel(socket, Options("pop.veldin.test", false));
  MemoryServer server = Server("name");
  for (int round = 0; !channel.Handshake(); ++round) {
    ASSERT_LT(round, 20);
    server.Input(Drain(fds[1]));
    const std::string reply = server.Output();
    ASSERT_EQ(send(fds[1], reply.data(), reply.size(), 0),
              static_cast<ssize_t>(reply.size()));
    channel.ReceiveForHandshake();
  }
  server.Input(Drain(fds[1]));

  EXPECT_FALSE(channel.Readable(0));
  server.Send("+OK one\r\n");
  server.Send("+OK two\r\n");
  const std::string records = server.Output();
  ASSERT_EQ(send(fds[1], records.data(), records.size(), 0),
            static_cast<ssize_t>(records.size()));

  std::string read;
  char text[4];
  std::int32_t error = 0;
  while (read.size() < 18) {
    ASSERT_TRUE(channel.Readable(0)) << "after " << read;
    const long n = channel.Receive(text, sizeof text, error);
    ASSERT_GT(n, 0) << error;
    read.append(text, n);
  }
  EXPECT_EQ(read, "+OK one\r\n+OK two\r\n");
  EXPECT_FALSE(channel.Readable(0));

  // The peer's end of the stream is readable and reads as closed.
  shutdown(fds[1], SHUT_WR);
  EXPECT_TRUE(channel.Readable(0));
  EXPECT_EQ(channel.Receive(text, sizeof text, error), 0);
  close(fds[1]);
}

}  // namespace
