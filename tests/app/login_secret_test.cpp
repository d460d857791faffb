/*
 * Tests how a login secret is obtained. ParseLoginMechanism maps a mechanism name to
 * TIdLoginMechanism. ReadSecret takes a literal value, a file's first line or a command's first
 * printed line. ObtainLoginSecret falls back to an OAuth token request only for the bearer
 * mechanisms. File cases use a temporary directory of their own through SecretFiles, and
 * RecordingSource stores every TTokenRequest so a test can show that none was made. Outcome and
 * Obtain turn the secret into bracketed text and an ESecretUnavailable into "raised", so each case
 * compares one string.
 */
#include "app/login_secret.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using M = TIdLoginMechanism;

// Files for one test in a directory of their own, removed with it.
class SecretFiles {
 public:
  // Tries veldin-secret-0, -1 and so on under the temp directory until create_directory reports
  // that it made a new one, so a leftover directory or another test's directory is never reused.
  SecretFiles() {
    const auto base = std::filesystem::temp_directory_path();
    for (int n = 0;; ++n) {
      dir_ = base / ("veldin-secret-" + std::to_string(n));
      if (std::filesystem::create_directory(dir_))
        break;
    }
  }
  ~SecretFiles() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // Binary mode keeps \r\n and high bytes unchanged in the file, and the temporary stream is
  // closed at the end of the statement, before the path is handed to ReadSecret.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // A path inside the directory that no Write call here creates.
  std::string Missing() const { return (dir_ / "missing.txt").string(); }

 private:
  std::filesystem::path dir_;
};

// "[secret]", so an empty secret shows. Appended in place: the cross
// compiler's string concatenation warns falsely about overlapping copies.
std::string Bracketed(const std::string& secret) {
  std::string shown = "[";
  shown.append(secret).append("]");
  return shown;
}

// What ReadSecret gave, or "raised".
std::string Outcome(const std::string& value, const std::string& file,
                    const std::string& command) {
  // Any exception other than ESecretUnavailable passes through and fails the test.
  try {
    return Bracketed(ReadSecret(value, file, command));
  } catch (const ESecretUnavailable&) {
    return "raised";
  }
}

// An empty name means USER. Matching ignores case but not blanks, so "plain " is refused, and a
// name outside the table such as login or cram-md5 gives nullopt.
TEST(LoginSecretTest, MechanismNamesAsWrittenInAnyCase) {
  struct Case {
    const char* text;
    std::optional<M> mechanism;
  } cases[] = {
      {"", M::User},          {"user", M::User},
      {"PLAIN", M::Plain},    {"XOAuth2", M::XOAuth2},
      {"oauthbearer", M::OAuthBearer}, {"Apop", M::APOP},
      {"login", std::nullopt}, {"plain ", std::nullopt},
      {"cram-md5", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseLoginMechanism(c.text), c.mechanism) << c.text;
  }
}

// Value and command are empty, so the file is the only source. Either line ending is cut off, and
// blanks and high bytes stay as they are. An empty file, an empty first line and a missing file
// all raise.
TEST(LoginSecretTest, FileGivesItsFirstLine) {
  const SecretFiles files;
  struct Case {
    std::string file;
    const char* outcome;
  } cases[] = {
      {files.Write("lf.txt", "s3cret\nsecond\n"), "[s3cret]"},
      {files.Write("crlf.txt", "s3cret\r\nsecond\r\n"), "[s3cret]"},
      {files.Write("unended.txt", "s3cret"), "[s3cret]"},
      {files.Write("blanks.txt", " s \x83\x5c \n"), "[ s \x83\x5c ]"},
      {files.Write("empty.txt", ""), "raised"},
      {files.Write("empty-first.txt", "\r\ns3cret\r\n"), "raised"},
      {files.Missing(), "raised"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Outcome("", c.file, ""), c.outcome) << c.file;
  }
}

// The same command texts mean the same to /bin/sh and to cmd.exe.
TEST(LoginSecretTest, CommandGivesTheFirstLineItPrints) {
  struct Case {
    const char* command;
    const char* outcome;
  } cases[] = {
      {"echo s3cret", "[s3cret]"},
      {"echo first&&echo second", "[first]"},
      {"echo s3cret&&exit 3", "raised"},
      {"exit 0", "raised"},
      {"exit 1", "raised"},
  };
  // A command counts only when it exits 0 and prints a non-empty first line. "echo s3cret&&exit 3"
  // prints but exits 3, and "exit 0" prints nothing, so both raise.
  for (const Case& c : cases) {
    EXPECT_EQ(Outcome("", "", c.command), c.outcome) << c.command;
  }
}

// Sources are tried as value, then file, then command, and only the first non-empty one is asked.
// A failing command behind a value or a file is never run. A missing file raises even though the
// command after it would succeed. With all three empty the secret is empty, not an error.
TEST(LoginSecretTest, TheFirstSourceGivenIsTheOnlyOneAsked) {
  const SecretFiles files;
  const std::string file = files.Write("pw.txt", "from-file\n");
  EXPECT_EQ(Outcome("", "", ""), "[]");
  EXPECT_EQ(Outcome("value", file, "exit 1"), "[value]");
  EXPECT_EQ(Outcome("", file, "exit 1"), "[from-file]");
  EXPECT_EQ(Outcome("value", files.Missing(), ""), "[value]");
  EXPECT_EQ(Outcome("", files.Missing(), "echo x"), "raised");
}

// Settings for a token request that can be made.
TRunSettings TokenSettings() {
  // Fills every field a token request needs, with an https URL, so each test can change just one
  // of them.
  TRunSettings s;
  s.OAuthTokenURL = "https://login.example/tenant/token";
  s.OAuthClientId = "app-id";
  s.OAuthClientSecret = "client-secret";
  s.OAuthScope = "https://mail.example/.default";
  s.CAFile = "ca.pem";
  return s;
}

// A token source that records its requests.
struct RecordingSource {
  // Each call appends its request, in call order.
  std::vector<TTokenRequest> requests;
  std::string token = "access-token";
  // The function captures this, so the RecordingSource must outlive every call made through it.
  TTokenSource Source() {
    return [this](const TTokenRequest& request) {
      requests.push_back(request);
      return token;
    };
  }
};

// Like Outcome, but for ObtainLoginSecret, which also takes the mechanism and the token source.
std::string Obtain(const TRunSettings& s, M mechanism,
                   const TTokenSource& tokens) {
  try {
    return Bracketed(ObtainLoginSecret(s, mechanism, tokens));
  } catch (const ESecretUnavailable&) {
    return "raised";
  }
}

// A password source wins even for XOAuth2. The first three calls must not reach the token source.
// OAuthBearer then makes exactly one request, which carries the settings' URL, client id, client
// secret, scope and CA file unchanged.
TEST(LoginSecretTest, TokenIsRequestedOnlyWhenNoPasswordSourceGivesOne) {
  RecordingSource source;
  const TTokenSource tokens = source.Source();
  TRunSettings with_password = TokenSettings();
  with_password.PasswordCommand = "echo given-token";
  EXPECT_EQ(Obtain(with_password, M::XOAuth2, tokens), "[given-token]");
  // Only the bearer mechanisms take a token; the others log in with what
  // they have, as the USER login does with no password.
  EXPECT_EQ(Obtain(TokenSettings(), M::Plain, tokens), "[]");
  EXPECT_EQ(Obtain(TokenSettings(), M::User, tokens), "[]");
  EXPECT_TRUE(source.requests.empty());

  EXPECT_EQ(Obtain(TokenSettings(), M::OAuthBearer, tokens), "[access-token]");
  ASSERT_EQ(source.requests.size(), 1u);
  const TTokenRequest& r = source.requests[0];
  EXPECT_EQ(r.TokenURL, "https://login.example/tenant/token");
  EXPECT_EQ(r.ClientId, "app-id");
  EXPECT_EQ(r.ClientSecret, "client-secret");
  EXPECT_EQ(r.Scope, "https://mail.example/.default");
  EXPECT_EQ(r.CAFile, "ca.pem");
}

// With OAuthClientSecret empty, the first printed line of OAuthClientSecretCommand becomes the
// request's ClientSecret.
TEST(LoginSecretTest, ClientSecretHasThePasswordsSources) {
  RecordingSource source;
  TRunSettings s = TokenSettings();
  s.OAuthClientSecret.clear();
  s.OAuthClientSecretCommand = "echo from-command";
  EXPECT_EQ(Obtain(s, M::XOAuth2, source.Source()), "[access-token]");
  ASSERT_EQ(source.requests.size(), 1u);
  EXPECT_EQ(source.requests[0].ClientSecret, "from-command");
}

// Each case leaves a request that cannot be sent: no URL, an http URL, only a scheme, no client
// id, or no client secret, whether empty or from a failing command. All raise while requests stays
// empty across all rows, so the check comes before the source is called.
TEST(LoginSecretTest, RequestThatCannotBeMadeIsRefusedBeforeAsking) {
  RecordingSource source;
  struct Case {
    const char* name;
    TRunSettings settings;
  } cases[] = {
      {"no_url", [] { auto s = TokenSettings(); s.OAuthTokenURL.clear(); return s; }()},
      {"plain_http", [] { auto s = TokenSettings(); s.OAuthTokenURL = "http://t/x"; return s; }()},
      {"scheme_only", [] { auto s = TokenSettings(); s.OAuthTokenURL = "https://"; return s; }()},
      {"no_client_id", [] { auto s = TokenSettings(); s.OAuthClientId.clear(); return s; }()},
      {"no_client_secret", [] { auto s = TokenSettings(); s.OAuthClientSecret.clear(); return s; }()},
      {"client_secret_command_fails",
       [] { auto s = TokenSettings(); s.OAuthClientSecret.clear();
            s.OAuthClientSecretCommand = "exit 2"; return s; }()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Obtain(c.settings, M::XOAuth2, source.Source()), "raised") << c.name;
  }
  EXPECT_TRUE(source.requests.empty());
  // Upper-case scheme is the same scheme.
  TRunSettings upper = TokenSettings();
  upper.OAuthTokenURL = "HTTPS://login.example/token";
  EXPECT_EQ(Obtain(upper, M::XOAuth2, source.Source()), "[access-token]");
}

// An empty token raises, and so does a default-constructed TTokenSource that holds no function.
TEST(LoginSecretTest, NoTokenFromTheSourceIsNoLogin) {
  RecordingSource source;
  source.token.clear();
  EXPECT_EQ(Obtain(TokenSettings(), M::XOAuth2, source.Source()), "raised");
  EXPECT_EQ(Obtain(TokenSettings(), M::XOAuth2, TTokenSource()), "raised");
}

}  // namespace
