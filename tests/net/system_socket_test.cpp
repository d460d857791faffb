// The system's sockets under the connection, on loopback only: failures
// come back in Windows Sockets numbering whatever system runs the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/exceptions.h"
#include "net/resolve.h"
#include "net/tcp_client.h"

namespace {

// The client comes first: it starts the system's socket library.
class SystemSocketTest : public ::testing::Test {
 protected:
  // A port on 127.0.0.1 that is bound but never listens, so connects to it
  // are refused.
  std::int32_t RefusingPort() {
    EXPECT_TRUE(bound_.Allocate());
    EXPECT_TRUE(bound_.Bind("127.0.0.1", 0));
    EXPECT_TRUE(bound_.UpdateLocal());
    return bound_.Port;
  }

  TIdTCPClient client_;

 private:
  TIdSocketHandle bound_;
};

TEST_F(SystemSocketTest, TheSystemLookupAnswersInDottedForm) {
  std::vector<std::string> addresses;
  EXPECT_EQ(SystemHostLookup("localhost", TAddressFamily::IPv4, addresses), 0);
  ASSERT_FALSE(addresses.empty());
  EXPECT_EQ(addresses[0], "127.0.0.1");
}

TEST_F(SystemSocketTest, AFailedConnectRaisesTheSystemsNumberAndReleases) {
  struct Row {
    const char* name;
    std::string bound_ip;
    std::int32_t number;
    const char* text;
  };
  const Row rows[] = {
      {"refused", "", 10061, "Connection refused."},
      {"bound to an address that is not local", "0.0.0.1", 10049,
       "Cannot assign requested address."},
  };
  const std::int32_t port = RefusingPort();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    client_.Host = "127.0.0.1";
    client_.Port = port;
    client_.BoundIP = row.bound_ip;
    try {
      client_.OpenConnection();
      ADD_FAILURE() << "no exception";
    } catch (const EIdSocketError& e) {
      EXPECT_EQ(e.ErrorNumber(), row.number);
      EXPECT_EQ(e.Message(), "Socket Error # " + std::to_string(row.number) +
                                 "\r\n" + row.text);
    }
    EXPECT_FALSE(client_.Binding().Allocated());
    EXPECT_TRUE(client_.ClosedFlag());
  }
}

}  // namespace
