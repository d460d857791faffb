#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/strings.h"
#include "net/buffer.h"
#include "net/component.h"
#include "net/socket_handle.h"
#include "net/time_limit.h"
#include "net/work.h"

class TIdTLSChannel;
struct TIdTLSOptions;

// Reply codes: "+OK", "-ERR" (and any line not understood), and the marker
// for "accept every reply" in the single-code SendCommand.
constexpr std::int16_t ReplyCodeOk = 1;
constexpr std::int16_t ReplyCodeErr = 0;
constexpr std::int16_t AnyReply = -1;
// "+ " and what follows: the server waits for the next step of a login.
// Outside the range of numeric replies, so none of them takes it.
constexpr std::int16_t ReplyCodeContinue = 1000;
// The codes a command accepts; empty accepts every reply.
using TReplyCodes = std::vector<std::int16_t>;

// One line-oriented client connection: the socket record, the input buffer,
// line reads and writes, the command/reply layer and multi-line capture.
class TIdTCPConnection : public TIdComponent {
 public:
  static constexpr std::size_t RecvBufferSize = 32768;
  // A stream destination of CaptureLines takes a longer line in parts of
  // about this size, so no line is ever held whole.
  static constexpr std::size_t kLinePart = 1 << 20;

  TIdTCPConnection();
  ~TIdTCPConnection() override;

  // Virtual operations, in the order of their slots.
  virtual void ClearConnectionState();
  virtual void CheckClosed(bool raiseIfClosed, bool ignoreBuffered);
  virtual std::int16_t CheckReplyCode(std::int16_t code,
                                      const TReplyCodes& allowed);
  virtual bool IsConnected();
  virtual void CloseConnection();
  virtual void ReleaseSocket();
  virtual std::string TakeFromInput(std::size_t count);
  virtual std::int16_t ReadReply(const TReplyCodes& allowed);
  // Raises EIdProtocolReplyError for the current reply.
  virtual void RaiseReplyError();
  virtual std::size_t ReceiveMore(bool raiseIfClosed, int timeout);
  virtual std::string ReadLine(const std::string& terminator = "",
                               int timeout = NoTimeLimit);
  virtual void DiscardFromInput(std::size_t count);
  virtual std::int16_t SendCommand(const std::string& text,
                                   const TReplyCodes& allowed);
  virtual void WriteText(std::string_view text);
  virtual void WriteLine(std::string_view text);

  std::int16_t SendCommand(const std::string& text,
                           std::int16_t code = AnyReply);
  // SendCommand for a line that carries a secret: the trace shows `shown`
  // in its place.
  std::int16_t SendCommandShown(const std::string& text,
                                const std::string& shown,
                                const TReplyCodes& allowed);
  // Hands `lead` followed by `text` to OnTrace, if set; without a trace
  // nothing is put together.
  void Trace(std::string_view lead, std::string_view text = {}) const;
  std::string LastReplyLine() const;
  std::string ReadNonBlankLine();
  // Reads lines up to one equal to `delimiter` (dropped) and hands each to
  // `destination`: a TStrings gets it appended, a TStream its bytes and
  // CR LF, null nothing; any other object raises EIdObjectTypeNotSupported.
  // `reduceDots` turns a leading ".." into ".". When `answerEnd` is given,
  // a line equal to it (as sent) ends the capture too, and is dropped; the
  // result is true when that line ended it.
  bool CaptureLines(TObject* destination, const std::string& delimiter,
                    bool reduceDots, const std::string* answerEnd = nullptr);

  void WriteBytes(const char* bytes, std::ptrdiff_t length);
  std::size_t InputSize() const { return input_.Size(); }
  // True when the socket has data (or the end of the stream) within
  // `timeout` ms; waits in slices while a TIdAntiFreeze is active.
  bool WaitForData(int timeout);

  // Turns the open connection into an encrypted session: discards any
  // plaintext still buffered, runs the handshake under the same sliced
  // waits as every read, and from then on reads and writes go through the
  // session. On failure the socket is released and the error raised.
  void StartTLS(const TIdTLSOptions& options);
  bool Encrypted() const { return tls_ != nullptr; }

  TIdSocketHandle& Binding() { return binding_; }
  const TIdSocketHandle& Binding() const { return binding_; }
  bool ClosedFlag() const { return closed_; }
  TIdWork& Work() { return work_; }

  // The lines of the most recent reply, trimmed, and its code.
  TStringList ReplyLines;
  std::int16_t ReplyCode = 0;
  // Bound on a wait without time limit: ms without data since the wait
  // began after which EIdSocketError 10060 is raised; 0 waits without end.
  std::uint32_t ReadSilenceLimit = 0;
  // When set, hears a line for each command sent ("> "), each reply line
  // read ("< ") and the TLS session once it stands; a message's lines are
  // not traced. Empty: nothing is traced.
  std::function<void(const std::string&)> OnTrace;

 protected:
  void SetClosedFlag(bool closed) { closed_ = closed; }
  // Waits as WaitForData does, with `probe` as the readiness test of one
  // slice (Readable, say).
  bool WaitOnSocket(int timeout, const std::function<bool(int)>& probe);

 private:
  // The socket, or the encrypted session over it once one is started.
  bool PeerReadable(int milliseconds);
  long PeerReceive(char* into, std::size_t size, std::int32_t& error);
  long PeerSend(const char* bytes, std::size_t size, std::int32_t& error);
  // Ends the session, if any, before the socket goes.
  void DropTLS();
  // Receives into `into` without waiting when bytes are probably queued
  // already; false when it did not try or nothing was there.
  bool ReceiveWaiting(char* into, long& n);
  // Waits until a line ended by `terminator` is buffered and returns the
  // 1-based position of the terminator; 0 when none came (ReadLine's empty
  // result).
  std::size_t WaitForLine(std::string_view terminator, int timeout);
  // ReadLine with the default terminator and no time limit, but the line is
  // left in the input buffer: `line` views it (valid until the next
  // receive) and the result is the byte count to discard for it.
  std::size_t PeekLine(std::string_view& line);
  // PeekLine, but once `limit` bytes of one line are buffered without its
  // line end, `whole` turns false and `line` views all of them but the last
  // (which may be the CR of the line end): the start of a long line, whose
  // rest the next calls deliver the same way. `limit` 0 waits for the
  // line end however long the line is.
  std::size_t PeekLinePart(std::string_view& line, std::size_t limit,
                           bool& whole);
  // DiscardFromInput(count), but the storage holding the bytes is handed
  // over, with the first of them at `offset`.
  TByteBlock TakeFromInputStorage(std::size_t count, std::size_t& offset);
  // Read progress and search state after `count` bytes left the input.
  void CountTaken(std::size_t count);
  // The line of `count` bytes is taken: read progress is reported now, and
  // its bytes leave the input later with DropCountedLines.
  void CountLineTaken(std::size_t count);
  // Removes `count` bytes of lines whose progress was reported already.
  void DropCountedLines(std::size_t count);
  // The next complete line buffered after the first `from` bytes: `line`
  // views it without its CR LF or LF, and the result is its byte count
  // with them; 0 when no complete line is buffered there.
  std::size_t NextBufferedLine(std::size_t from, std::string_view& line);
  // The `size` bytes at `from` in the input buffer, less a CR at their end.
  std::string_view BufferedLine(std::size_t from, std::size_t size) const;
  // 1-based position of `terminator` in the input buffer, 0 when absent;
  // resumes where the previous unsuccessful search for it stopped.
  std::size_t FindInInput(std::string_view terminator);

  TIdSocketHandle binding_;
  std::unique_ptr<TIdTLSChannel> tls_;  // set up over binding_
  TIdBuffer input_;
  bool closed_ = false;
  TIdWork work_;
  // Bytes at the front of the input buffer already known not to start the
  // terminator `searched_for_`.
  std::size_t searched_ = 0;
  std::string searched_for_;
  // The last receive filled a whole block.
  bool more_waiting_ = false;
};
