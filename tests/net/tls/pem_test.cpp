// Splitting a CAFile into the certificate blocks a decoder takes, as CA
// bundles are really written: CR LF line ends, several certificates, the
// text tools print between them, keys alongside, and files cut short.
#include "net/tls/pem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFirst =
    "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIU\n"
    "-----END CERTIFICATE-----";
const std::string kSecond =
    "-----BEGIN CERTIFICATE-----\r\nMIIBtDCCAVqgAwIBAgIU\r\nQUJD\r\n"
    "-----END CERTIFICATE-----";
const std::string kKey =
    "-----BEGIN PRIVATE KEY-----\nMIGHAgEAMBMGByqGSM49\n"
    "-----END PRIVATE KEY-----\n";

TEST(SplitCertificates, FindsEachWholeBlockAndPassesOverTheRest) {
  struct Case {
    const char* what;
    std::string text;
    bool complete;
    std::vector<std::string> blocks;
  };
  const Case cases[] = {
      {"one block", kFirst + "\n", true, {kFirst}},
      {"CR LF kept inside the block", kSecond + "\r\n", true, {kSecond}},
      {"several, back to back",
       kFirst + "\n" + kSecond + "\r\n",
       true,
       {kFirst, kSecond}},
      {"junk before, between and after",
       "subject=CN = Root\nissuer=CN = Root\n" + kFirst +
           "\nBag Attributes\n    friendlyName: second\n" + kSecond +
           "\ntrailing words",
       true,
       {kFirst, kSecond}},
      {"a key among them", kKey + kFirst + "\n" + kKey, true, {kFirst}},
      {"an end marker without its start",
       "-----END CERTIFICATE-----\n" + kFirst,
       true,
       {kFirst}},
      {"no certificate at all", kKey, true, {}},
      {"empty", "", true, {}},
      {"the last block cut short",
       kFirst + "\n-----BEGIN CERTIFICATE-----\nMIIBtDCC",
       false,
       {kFirst}},
      {"the end marker cut short",
       "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE---",
       false,
       {}},
      {"a block cut short before a whole one",
       "-----BEGIN CERTIFICATE-----\nMIIB\n" + kSecond,
       false,
       {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> blocks = {"left from an earlier call"};
    EXPECT_EQ(SplitCertificates(c.text, blocks), c.complete) << c.what;
    EXPECT_EQ(blocks, c.blocks) << c.what;
  }
}

}  // namespace
