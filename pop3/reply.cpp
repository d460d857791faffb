// The command/reply layer of the connection.
#include <algorithm>
#include <string_view>

#include "core/convert.h"
#include "core/text.h"
#include "core/texts.h"
#include "net/tcp_connection.h"
#include "pop3/reply_error.h"

namespace {
// A line shorter than the prefix is false, so "+O" never matches "+OK"; case is ignored, so "+ok"
// does.
bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() &&
         SameTextNoCase(line.substr(0, prefix.size()), prefix);
}

// A reply runs over several lines when its first line reads "nnn-...".
bool OpensMultiLineReply(std::string_view line) {
  // Only the fourth character is checked: "250-first" opens a multi-line reply, while "250 done"
  // does not.
  return line.size() > 3 && line[3] == '-';
}

// The line is trimmed, so a continuation without text is the "+" alone.
bool IsContinuation(std::string_view line) {
  return line == "+" || line.substr(0, 2) == "+ ";
}

// "+OK" is tested before the continuation, and "-ERR" is matched without case. Other lines take
// their first three characters as a number: "250 ok" gives 250, and text that is no number gives
// 0.
std::int16_t ClassifyReplyLine(std::string_view line) {
  if (StartsWithNoCase(line, "+OK"))
    return ReplyCodeOk;
  if (IsContinuation(line))
    return ReplyCodeContinue;
  if (StartsWithNoCase(line, "-ERR"))
    return ReplyCodeErr;
  std::int32_t value = 0;
  if (!TryStrToInt(line.substr(0, 3), value))
    return 0;
  return static_cast<std::int16_t>(value);
}
}  // namespace

std::int16_t TIdTCPConnection::SendCommand(const std::string& text,
                                           const TReplyCodes& allowed) {
  return SendCommandShown(text, text, allowed);
}

std::int16_t TIdTCPConnection::SendCommandShown(const std::string& text,
                                                const std::string& shown,
                                                const TReplyCodes& allowed) {
  // A lone NUL byte means: the command is already out, only read the reply.
  if (text != std::string_view("\0", 1)) {
    // Only `shown` reaches the trace, so a masked form keeps a secret out of it while `text` goes
    // on the wire.
    Trace(texts::kTraceSent, shown);
    WriteLine(text);
  }
  return ReadReply(allowed);
}

void TIdTCPConnection::Trace(std::string_view lead,
                             std::string_view text) const {
  if (OnTrace) {
    std::string line(lead);
    line.append(text);
    OnTrace(line);
  }
}

std::int16_t TIdTCPConnection::SendCommand(const std::string& text,
                                           std::int16_t code) {
  // An empty code list makes CheckReplyCode accept every reply.
  if (code == AnyReply)
    return SendCommand(text, TReplyCodes{});
  return SendCommand(text, TReplyCodes{code});
}

std::int16_t TIdTCPConnection::ReadReply(const TReplyCodes& allowed) {
  // Cleared first, so LastReplyLine and ReplyLines hold this reply alone.
  ReplyLines.Clear();
  const std::string first = ReadNonBlankLine();
  Trace(texts::kTraceReceived, first);
  ReplyLines.Add(first);
  if (OpensMultiLineReply(first)) {
    // For "250-a" the end marker is "250 "; a line shorter than four characters ends the reply as
    // well.
    const std::string endMarker = first.substr(0, 3) + " ";
    for (;;) {
      const std::string line = ReadNonBlankLine();
      Trace(texts::kTraceReceived, line);
      ReplyLines.Add(line);
      if (line.size() < 4 || StartsWithNoCase(line, endMarker))
        break;
    }
  }
  // The code comes from the last line, which for a multi-line reply is its closing line.
  ReplyCode = ClassifyReplyLine(LastReplyLine());
  return CheckReplyCode(ReplyCode, allowed);
}

std::int16_t TIdTCPConnection::CheckReplyCode(std::int16_t code,
                                              const TReplyCodes& allowed) {
  if (allowed.empty() ||
      std::find(allowed.begin(), allowed.end(), code) != allowed.end()) {
    return code;
  }
  RaiseReplyError();
  return code;  // only reached through an override that does not raise
}

void TIdTCPConnection::RaiseReplyError() {
  throw EIdProtocolReplyError(ReplyCode, LastReplyLine());
}

std::string TIdTCPConnection::LastReplyLine() const {
  const int count = ReplyLines.Count();
  // Empty when no reply line has been stored since the last clear.
  return count == 0 ? std::string() : ReplyLines[count - 1];
}

std::string TIdTCPConnection::ReadNonBlankLine() {
  for (;;) {
    // Each line is trimmed and blank ones are skipped, reading with no time limit.
    const std::string line = Trim(ReadLine("", NoTimeLimit));
    if (!line.empty())
      return line;
  }
}
