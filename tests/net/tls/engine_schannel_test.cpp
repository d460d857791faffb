// The Windows engine against a real TLS server over loopback, started
// before the test by server.sh in VELDIN_TEST_CERTS_DIR: the handshake,
// the server name it sends, plaintext both ways, and records it holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "net/socket_handle.h"
#include "net/socket_library.h"
#include "net/tls/engine.h"

namespace {

using TStatus = TIdTLSEngine::TStatus;

// A guard against a hang only: every wait here ends long before.
constexpr int kPatience = 20000;

// The server's end of the conversation, as raw records.
class TServer {
 public:
  TServer() {
    StartSocketLibrary();
    std::ifstream file(std::string(VELDIN_TEST_CERTS_DIR) + "/server.port");
    int port = 0;
    file >> port;
    connected_ =
        port > 0 && socket_.Allocate() &&
        socket_.Connect("127.0.0.1", static_cast<std::uint16_t>(port)) &&
        socket_.Writable(kPatience) && socket_.FinishConnect();
  }
  ~TServer() {
    socket_.CloseSocket();
    StopSocketLibrary();
  }
  bool Connected() const { return connected_; }

  // Sends what the engine has for the server.
  void Deliver(TIdTLSEngine& engine) {
    std::string bytes;
    engine.TakeOutgoing(bytes);
    if (!bytes.empty())
      socket_.Send(bytes.data(), bytes.size());
  }
  // Whatever the server has sent by now, or at least a first part of it.
  std::string Some() {
    std::string bytes = std::move(held_);
    held_.clear();
    if (bytes.empty())
      Receive(bytes);
    return bytes;
  }
  // Exactly the next `count` whole records.
  std::string Records(int count) {
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) {
      while (held_.size() < end + 5 ||
             held_.size() < end + 5 + RecordLength(end)) {
        if (!Receive(held_))
          return "";
      }
      end += 5 + RecordLength(end);
    }
    std::string records = held_.substr(0, end);
    held_.erase(0, end);
    return records;
  }

 private:
  std::size_t RecordLength(std::size_t at) const {
    return static_cast<unsigned char>(held_[at + 3]) << 8 |
           static_cast<unsigned char>(held_[at + 4]);
  }
  bool Receive(std::string& into) {
    char block[4096];
    if (!socket_.Readable(kPatience))
      return false;
    const long n = socket_.Receive(block, sizeof block);
    if (n <= 0)
      return false;
    into.append(block, static_cast<std::size_t>(n));
    return true;
  }

  TIdSocketHandle socket_;
  bool connected_ = false;
  std::string held_;
};

TStatus Handshake(TIdTLSEngine& engine, TServer& server) {
  TStatus status = TStatus::kNeedInput;
  for (int round = 0; round < 20; ++round) {
    status = engine.Handshake();
    server.Deliver(engine);
    if (status != TStatus::kNeedInput)
      break;
    const std::string bytes = server.Some();
    if (bytes.empty())
      break;
    engine.Feed(bytes.data(), bytes.size());
  }
  return status;
}

TIdTLSOptions Options(const std::string& peer) {
  TIdTLSOptions options;
  options.CAFile = std::string(VELDIN_TEST_CERTS_DIR) + "/ca.pem";
  options.PeerName = peer;
  return options;
}

// The server shows the certificate the test CA signed only to a client that
// names pop.veldin.test: the handshake succeeds only if the name was sent.
TEST(TlsEngineOverLoopback, SendsTheNameAndRefusesAnotherCertificate) {
  for (const char* peer : {"pop.veldin.test", "mail.veldin.test"}) {
    TServer server;
    ASSERT_TRUE(server.Connected());
    TIdTLSEngine engine(Options(peer));
    const bool named = std::string(peer) == "pop.veldin.test";
    EXPECT_EQ(Handshake(engine, server),
              named ? TStatus::kOk : TStatus::kFailed)
        << peer << ": " << engine.Failure();
    if (!named) {
      EXPECT_EQ(engine.Failure().rfind("certificate", 0), 0u) << peer;
    }
  }
}

TEST(TlsEngineOverLoopback, PartialRecordsWaitAndHeldRecordsArePeekable) {
  TServer server;
  ASSERT_TRUE(server.Connected());
  TIdTLSEngine engine(Options("pop.veldin.test"));
  ASSERT_EQ(Handshake(engine, server), TStatus::kOk) << engine.Failure();

  // Two lines in one record come back as two records.
  ASSERT_TRUE(engine.Write("one\ntwo\n", 8));
  server.Deliver(engine);
  const std::string records = server.Records(2);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(engine.Peek(), TStatus::kNeedInput);
  const std::size_t first = 5 + (static_cast<unsigned char>(records[3]) << 8 |
                                 static_cast<unsigned char>(records[4]));
  engine.Feed(records.data(), first - 1);
  EXPECT_EQ(engine.Peek(), TStatus::kNeedInput);
  engine.Feed(records.data() + first - 1, records.size() - first + 1);

  char text[3];
  std::size_t got = 0;
  std::string read;
  while (read.size() < 8) {
    ASSERT_EQ(engine.Peek(), TStatus::kOk) << read;
    ASSERT_EQ(engine.Read(text, sizeof text, got), TStatus::kOk);
    read.append(text, got);
  }
  EXPECT_EQ(read, "eno\nowt\n");
  EXPECT_EQ(engine.Peek(), TStatus::kNeedInput);

  engine.FeedEnd();
  EXPECT_EQ(engine.Read(text, sizeof text, got), TStatus::kClosed);
}

}  // namespace
