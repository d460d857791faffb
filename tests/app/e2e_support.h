#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/texts.h"
#include "tests/app/e2e_target.h"
#include "tests/support/fake_pop3_server.h"
#include "tests/support/program_runner.h"

// Shared pieces of the end-to-end tests: the program's path, a standard
// mailbox, and the exact texts the program prints.
namespace e2e {

inline const std::string kProgram = Program();
inline const std::string kCrLf = "\r\n";

// Three small messages; the second has lines a server must dot-stuff.
inline std::vector<std::string> ThreeMessages() {
  return {
      "Subject: one\r\nFrom: a@example.com\r\n\r\nbody one\r\n",
      "Subject: two\r\n\r\n.dotted\r\n..two dots\r\n.\r\nend\r\n",
      "Subject: three\r\nX-Folded: a\r\n b\r\n\r\nthree\r\n",
  };
}

inline TMailbox Mailbox(std::vector<std::string> messages) {
  TMailbox box;
  box.messages = std::move(messages);
  return box;
}

// The header block of a raw message as the program prints it: the lines up
// to the first empty line, then the empty line.
inline std::string HeaderOf(const std::string& raw) {
  size_t end = raw.find("\r\n\r\n");
  return raw.substr(0, end + 2) + kCrLf;
}

// One printed whole message: its lines, then an empty line.
inline std::string Printed(const std::string& raw) { return raw + kCrLf; }

inline std::string ErrLine(const std::string& text) { return text + kCrLf; }
inline std::string ErrLine(int n, const char* text) {
  return std::to_string(n) + text + kCrLf;
}

inline std::vector<std::string> Lines(
    std::initializer_list<std::string> lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l + kCrLf);
  return out;
}

// The command lines of a login as user/secret.
inline std::vector<std::string> Login() {
  return Lines({"USER user", "PASS secret"});
}

inline std::vector<std::string> Concat(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The standard box (ThreeMessages) and what the program prints of message n.
inline const std::vector<std::string> kBox = ThreeMessages();
inline std::string H(int n) { return HeaderOf(kBox[n - 1]); }
inline std::string P(int n) { return Printed(kBox[n - 1]); }
inline std::string Size(int n) { return std::to_string(kBox[n - 1].size()); }
inline std::string SizeLine(int n) {
  return "Mail No. " + std::to_string(n) + " : " + Size(n) + " bytes\r\n";
}
inline std::vector<std::string> AfterLogin(
    std::initializer_list<std::string> lines) {
  return Concat(Login(), Lines(lines));
}

// One run against the standard box with scripted server behaviour, and
// everything it must produce.
struct TScriptCase {
  std::string name;
  std::optional<TReaction> greeting;
  std::vector<std::pair<std::string, TReaction>> reactions;
  std::vector<std::string> args;
  int exit_code;
  std::string out;
  std::string err;
  std::vector<std::string> received;
};

inline void PrintTo(const TScriptCase& c, std::ostream* os) { *os << c.name; }

// Runs the case and checks the exit code, both outputs and the exact
// command lines the server received; the result is for further checks.
TRunResult RunScriptCase(const TScriptCase& c);

// The switches that point a run at `place` (a fake server, a refusing or an
// unanswered address): its address, and its port unless that is the
// default one, so a run against the standard port shows the default.
template <class TPlace>
std::vector<std::string> ServerSwitches(const TPlace& place) {
  std::vector<std::string> switches = {"-s", place.Address()};
  if (place.Port() != kStandardPop3Port) {
    switches.push_back("--port");
    switches.push_back(std::to_string(place.Port()));
  }
  return switches;
}

// Runs the program against `server` (already started) as user/secret,
// appending `args` after the login switches.
TRunResult RunAgainst(const TFakePop3Server& server,
                      std::vector<std::string> args,
                      TStdoutTarget target = TStdoutTarget::kCapture);
TRunResult RunVeldin(std::vector<std::string> args,
                     TStdoutTarget target = TStdoutTarget::kCapture);

// A directory under /tmp for INI files, removed with everything in it.
class TTempDir {
 public:
  TTempDir() {
    char name[] = "/tmp/veldin-e2e-XXXXXX";
    if (mkdtemp(name) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    path_ = name;
  }
  ~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string path = path_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Fails the test when the child died by a signal or hung.
void ExpectExited(const TRunResult& r);

// Checks that `out` is `before` followed by exactly one report of an
// uncaught exception of `class_name` with `message`; the address is only
// checked for its shape (eight hexadecimal digits).
void ExpectReport(const std::string& out, const std::string& before,
                  const std::string& class_name, const std::string& message);

}  // namespace e2e
