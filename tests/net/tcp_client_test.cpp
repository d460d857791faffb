// Connecting and disconnecting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/exceptions.h"
#include "net/resolve.h"
#include "tests/support/client_fixture.h"
#include "tests/support/unanswered_listener.h"

namespace {

// A port on 127.0.0.1 that is bound but not listening: connects are refused.
class RefusingPort {
 public:
  // Binding loopback to port 0 lets the system pick a free port, which getsockname reads back. The
  // socket never listens, so connects to that port are refused while this object lives.
  RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  // Closing the descriptor frees the port again.
  ~RefusingPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// Keeps the host lookup away from the system while a test runs.
class LookupSeam {
 public:
  // Installs `lookup` and keeps the replaced one; the destructor puts it back, so a test's lookup
  // ends with its scope.
  explicit LookupSeam(THostLookup lookup)
      : previous_(SetHostLookup(std::move(lookup))) {}
  ~LookupSeam() { SetHostLookup(std::move(previous_)); }

 private:
  THostLookup previous_;
};

using ClientTest = ClientFixture;

// After a connect the binding holds the peer address and port, the local address and a
// system-chosen local port above zero. Closing clears IsConnected and sets ClosedFlag.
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

// A port of 0x10000 plus p reaches p, so only the low sixteen bits of Port are used.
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
  // "partial" has no line end. ReadLine therefore gives an empty string after its 300 ms and
  // leaves all seven bytes buffered.
  ASSERT_EQ(client().ReadLine("", 300), "");
  ASSERT_EQ(client().InputSize(), 7u);
  try {
    client().OpenConnection();
    FAIL() << "no exception";
  } catch (const EIdAlreadyConnected& e) {
    EXPECT_EQ(e.Message(), "Already connected.");
  }
  // The rejected second OpenConnection neither drops buffered input nor disconnects.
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
  // A refused connect leaves no socket allocated and ClosedFlag set. The same client object can
  // then connect again to the live server.
  EXPECT_FALSE(client().Binding().Allocated());
  EXPECT_TRUE(client().ClosedFlag());
  client().Port = server().port();
  client().OpenConnection();
  EXPECT_FALSE(client().ClosedFlag());
  EXPECT_EQ(client().ReadLine(), "+OK");
}

// The host name reaches the lookup unchanged. Its failure number becomes the exception with empty
// text, and no socket stays allocated.
TEST_F(ClientTest, AnUnknownHostRaisesTheLookupNumberWithAnEmptyText) {
  std::string asked;
  LookupSeam seam([&asked](const std::string& name,
                           std::vector<std::string>&) {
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
  LookupSeam seam([](const std::string&, std::vector<std::string>& found) {
    found = {"127.0.0.1"};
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
  // Counts calls so the test can check that the failed connect closed exactly once.
  int closes = 0;
  // The first call throws and later calls do nothing; this override never calls the base
  // CloseConnection.
  void CloseConnection() override {
    if (++closes == 1)
      throw std::runtime_error("close failed");
  }
};

// The refused connect's EIdSocketError reaches the caller, not the runtime_error from the close.
// The socket is released and ClosedFlag set even though the override skipped the base close.
TEST_F(ClientTest, AFailingCloseDuringAFailedConnectKeepsTheFirstException) {
  auto owned = std::make_unique<ThrowingCloseClient>();
  ThrowingCloseClient* failing = owned.get();
  // Ownership moves into the fixture, so the raw pointer is kept to read `closes` afterwards.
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
  // TCP_NODELAY is read back from the live descriptor, so a nonzero value shows UseNagle = false
  // reached the socket.
  ASSERT_EQ(::getsockopt(static_cast<int>(client().Binding().Handle()),
                         IPPROTO_TCP, TCP_NODELAY, &on, &len),
            0);
  EXPECT_NE(on, 0);
}

TEST_F(ClientTest, ClosingTwiceClosesOnce) {
  server().Send("kept\r\n").Stall(-1);
  Connect();
  ASSERT_TRUE(client().IsConnected());
  // Returns the number of bytes taken in: six for "kept" and CRLF.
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

// A name's addresses, as a resolver seam hands them out: the client goes on
// to the next one when an attempt fails or stays unanswered, and the first
// connect that completes is kept. The live server is `kLive` at some port;
// the other addresses of a row get that same port, so the row decides
// whether they refuse (nothing there) or never answer.
enum class TOther { Refusing, Unanswered };

struct RaceCase {
  const char* name;
  // Given to the client unchanged by the lookup seam.
  std::vector<std::string> answer;  // the lookup's addresses
  TAddressFamily family;
  const char* live;                 // where the server listens
  TOther others;
};

// Lets gtest print a failing row by its name.
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

// A listener on `address`:`port` whose connects are never answered.
std::unique_ptr<TUnansweredListener> UnansweredAt(const std::string& address,
                                                  int port) {
  // Only IPv4 addresses can be bound here. A failed bind closes the descriptor and returns
  // nullptr; otherwise the listener takes the descriptor.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<TUnansweredListener>(fd);
}

class RaceTest : public ::testing::TestWithParam<RaceCase> {};

TEST_P(RaceTest, TheLiveAddressWins) {
  const RaceCase& c = GetParam();
  FakeLineServer server(c.live);
  server.SendLine("+OK").Stall(-1);
  ASSERT_TRUE(server.Start());
  std::vector<std::unique_ptr<TUnansweredListener>> unanswered;
  if (c.others == TOther::Unanswered) {
    // IPv6 addresses and the live one are skipped. Each other IPv4 address gets a non-answering
    // listener on the server's port, so connects to it hang instead of being refused.
    for (const std::string& address : c.answer) {
      if (address == c.live || address.find(':') != std::string::npos)
        continue;
      unanswered.push_back(UnansweredAt(address, server.port()));
      // Without its listener, a row would test a refusal instead of an unanswered connect.
      ASSERT_NE(unanswered.back(), nullptr) << address;
    }
  }
  LookupSeam seam([&c](const std::string&, std::vector<std::string>& found) {
    found = c.answer;
    return 0;
  });
  TIdTCPClient client;
  client.Host = "pop.example.invalid";
  client.Port = server.port();
  client.Family = c.family;
  // A wait that goes wrong ends instead of hanging the test.
  client.ReadSilenceLimit = 10000;
  client.OpenConnection();
  EXPECT_EQ(client.Binding().PeerIP, c.live);
  // The binding's family must match the live address; a colon marks it as IPv6.
  EXPECT_EQ(client.Binding().Family(), std::string(c.live).find(':') ==
                                               std::string::npos
                                           ? TAddressFamily::IPv4
                                           : TAddressFamily::IPv6);
  EXPECT_EQ(client.ReadLine(), "+OK");
  client.CloseConnection();
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, RaceTest,
    ::testing::Values(
        RaceCase{"DeadFirstAddress", {"127.0.0.2", "127.0.0.1"},
                 TAddressFamily::Any, "127.0.0.1", TOther::Unanswered},
        RaceCase{"TwoDeadBeforeTheLiveOne",
                 {"127.0.0.2", "127.0.0.3", "127.0.0.1"}, TAddressFamily::Any,
                 "127.0.0.1", TOther::Unanswered},
        RaceCase{"RefusingFirstAddress", {"127.0.0.2", "127.0.0.1"},
                 TAddressFamily::Any, "127.0.0.1", TOther::Refusing},
        RaceCase{"IPv6Only", {"::1"}, TAddressFamily::Any, "::1",
                 TOther::Refusing},
        // IPv4 goes first, whatever the lookup's order.
        RaceCase{"IPv4BeforeIPv6", {"::1", "127.0.0.1"}, TAddressFamily::Any,
                 "127.0.0.1", TOther::Refusing},
        RaceCase{"RefusingIPv4ThenIPv6", {"::1", "127.0.0.2"},
                 TAddressFamily::Any, "::1", TOther::Refusing},
        RaceCase{"OnlyIPv6Asked", {"127.0.0.1", "::1"}, TAddressFamily::IPv6,
                 "::1", TOther::Refusing},
        RaceCase{"OnlyIPv4Asked", {"::1", "127.0.0.1"}, TAddressFamily::IPv4,
                 "127.0.0.1", TOther::Refusing}),
    [](const auto& info) { return std::string(info.param.name); });

// When every address refuses, the error number raised is 10061, and the client ends with no socket
// allocated and ClosedFlag set.
TEST(Race, EveryAddressRefusingRaisesTheFirstFailureAndReleases) {
  RefusingPort refusing;
  LookupSeam seam([](const std::string&, std::vector<std::string>& found) {
    found = {"127.0.0.1", "127.0.0.2", "::1"};
    return 0;
  });
  TIdTCPClient client;
  client.Host = "pop.example.invalid";
  client.Port = refusing.port();
  try {
    client.OpenConnection();
    FAIL() << "no exception";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.ErrorNumber(), 10061);
  }
  EXPECT_FALSE(client.Binding().Allocated());
  EXPECT_TRUE(client.ClosedFlag());
}

TEST(Race, IPv6LiteralsWithAndWithoutBrackets) {
  // Bracketed, bare and uncompressed forms of the loopback IPv6 address all connect, and both ends
  // are reported as "::1".
  for (const char* host : {"::1", "[::1]", "[0:0::1]"}) {
    SCOPED_TRACE(host);
    FakeLineServer server("::1");
    server.SendLine("+OK").Stall(-1);
    ASSERT_TRUE(server.Start());
    TIdTCPClient client;
    client.Host = host;
    client.Port = server.port();
    client.OpenConnection();
    EXPECT_EQ(client.Binding().PeerIP, "::1");
    EXPECT_EQ(client.Binding().IP, "::1");
    EXPECT_EQ(client.ReadLine(), "+OK");
    client.CloseConnection();
  }
}

}  // namespace
