/*
 * Drives a POP3 session over the command/reply layer: OpenConnection reads the greeting, starts
 * TLS when asked, logs in, and only then decides whether fetch commands may be sent ahead. The
 * per-message calls for size, header, whole message and delete go through Exchange. Exchange
 * either sends a command and waits for its reply, or first tops up the command window and then
 * reads the reply of a command already written. STAT, the listings and CAPA use SendCommand
 * directly, so they are never sent ahead. The state for sending ahead (sends_ahead_, window_,
 * write_failure_) is reset on each OpenConnection. A write that failed while sending ahead is kept
 * and rethrown by the first Exchange whose command is not in the window.
 */
#include "pop3/pop3.h"

#include <exception>
#include <string_view>

#include "core/convert.h"
#include "core/text.h"
#include "core/texts.h"

namespace {

// The port the constructor sets; a caller may replace it before connecting.
constexpr int kPop3Port = 110;

// WithNumber("LIST ", 3) gives "LIST 3": the command text carries its own trailing space.
std::string WithNumber(std::string_view command, std::int32_t number) {
  return std::string(command) + std::to_string(number);
}

// The reply line from its fifth character on ("+OK " cut off); empty when
// the line is shorter.
std::string_view AfterStatus(std::string_view line) {
  // For "+OK 2 320" this gives "2 320"; a line of four characters or fewer gives an empty view
  // instead of an out-of-range substr.
  return line.size() > 4 ? line.substr(4) : std::string_view();
}

}  // namespace

TIdPOP3::TIdPOP3(TIdBaseComponent* owner) : TIdMessageClient(owner) {
  Port = kPop3Port;
}

void TIdPOP3::OpenConnection() {
  // Cleared before connecting, so nothing planned or failed in an earlier session carries into
  // this one.
  sends_ahead_ = false;
  window_.Clear();
  write_failure_ = nullptr;
  TIdMessageClient::OpenConnection();
  try {
    // Implicit TLS has to be up before the greeting is read, as the server speaks TLS from its
    // first byte.
    if (TLS == TIdTLSMode::Implicit) {
      StartTLS();
    }
    ReadReply({ReplyCodeOk});
    // Kept before STLS, whose reply replaces the last reply line, because APOP needs the
    // greeting's timestamp.
    const std::string greeting = LastReplyLine();
    if (TLS == TIdTLSMode::StartTLS) {
      SendCommand("STLS", ReplyCodeOk);
      StartTLS();
    }
    LogIn(greeting);
    // Decided only after the login, because OffersPipelining sends CAPA here; until this line
    // Exchange sends each command and waits for its reply.
    sends_ahead_ = Pipelining && OffersPipelining();
  } catch (...) {
    // A failure of the "Quit" replaces the login failure, as it reaches the
    // caller first.
    CloseConnection();
    throw;
  }
}

void TIdPOP3::CloseConnection() {
  std::exception_ptr failure;
  // The write is caught so the socket is released even when it fails; its error is rethrown only
  // after the release.
  try {
    Trace(texts::kTraceSent, "Quit");
    WriteLine("Quit");
  } catch (...) {
    failure = std::current_exception();
  }
  TIdMessageClient::CloseConnection();
  if (failure) {
    std::rethrow_exception(failure);
  }
}

void TIdPOP3::CloseConnectionConfirmed() {
  std::exception_ptr failure;
  try {
    SendCommand("Quit", ReplyCodeOk);
  } catch (...) {
    failure = std::current_exception();
  }
  TIdMessageClient::CloseConnection();
  if (failure) {
    std::rethrow_exception(failure);
  }
}

std::int32_t TIdPOP3::GetMessageCount() {
  SendCommand("STAT", ReplyCodeOk);
  const std::string line = LastReplyLine();
  const std::string_view rest = AfterStatus(line);
  // STAT answers "+OK count size": for "+OK 2 320" the text before the first space is "2". Without
  // a space the count is empty and goes to StrToInt as it is.
  const std::size_t space = rest.find(' ');
  const std::string_view count = space == std::string_view::npos
                                     ? std::string_view()
                                     : rest.substr(0, space);
  return StrToInt(count);
}

std::int32_t TIdPOP3::FetchMessageSize(std::int32_t number) {
  try {
    // A refusal and a transport failure are caught alike, so -1 stands for both.
    Exchange(WithNumber("LIST ", number), ReplyCodeOk);
    const std::string line = LastReplyLine();
    std::string_view size = AfterStatus(line);
    // For "+OK 3 1200" the size is what follows the message number, "1200"; StrToIntDef turns
    // anything that is not a number into -1.
    const std::size_t space = size.find(' ');
    if (space != std::string_view::npos) {
      size = size.substr(space + 1);
    }
    return StrToIntDef(size, -1);
  } catch (...) {
    return -1;
  }
}

bool TIdPOP3::FetchHeader(std::int32_t number, TIdMessage& message) {
  try {
    // "TOP 5 0" asks for message 5's header and no body lines.
    Exchange(WithNumber("TOP ", number) + " 0", ReplyCodeOk);
    // A message that is only a header block has no empty line after it:
    // the answer's "." line then ends the block, and the answer with it.
    static const std::string kAnswerEnd = ".";
    if (ReadMessageHeader(message, "", &kAnswerEnd)) {
      return true;
    }
    // The header block ended at its empty line: blank lines are skipped, and the answer counts as
    // complete only when the next line is "."; any other line gives false.
    std::string line;
    do {
      line = ReadLine();
    } while (line.empty());
    return line == ".";
  } catch (...) {
    return false;
  }
}

bool TIdPOP3::FetchRawMessage(std::int32_t number, TStrings& lines) {
  return Retrieve(number, &lines);
}

bool TIdPOP3::FetchRawMessage(std::int32_t number, TStream& text) {
  return Retrieve(number, &text);
}

bool TIdPOP3::Retrieve(std::int32_t number, TObject* destination) {
  // AnyReply keeps "-ERR" from raising, so a refusal becomes false, while a failure while reading
  // the lines still raises.
  Exchange(WithNumber("RETR ", number), AnyReply);
  if (ReplyCode != ReplyCodeOk) {
    return false;
  }
  CaptureLines(destination, ".", true);
  return true;
}

bool TIdPOP3::DeleteMessage(std::int32_t number) {
  // With ReplyCodeOk any other reply raises through CheckReplyCode, so returning normally already
  // means "+OK".
  Exchange(WithNumber("DELE ", number), ReplyCodeOk);
  return ReplyCode == ReplyCodeOk;
}

bool TIdPOP3::FetchUniqueIdList(TStrings& lines) {
  return FetchListing("UIDL", lines);
}

bool TIdPOP3::FetchSizeList(TStrings& lines) {
  return FetchListing("LIST", lines);
}

bool TIdPOP3::FetchListing(const std::string& command, TStrings& lines) {
  // Sent with SendCommand, never ahead; a refused listing returns false instead of raising.
  SendCommand(command, AnyReply);
  if (ReplyCode != ReplyCodeOk) {
    return false;
  }
  CaptureLines(&lines, ".", true);
  return true;
}

bool TIdPOP3::OffersPipelining() {
  if (SendCommand("CAPA", AnyReply) != ReplyCodeOk)
    return false;
  TStringList capabilities;
  CaptureLines(&capabilities, ".", true);
  for (int i = 0; i < capabilities.Count(); ++i) {
    // Each capability line is trimmed and its first word compared without case, so both
    // "pipelining" and "PIPELINING x" count.
    const std::string line = Trim(capabilities[i]);
    if (SameTextNoCase(line.substr(0, line.find(' ')), "PIPELINING"))
      return true;
  }
  return false;
}

std::int16_t TIdPOP3::Exchange(const std::string& command,
                               std::int16_t code) {
  if (!sends_ahead_)
    return SendCommand(command, code);
  // Topping up first means the later planned commands are already out while this reply is awaited.
  SendAhead();
  if (!window_.Take(command)) {
    // Not sent ahead: the write that would have carried it failed, or the
    // run planned nothing.
    if (write_failure_)
      std::rethrow_exception(write_failure_);
    Trace(texts::kTraceSent, command);
    WriteLine(command);
  }
  // A lone NUL byte: the command is out, only its reply is read.
  return SendCommand(std::string(1, '\0'), code);
}

void TIdPOP3::SendAhead() {
  // Once a write has failed, nothing more is sent ahead; the kept error waits for Exchange.
  if (write_failure_)
    return;
  // With 2 commands in flight before the fill and 5 after it, a failed write drops only the newest
  // 3, which this fill added.
  const std::size_t before = window_.InFlight();
  const std::string lines = window_.Fill();
  try {
    WriteText(lines);
  } catch (...) {
    write_failure_ = std::current_exception();
    window_.DropNewest(window_.InFlight() - before);
    return;
  }
  // Each command sent ahead, as it went out.
  if (!OnTrace)
    return;
  const std::string_view sent = lines;
  // "LIST 1\r\nLIST 2\r\n" is traced as "LIST 1" then "LIST 2"; a trailing CR LF adds no empty
  // entry, and text without one is traced to its end.
  for (std::size_t at = 0; at < sent.size();) {
    const std::size_t end = sent.find("\r\n", at);
    Trace(texts::kTraceSent, sent.substr(at, end - at));
    at = end == std::string_view::npos ? sent.size() : end + 2;
  }
}
