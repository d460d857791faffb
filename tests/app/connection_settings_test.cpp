// Which port and TLS settings a run may connect with, and what reaches the
// client.
#include "app/connection_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Port and TLS are accepted only as a pair: any row with a bad value leaves the client untouched.
// TLS text matches "", "no", "implicit" or "starttls" without case, and ports run from 1 to 65535.
// With no port given, the client gets 995 for implicit TLS and 110 otherwise.
TEST(ConnectionSettingsTest, UsableValuesReachTheClientOthersNothing) {
  struct Case {
    const char* tls;
    std::optional<std::int32_t> port;
    bool usable;
    TIdTLSMode mode;
    std::int32_t client_port;
  } cases[] = {
      {"", std::nullopt, true, TIdTLSMode::None, 110},
      {"no", std::nullopt, true, TIdTLSMode::None, 110},
      {"NO", 2110, true, TIdTLSMode::None, 2110},
      {"implicit", std::nullopt, true, TIdTLSMode::Implicit, 995},
      {"Implicit", 110, true, TIdTLSMode::Implicit, 110},
      {"starttls", std::nullopt, true, TIdTLSMode::StartTLS, 110},
      {"STARTTLS", 1, true, TIdTLSMode::StartTLS, 1},
      {"", 65535, true, TIdTLSMode::None, 65535},
      {"", 0, false, TIdTLSMode::None, 7},
      {"", 65536, false, TIdTLSMode::None, 7},
      {"implicit", 70000, false, TIdTLSMode::None, 7},
      {"", -1, false, TIdTLSMode::None, 7},
      {"yes", std::nullopt, false, TIdTLSMode::None, 7},
      {"tls", std::nullopt, false, TIdTLSMode::None, 7},
      {" implicit", std::nullopt, false, TIdTLSMode::None, 7},
  };
  for (const Case& c : cases) {
    TRunSettings settings;
    settings.TLS = c.tls;
    settings.Port = c.port;
    settings.CAFile = "ca.pem";
    TIdPOP3 client;
    // A port that no usable row produces, so an unchanged 7 shows that a rejected row wrote
    // nothing.
    client.Port = 7;
    const std::string row = std::string("tls=[") + c.tls + "] port=" +
                            (c.port ? std::to_string(*c.port) : "-");
    EXPECT_EQ(ApplyConnectionSettings(settings, client), c.usable) << row;
    EXPECT_EQ(client.TLS, c.mode) << row;
    EXPECT_EQ(client.Port, c.client_port) << row;
    // The CA file is copied only when the whole row is usable.
    EXPECT_EQ(client.CAFile, c.usable ? "ca.pem" : "") << row;
  }
}

TEST(ConnectionSettingsTest, PipeliningReachesTheClient) {
  for (bool wanted : {false, true}) {
    TRunSettings settings;
    settings.Pipelining = wanted;
    TIdPOP3 client;
    // The client starts with the opposite value, so each pass shows the setting is copied
    // whichever way it goes.
    client.Pipelining = !wanted;
    ASSERT_TRUE(ApplyConnectionSettings(settings, client));
    EXPECT_EQ(client.Pipelining, wanted);
  }
}

// Only 0, 4 and 6 are accepted, 0 meaning any family. Any other number leaves the family at IPv4
// and the port at the 110 that TIdPOP3's constructor set, not the 2110 asked for.
TEST(ConnectionSettingsTest, AddressFamilyZeroFourOrSixElseNothing) {
  struct Case {
    std::int32_t number;
    bool usable;
    TAddressFamily family;
  } cases[] = {
      {0, true, TAddressFamily::Any},   {4, true, TAddressFamily::IPv4},
      {6, true, TAddressFamily::IPv6},  {5, false, TAddressFamily::IPv4},
      {-4, false, TAddressFamily::IPv4}, {46, false, TAddressFamily::IPv4},
  };
  for (const Case& c : cases) {
    TRunSettings settings;
    settings.AddressFamily = c.number;
    settings.Port = 2110;
    TIdPOP3 client;
    client.Family = TAddressFamily::IPv4;
    EXPECT_EQ(ApplyConnectionSettings(settings, client), c.usable) << c.number;
    EXPECT_EQ(client.Family, c.family) << c.number;
    EXPECT_EQ(client.Port, c.usable ? 2110 : 110) << c.number;
  }
}

}  // namespace
