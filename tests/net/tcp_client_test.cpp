// Connecting and disconnecting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "net/exceptions.h"
#include "net/resolve.h"
#include "tests/support/client_fixture.h"

namespace {

// A port on 127.0.0.1 that is bound but not listening: connects are refused.
class RefusingPort {
 public:
  RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// Keeps the host lookup away from the system while a test runs.
class LookupSeam {
 public:
  explicit LookupSeam(THostLookup lookup)
      : previous_(SetHostLookup(std::move(lookup))) {}
  ~LookupSeam() { SetHostLookup(std::move(previous_)); }

 private:
  THostLookup previous_;
};

using ClientTest = ClientFixture;

TEST(Client, ConnectFillsTheSocketRecord) {
  for (const char* host : {"127.0.0.1", "LoCaLhOsT"}) {
    SCOPED_TRACE(host);
    FakeLineServer server;
    server.Stall(-1);
    ASSERT_TRUE(server.Start());
    TIdTCPClient client;
    client.Host = host;
    client.Port = server.port();
    client.OpenConnection();
    EXPECT_TRUE(client.IsConnected());
    EXPECT_FALSE(client.ClosedFlag());
    EXPECT_EQ(client.Binding().PeerIP, "127.0.0.1");
    EXPECT_EQ(client.Binding().PeerPort, server.port());
    EXPECT_EQ(client.Binding().IP, "127.0.0.1");
    EXPECT_GT(client.Binding().Port, 0);
    client.CloseConnection();
    EXPECT_FALSE(client.IsConnected());
    EXPECT_TRUE(client.ClosedFlag());
  }
}

TEST_F(ClientTest, OnlyTheLowSixteenBitsOfThePortCount) {
  server().Stall(-1);
  ASSERT_TRUE(server().Start());
  client().Host = "127.0.0.1";
  client().Port = 0x10000 + server().port();
  client().OpenConnection();
  EXPECT_TRUE(client().IsConnected());
}

TEST_F(ClientTest, ConnectingTwiceRaisesAndLeavesTheConnectionAlone) {
  server().Send("partial").Stall(-1);
  Connect();
  ASSERT_EQ(client().ReadLine("", 300), "");
  ASSERT_EQ(client().InputSize(), 7u);
  try {
    client().OpenConnection();
    FAIL() << "no exception";
  } catch (const EIdAlreadyConnected& e) {
    EXPECT_EQ(e.Message(), "Already connected.");
  }
  EXPECT_EQ(client().InputSize(), 7u);
  EXPECT_TRUE(client().IsConnected());
}

TEST_F(ClientTest, RefusedConnectRaises10061AndALaterConnectStartsAfresh) {
  server().SendLine("+OK").Stall(-1);
  ASSERT_TRUE(server().Start());
  RefusingPort refusing;
  client().Host = "127.0.0.1";
  client().Port = refusing.port();
  try {
    client().OpenConnection();
    FAIL() << "no exception";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.ErrorNumber(), 10061);
    EXPECT_EQ(e.Message(), "Socket Error # 10061\r\nConnection refused.");
  }
  EXPECT_FALSE(client().Binding().Allocated());
  EXPECT_TRUE(client().ClosedFlag());
  client().Port = server().port();
  client().OpenConnection();
  EXPECT_FALSE(client().ClosedFlag());
  EXPECT_EQ(client().ReadLine(), "+OK");
}

TEST_F(ClientTest, AnUnknownHostRaisesTheLookupNumberWithAnEmptyText) {
  std::string asked;
  LookupSeam seam([&asked](const std::string& name, std::string&) {
    asked = name;
    return 11001;
  });
  client().Host = "mail.example.invalid";
  client().Port = 110;
  try {
    client().OpenConnection();
    FAIL() << "no exception";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.ErrorNumber(), 11001);
    EXPECT_EQ(e.Message(), "Socket Error # 11001\r\n");
  }
  EXPECT_EQ(asked, "mail.example.invalid");
  EXPECT_FALSE(client().Binding().Allocated());
  EXPECT_TRUE(client().ClosedFlag());
}

TEST_F(ClientTest, ALookedUpNameIsConnectedToTheAnsweredAddress) {
  server().SendLine("+OK").Stall(-1);
  ASSERT_TRUE(server().Start());
  LookupSeam seam([](const std::string&, std::string& address) {
    address = "127.0.0.1";
    return 0;
  });
  client().Host = "pop.example.invalid";
  client().Port = server().port();
  client().OpenConnection();
  EXPECT_EQ(client().Binding().PeerIP, "127.0.0.1");
  EXPECT_EQ(client().ReadLine(), "+OK");
}

// A close override that fails: the first failure still reaches the caller
// and the socket is released anyway.
class ThrowingCloseClient : public TIdTCPClient {
 public:
  int closes = 0;
  void CloseConnection() override {
    if (++closes == 1)
      throw std::runtime_error("close failed");
  }
};

TEST_F(ClientTest, AFailingCloseDuringAFailedConnectKeepsTheFirstException) {
  auto owned = std::make_unique<ThrowingCloseClient>();
  ThrowingCloseClient* failing = owned.get();
  UseClient(std::move(owned));
  RefusingPort refusing;
  client().Host = "127.0.0.1";
  client().Port = refusing.port();
  EXPECT_THROW(client().OpenConnection(), EIdSocketError);
  EXPECT_EQ(failing->closes, 1);
  EXPECT_FALSE(client().Binding().Allocated());
  EXPECT_TRUE(client().ClosedFlag());
}

TEST_F(ClientTest, BoundIPAndNoNagleAreApplied) {
  server().Stall(-1);
  ASSERT_TRUE(server().Start());
  client().Host = "127.0.0.1";
  client().Port = server().port();
  client().BoundIP = "127.0.0.1";
  client().UseNagle = false;
  client().OpenConnection();
  EXPECT_EQ(client().Binding().IP, "127.0.0.1");
  int on = 0;
  socklen_t len = sizeof on;
  ASSERT_EQ(::getsockopt(static_cast<int>(client().Binding().Handle()),
                         IPPROTO_TCP, TCP_NODELAY, &on, &len),
            0);
  EXPECT_NE(on, 0);
}

TEST_F(ClientTest, ClosingTwiceClosesOnce) {
  server().Send("kept\r\n").Stall(-1);
  Connect();
  ASSERT_TRUE(client().IsConnected());
  ASSERT_EQ(client().ReceiveMore(true, 1000), 6u);
  const int handle = static_cast<int>(client().Binding().Handle());
  client().CloseConnection();
  EXPECT_TRUE(client().ClosedFlag());
  EXPECT_FALSE(client().IsConnected());
  // A new descriptor may take the old number; a second close must not touch it.
  const int other = ::dup(STDERR_FILENO);
  client().CloseConnection();
  EXPECT_NE(::fcntl(other, F_GETFD), -1) << "handle " << handle;
  ::close(other);
  // Bytes received before the release can still be read.
  EXPECT_EQ(client().ReadLine(), "kept");
}

}  // namespace
