// Every text of the program's own, byte for byte. The expected bytes are
// written out here, apart from core/texts.h, so a wrong byte there cannot
// pass by being compared with itself (the end-to-end tests build their
// expected lines from the same constants the program prints).
#include "core/texts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// All of a text's bytes up to its terminating NUL, whatever they hold.
template <std::size_t N>
constexpr std::string_view Bytes(const char (&text)[N]) {
  return std::string_view(text, N - 1);
}

struct TGoldenText {
  const char* name;
  std::string_view actual;
  std::string_view expected;
};

const std::vector<TGoldenText> kGolden = {
    // '%s' is not an integer
    {"kNotAnInteger", Bytes(texts::kNotAnInteger),
     Bytes("\x27\x25\x73\x27\x20\x82\xcd\x90\xae\x90\x94\x82\xc5\x82\xcd\x82"
           "\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1")},
    // server connection error
    {"kConnectFailed", Bytes(texts::kConnectFailed),
     Bytes("\x83\x54\x81\x5b\x83\x6f\x90\xda\x91\xb1\x83\x47\x83\x89\x81\x5b")},
    // the connection to the server timed out
    {"kTimedOut", Bytes(texts::kTimedOut),
     Bytes("\x83\x54\x81\x5b\x83\x6f\x82\xc6\x82\xcc\x90\xda\x91\xb1\x82\xaa"
           "\x83\x5e\x83\x43\x83\x80\x83\x41\x83\x45\x83\x67\x82\xb5\x82\xdc"
           "\x82\xb5\x82\xbd")},
    // ... failed to receive the mail
    {"kReceiveFailed", Bytes(texts::kReceiveFailed),
     Bytes("\x94\xd4\x82\xcc\x83\x81\x81\x5b\x83\x8b\x82\xcc\x8e\xf3\x90\x4d"
           "\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd")},
    // ... failed to get the mail's header
    {"kHeaderFailed", Bytes(texts::kHeaderFailed),
     Bytes("\x94\xd4\x82\xcc\x83\x81\x81\x5b\x83\x8b\x82\xcc\x83\x77\x83\x62"
           "\x83\x5f\x8e\xe6\x93\xbe\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc"
           "\x82\xb5\x82\xbd")},
    // ... failed to get the mail's size
    {"kSizeFailed", Bytes(texts::kSizeFailed),
     Bytes("\x94\xd4\x82\xcc\x83\x81\x81\x5b\x83\x8b\x82\xcc\x83\x54\x83\x43"
           "\x83\x59\x8e\xe6\x93\xbe\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc"
           "\x82\xb5\x82\xbd")},
    // ... failed to delete the mail
    {"kDeleteFailed", Bytes(texts::kDeleteFailed),
     Bytes("\x94\xd4\x82\xcc\x83\x81\x81\x5b\x83\x8b\x82\xcc\x8d\xed\x8f\x9c"
           "\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd")},
    // ... an error occurred while deleting the mail
    {"kDeleteFailedInLoop", Bytes(texts::kDeleteFailedInLoop),
     Bytes("\x94\xd4\x82\xcc\x83\x81\x81\x5b\x83\x8b\x82\xcc\x8d\xed\x8f\x9c"
           "\x8e\x9e\x82\xc9\x88\xd9\x8f\xed\x82\xaa\x94\xad\x90\xb6\x82\xb5"
           "\x82\xdc\x82\xb5\x82\xbd")},
    // run-time report
    {"kReportFormat", Bytes(texts::kReportFormat),
     Bytes("\x25\x73\x82\xaa\x83\x82\x83\x57\x83\x85\x81\x5b\x83\x8b\x20\x25"
           "\x73\x20\x82\xcc\x20\x25\x70\x20\x82\xc5\x94\xad\x90\xb6\x82\xb5"
           "\x82\xdc\x82\xb5\x82\xbd\x81\x42\x0a\x25\x73\x25\x73")},
    // I/O error
    {"kIoErrorFormat", Bytes(texts::kIoErrorFormat),
     Bytes("\x49\x2f\x4f\x20\x83\x47\x83\x89\x81\x5b\x20\x28\x25\x64\x29")},
    // a timer could not be obtained
    {"kTimerRefused", Bytes(texts::kTimerRefused),
     Bytes("\x83\x5e\x83\x43\x83\x7d\x81\x5b\x82\xf0\x8e\xe6\x93\xbe\x82\xc5"
           "\x82\xab\x82\xdc\x82\xb9\x82\xf1")},
    // the server does not offer UIDL
    {"kUidlRefused", Bytes(texts::kUidlRefused),
     Bytes("\x83\x54\x81\x5b\x83\x6f\x82\xaa\x55\x49\x44\x4c\x82\xc9\x91\xce"
           "\x89\x9e\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1")},
    // the server's list of mails does not agree with its count
    {"kListMismatch", Bytes(texts::kListMismatch),
     Bytes("\x83\x54\x81\x5b\x83\x6f\x82\xcc\x83\x81\x81\x5b\x83\x8b\x88\xea"
           "\x97\x97\x82\xaa\x83\x81\x81\x5b\x83\x8b\x90\x94\x82\xc6\x8d\x87"
           "\x82\xa2\x82\xdc\x82\xb9\x82\xf1")},
    // the UIDL file is in use by another run
    {"kUidlFileBusy", Bytes(texts::kUidlFileBusy),
     Bytes("\x55\x49\x44\x4c\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x91\xbc"
           "\x82\xcc\x8e\xc0\x8d\x73\x82\xc9\x8e\x67\x82\xed\x82\xea\x82\xc4"
           "\x82\xa2\x82\xdc\x82\xb7")},
    // the UIDL file belongs to another account
    {"kUidlFileOtherAccount", Bytes(texts::kUidlFileOtherAccount),
     Bytes("\x55\x49\x44\x4c\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x95\xca"
           "\x82\xcc\x83\x41\x83\x4a\x83\x45\x83\x93\x83\x67\x82\xcc\x82\xe0"
           "\x82\xcc\x82\xc5\x82\xb7")},
    // failed to read the UIDL file
    {"kUidlFileReadFailed", Bytes(texts::kUidlFileReadFailed),
     Bytes("\x55\x49\x44\x4c\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x93\xc7"
           "\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc"
           "\x82\xb5\x82\xbd")},
    // failed to write the UIDL file
    {"kUidlFileWriteFailed", Bytes(texts::kUidlFileWriteFailed),
     Bytes("\x55\x49\x44\x4c\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x8f\x91"
           "\x82\xab\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc"
           "\x82\xb5\x82\xbd")},
    // the trace (--verbose): a command sent
    {"kTraceSent", Bytes(texts::kTraceSent), Bytes("\x3e\x20")},
    // the trace: a reply line read
    {"kTraceReceived", Bytes(texts::kTraceReceived), Bytes("\x3c\x20")},
    // the trace: in place of a secret or anything made from one
    {"kTraceMasked", Bytes(texts::kTraceMasked), Bytes("\x2a\x2a\x2a\x2a")},
    // the trace: the TLS session, its version ...
    {"kTraceTLS", Bytes(texts::kTraceTLS), Bytes("\x54\x4c\x53\x20")},
    // ... and the peer it was checked for
    {"kTraceTLSPeer", Bytes(texts::kTraceTLSPeer), Bytes("\x20\x77\x69\x74\x68\x20")},
    // the trace: the token request, its URL
    {"kTraceTokenPost", Bytes(texts::kTraceTokenPost), Bytes("\x74\x6f\x6b\x65\x6e\x20\x72\x65\x71\x75\x65\x73\x74\x3a\x20\x50\x4f\x53\x54\x20")},
    // the trace: the token endpoint's answer, its status
    {"kTraceTokenStatus", Bytes(texts::kTraceTokenStatus), Bytes("\x74\x6f\x6b\x65\x6e\x20\x72\x65\x71\x75\x65\x73\x74\x3a\x20\x48\x54\x54\x50\x20\x73\x74\x61\x74\x75\x73\x20")},
};

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
    out += ' ';
  }
  return out;
}

TEST(Texts, EveryTextHasItsExactBytes) {
  for (const TGoldenText& row : kGolden) {
    EXPECT_EQ(Hex(row.actual), Hex(row.expected)) << row.name;
  }
}

// A text added to the header without a golden row here would go unchecked.
TEST(Texts, EveryTextOfTheHeaderHasAGoldenRow) {
  std::ifstream header(VELDIN_SOURCE_DIR "/core/texts.h");
  ASSERT_TRUE(header) << "core/texts.h not found";
  const std::string source((std::istreambuf_iterator<char>(header)),
                           std::istreambuf_iterator<char>());
  const std::regex declaration(R"(constexpr\s+char\s+(k\w+)\s*\[)");
  std::set<std::string> declared;
  for (std::sregex_iterator it(source.begin(), source.end(), declaration), end;
       it != end; ++it) {
    declared.insert((*it)[1]);
  }
  std::set<std::string> golden;
  for (const TGoldenText& row : kGolden) golden.insert(row.name);
  EXPECT_EQ(declared, golden);
}

}  // namespace
