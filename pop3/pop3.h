#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "core/strings.h"
#include "message/message.h"
#include "pop3/command_window.h"
#include "pop3/message_client.h"

// How the session is protected: not at all, by TLS from the first byte
// on, or by TLS started with "STLS" after the greeting.
enum class TIdTLSMode { None, Implicit, StartTLS };

// How the session logs in: "USER" and "PASS"; SASL "PLAIN", "XOAUTH2" or
// "OAUTHBEARER" with Password as the password or the access token; or
// "APOP" with the digest of the greeting's timestamp and Password.
enum class TIdLoginMechanism { User, Plain, XOAuth2, OAuthBearer, APOP };

// The POP3 conversation the program uses, on top of the client connection:
// log in, count, size, header, whole message, delete, quit.
class TIdPOP3 : public TIdMessageClient {
 public:
  explicit TIdPOP3(TIdBaseComponent* owner = nullptr);

  std::string Password;
  std::string UserId;
  TIdTLSMode TLS = TIdTLSMode::None;
  TIdLoginMechanism Login = TIdLoginMechanism::User;
  // After logging in, ask for the server's capabilities ("CAPA") and send
  // the fetch commands ahead of their replies when it lists PIPELINING.
  bool Pipelining = false;

  // Connects, reads the greeting and logs in; with TLS, the session is
  // encrypted before the user name is sent. A refused greeting, "STLS",
  // or login step, or a login that cannot go on (EIdLoginError), sends
  // "Quit" and releases the socket before the error goes on; a failed
  // handshake releases it without sending anything.
  void OpenConnection() override;
  // Writes "Quit" without waiting for an answer, then releases the socket;
  // a failed write reaches the caller after the release.
  void CloseConnection() override;
  // Writes "Quit" and reads the answer before releasing the socket: the
  // server removes the deleted messages only when it processes "Quit", and
  // only "+OK" says it did. A refusal, a closed connection or a silent
  // server raises, after the release.
  void CloseConnectionConfirmed();

  std::int32_t GetMessageCount();
  // -1 on any failure.
  std::int32_t FetchMessageSize(std::int32_t number);
  // True when the "." line follows the header block or ends it (a message
  // that is only a header block); false on any failure.
  bool FetchHeader(std::int32_t number, TIdMessage& message);
  // False when the server refused; transport failures raise.
  bool FetchRawMessage(std::int32_t number, TStrings& lines);
  // The same, but the message goes to `text` in its printed form: each line
  // followed by CR LF, a long line written in parts as it arrives.
  bool FetchRawMessage(std::int32_t number, TStream& text);
  bool DeleteMessage(std::int32_t number);

  // True when this session sends commands ahead: asked for and offered.
  bool SendsAhead() const { return sends_ahead_; }
  // Where the commands to send ahead come from: the run's next steps, in
  // the order it will fetch them. Used only while SendsAhead().
  void PlanAhead(TStepSource source) { window_.SetSource(std::move(source)); }

 private:
  // "RETR" and, when accepted, the message's lines into `destination`.
  bool Retrieve(std::int32_t number, TObject* destination);
  // The login by the chosen mechanism; `greeting` is the server's first
  // line, which APOP takes its timestamp from.
  void LogIn(const std::string& greeting);
  // One SASL exchange (RFC 5034) sending `response` in base64. Should the
  // server answer it with a challenge, `on_challenge` is sent as the
  // mechanism's answer, the server's reply read, and the login refused.
  void Authenticate(const std::string& mechanism, const std::string& response,
                    const std::string& on_challenge);
  void LogInWithApop(const std::string& greeting);
  bool OffersPipelining();
  // Sends `command` (unless it went ahead already) and reads its reply,
  // topping up the commands in flight first.
  std::int16_t Exchange(const std::string& command, std::int16_t code);
  // Writes what the window has room for; a failure is kept for the first
  // command it kept from the server, the replies before it are still read.
  void SendAhead();

  bool sends_ahead_ = false;
  TCommandWindow window_;
  std::exception_ptr write_failure_;
};
