// A name's addresses, as a resolver seam hands them out: the client goes on
// to the next one when an attempt fails or stays unanswered, and the first
// connect that completes is kept. The peers are the system's own sockets,
// so the same table runs against the Windows sockets too.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/exceptions.h"
#include "net/socket_handle.h"
#include "net/tcp_client.h"
#include "tests/net/lookup_seam.h"

namespace {

TAddressFamily FamilyOf(const std::string& address) {
  return address.find(':') == std::string::npos ? TAddressFamily::IPv4
                                                : TAddressFamily::IPv6;
}

// A socket at `address`:`port` (0: one the system picks) that takes
// connects into its queue. With `queue` 0 the queue is filled up first, so
// later connects are never answered: a dead route, as the client sees it.
class TPeer {
 public:
  TPeer(const std::string& address, std::uint16_t port, int queue)
      : address_(address) {
    ok_ = socket_.Allocate(FamilyOf(address)) && socket_.Bind(address, port) &&
          socket_.Listen(queue) && socket_.UpdateLocal() &&
          (queue > 0 || Fill());
  }
  bool ok() const { return ok_; }
  std::uint16_t port() const { return static_cast<std::uint16_t>(socket_.Port); }

 private:
  // A connect left waiting shows the queue is full.
  bool Fill() {
    constexpr int kAnsweredWithinMs = 500;
    for (int n = 0; n < 8; ++n) {
      fillers_.push_back(std::make_unique<TIdSocketHandle>());
      TIdSocketHandle& filler = *fillers_.back();
      if (!filler.Allocate(FamilyOf(address_)) ||
          !filler.Connect(address_, port()))
        return false;
      if (!filler.Writable(kAnsweredWithinMs))
        return true;
    }
    return false;
  }

  std::string address_;
  TIdSocketHandle socket_;
  std::vector<std::unique_ptr<TIdSocketHandle>> fillers_;
  bool ok_ = false;
};

enum class TOther { Refusing, Unanswered };

// The live peer is `live` at some port; the other addresses of a row get
// that same port, so the row decides whether they refuse (nothing there)
// or never answer.
struct RaceCase {
  const char* name;
  std::vector<std::string> answer;  // the lookup's addresses
  TAddressFamily family;
  const char* live;
  TOther others;
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

class RaceTest : public ::testing::TestWithParam<RaceCase> {
 protected:
  // Starts the system's socket library before the peers' sockets exist.
  TIdTCPClient client_;
};

TEST_P(RaceTest, TheLiveAddressWins) {
  const RaceCase& c = GetParam();
  TPeer live(c.live, 0, 8);
  ASSERT_TRUE(live.ok()) << c.live;
  std::vector<std::unique_ptr<TPeer>> unanswered;
  if (c.others == TOther::Unanswered) {
    for (const std::string& address : c.answer) {
      if (address == c.live)
        continue;
      unanswered.push_back(std::make_unique<TPeer>(address, live.port(), 0));
      ASSERT_TRUE(unanswered.back()->ok()) << address;
    }
  }
  LookupSeam seam([&c](const std::string&, std::vector<std::string>& found) {
    found = c.answer;
    return 0;
  });
  client_.Host = "pop.example.invalid";
  client_.Port = live.port();
  client_.Family = c.family;
  // A wait that goes wrong ends instead of hanging the test.
  client_.ReadSilenceLimit = 10000;
  client_.OpenConnection();
  EXPECT_EQ(client_.Binding().PeerIP, c.live);
  EXPECT_EQ(client_.Binding().Family(), FamilyOf(c.live));
  client_.CloseConnection();
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, RaceTest,
    ::testing::Values(
        RaceCase{"DeadFirstAddress", {"127.0.0.2", "127.0.0.1"},
                 TAddressFamily::Any, "127.0.0.1", TOther::Unanswered},
        RaceCase{"TwoDeadBeforeTheLiveOne",
                 {"127.0.0.2", "127.0.0.3", "127.0.0.1"}, TAddressFamily::Any,
                 "127.0.0.1", TOther::Unanswered},
        RaceCase{"DeadIPv4BeforeIPv6", {"::1", "127.0.0.2"},
                 TAddressFamily::Any, "::1", TOther::Unanswered},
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

TEST(Race, EveryAddressRefusingRaisesTheFirstFailureAndReleases) {
  TIdTCPClient client;
  // Bound but never listening: connects to its port are refused.
  TIdSocketHandle bound;
  ASSERT_TRUE(bound.Allocate() && bound.Bind("127.0.0.1", 0) &&
              bound.UpdateLocal());
  LookupSeam seam([](const std::string&, std::vector<std::string>& found) {
    found = {"127.0.0.1", "127.0.0.2", "::1"};
    return 0;
  });
  client.Host = "pop.example.invalid";
  client.Port = bound.Port;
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
  TIdTCPClient client;
  TPeer live("::1", 0, 8);
  ASSERT_TRUE(live.ok());
  for (const char* host : {"::1", "[::1]", "[0:0::1]"}) {
    SCOPED_TRACE(host);
    client.Host = host;
    client.Port = live.port();
    client.OpenConnection();
    EXPECT_EQ(client.Binding().PeerIP, "::1");
    EXPECT_EQ(client.Binding().IP, "::1");
    client.CloseConnection();
  }
}

}  // namespace
