// The login step of the POP3 client, one branch per mechanism.
#include "core/base64.h"
#include "core/md5.h"
#include "core/texts.h"
#include "pop3/login_error.h"
#include "pop3/pop3.h"
#include "pop3/sasl.h"

namespace {

// A command line with its CR LF may take up to 255 octets (RFC 2449); an
// initial response that would make "AUTH" longer goes in a second step.
constexpr std::size_t kMaxCommandOctets = 255;

// What a client says to a challenge it cannot meet: PLAIN cancels the
// exchange (RFC 5034); the bearer mechanisms answer their error challenge
// with an empty response or a lone ^A (RFC 7628).
constexpr char kCancel[] = "*";
constexpr char kXOAuth2Answer[] = "";
constexpr char kOAuthBearerAnswer[] = "AQ==";

const std::string kMasked = texts::kTraceMasked;

}  // namespace

void TIdPOP3::LogIn(const std::string& greeting) {
  switch (Login) {
    case TIdLoginMechanism::User:
      SendCommand("USER " + UserId, ReplyCodeOk);
      SendCommandShown("PASS " + Password, "PASS " + kMasked, {ReplyCodeOk});
      return;
    case TIdLoginMechanism::Plain:
      Authenticate("PLAIN", PlainResponse(UserId, Password), kCancel);
      return;
    case TIdLoginMechanism::XOAuth2:
      Authenticate("XOAUTH2", XOAuth2Response(UserId, Password),
                   kXOAuth2Answer);
      return;
    case TIdLoginMechanism::OAuthBearer:
      Authenticate("OAUTHBEARER", OAuthBearerResponse(UserId, Password),
                   kOAuthBearerAnswer);
      return;
    case TIdLoginMechanism::APOP:
      LogInWithApop(greeting);
      return;
  }
}

void TIdPOP3::Authenticate(const std::string& mechanism,
                           const std::string& response,
                           const std::string& on_challenge) {
  const std::string encoded = Base64Encode(response);
  const TReplyCodes done_or_challenge{ReplyCodeOk, ReplyCodeContinue};
  const std::string one_line = "AUTH " + mechanism + " " + encoded;
  if (one_line.size() + 2 <= kMaxCommandOctets) {
    SendCommandShown(one_line, "AUTH " + mechanism + " " + kMasked,
                     done_or_challenge);
  } else {
    SendCommand("AUTH " + mechanism, ReplyCodeContinue);
    SendCommandShown(encoded, kMasked, done_or_challenge);
  }
  if (ReplyCode == ReplyCodeOk)
    return;
  // A challenge after the response means the server did not take it (a
  // bearer token it refused): answer as the mechanism says and stop at the
  // server's reply, whatever it is.
  SendCommand(on_challenge, AnyReply);
  if (ReplyCode == ReplyCodeErr)
    RaiseReplyError();
  throw EIdLoginError("the server went on with the login after its challenge");
}

void TIdPOP3::LogInWithApop(const std::string& greeting) {
  const std::optional<std::string> timestamp = ApopTimestamp(greeting);
  if (!timestamp)
    throw EIdLoginError("the greeting has no APOP timestamp");
  SendCommandShown("APOP " + UserId + " " + Md5Hex(*timestamp + Password),
                   "APOP " + UserId + " " + kMasked, {ReplyCodeOk});
}
