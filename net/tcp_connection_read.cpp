// Buffered reading: waits, receives and line cutting of the connection.
#include <algorithm>
#include <cstring>

#include "net/antifreeze.h"
#include "net/exceptions.h"
#include "net/sliced_wait.h"
#include "net/socket_errors.h"
#include "net/tcp_connection.h"

namespace {
// Offset of the first `terminator` in `text` at or after `from`; npos.
std::size_t FindFrom(std::string_view text, std::string_view terminator,
                     std::size_t from) {
  if (terminator.size() != 1)
    return text.find(terminator, from);
  // The usual terminator, LF, is one byte: a plain byte scan.
  const void* hit =
      std::memchr(text.data() + from, terminator[0], text.size() - from);
  return hit == nullptr ? std::string_view::npos
                        : static_cast<const char*>(hit) - text.data();
}
}  // namespace

bool TIdTCPConnection::WaitForData(int timeout) {
  return WaitOnSocket(
      timeout, [this](int milliseconds) { return PeerReadable(milliseconds); });
}

bool TIdTCPConnection::WaitOnSocket(int timeout,
                                    const std::function<bool(int)>& probe) {
  TSlicedWaitSteps steps;
  steps.CheckOpen = [this] {
    if (!binding_.Allocated())
      throw EIdConnClosedGracefully();
  };
  steps.Probe = probe;
  steps.Pump = [](bool idle) { TIdAntiFreeze::PumpPendingEvents(idle); };
  return SlicedWait(timeout, steps, ReadSilenceLimit);
}

std::size_t TIdTCPConnection::ReceiveMore(bool raiseIfClosed, int timeout) {
  CheckClosed(raiseIfClosed, false);
  if (!IsConnected())
    return 0;
  // The bytes land straight at the end of the input buffer.
  char* into = input_.AppendSpace(RecvBufferSize);
  long n = 0;
  std::int32_t error = 0;
  if (ReceiveWaiting(into, n)) {
    error = n < 0 ? LastSocketError() : 0;
  } else {
    if (!WaitForData(timeout))
      return 0;
    n = PeerReceive(into, RecvBufferSize, error);
  }
  more_waiting_ = n == static_cast<long>(RecvBufferSize);
  closed_ = n == 0;
  if (n < 0) {
    if (error != kWsaShutdown)
      throw EIdSocketError(error);
    if (binding_.Allocated())
      ReleaseSocket();
    if (input_.Size() == 0)
      throw EIdSocketError(error);
    return 0;
  }
  input_.Commit(static_cast<std::size_t>(n));
  CheckClosed(raiseIfClosed, false);
  return static_cast<std::size_t>(n);
}

bool TIdTCPConnection::ReceiveWaiting(char* into, long& n) {
  // After a receive that filled the whole block more bytes are most likely
  // queued already; a wait for them would report ready at once, and with
  // events pumped only when idle it would do nothing else, so it is skipped.
  // An encrypted session answers for what it holds through its own
  // readiness test; the socket's bytes are not plaintext.
  if (tls_ || !more_waiting_ || TIdAntiFreeze::PumpsWhileBusy())
    return false;
  return binding_.ReceiveWaiting(into, RecvBufferSize, n);
}

std::size_t TIdTCPConnection::FindInInput(std::string_view terminator) {
  if (terminator != searched_for_) {
    searched_for_ = std::string(terminator);
    searched_ = 0;
  }
  const std::string_view buffered = input_.View();
  if (searched_ > buffered.size())
    searched_ = 0;
  const std::size_t found = FindFrom(buffered, terminator, searched_);
  if (found != std::string_view::npos)
    return found + 1;
  // A terminator may start in the last length-1 bytes and end in the next
  // receive, so those are searched again then.
  const std::size_t overlap = terminator.size() - 1;
  searched_ = buffered.size() > overlap ? buffered.size() - overlap : 0;
  return 0;
}

std::size_t TIdTCPConnection::WaitForLine(std::string_view terminator,
                                          int timeout) {
  std::size_t pos = 0;
  while (pos == 0) {
    if (input_.Size() > 0)
      pos = FindInInput(terminator);
    if (pos == 0) {
      CheckClosed(true, true);
      if (ReceiveMore(true, timeout) == 0)
        return 0;
    }
  }
  return pos;
}

std::string TIdTCPConnection::ReadLine(const std::string& terminator,
                                       int timeout) {
  const std::string_view t =
      terminator.empty() ? std::string_view("\n") : terminator;
  const std::size_t pos = WaitForLine(t, timeout);
  if (pos == 0)
    return std::string();
  std::string line = TakeFromInput(pos + t.size() - 1);
  line.resize(pos - 1);
  if (terminator.empty() && !line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

std::size_t TIdTCPConnection::PeekLine(std::string_view& line) {
  bool whole = true;
  return PeekLinePart(line, 0, whole);
}

std::size_t TIdTCPConnection::PeekLinePart(std::string_view& line,
                                           std::size_t limit, bool& whole) {
  std::size_t pos = 0;
  for (;;) {
    if (input_.Size() > 0)
      pos = FindInInput("\n");
    if (pos > 0 || (limit > 0 && input_.Size() >= limit))
      break;
    CheckClosed(true, true);
    if (ReceiveMore(true, NoTimeLimit) == 0)
      break;
  }
  whole = pos > 0 || limit == 0 || input_.Size() < limit;
  if (whole) {
    line = BufferedLine(0, pos == 0 ? 0 : pos - 1);
    return pos;
  }
  line = std::string_view(input_.Data(), input_.Size() - 1);
  return line.size();
}

std::string_view TIdTCPConnection::BufferedLine(std::size_t from,
                                                std::size_t size) const {
  std::string_view line(input_.Data() + from, size);
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  return line;
}

std::string TIdTCPConnection::TakeFromInput(std::size_t count) {
  if (count > input_.Size())
    throw EIdNotEnoughDataInBuffer();
  std::string taken(input_.Data(), count);
  DiscardFromInput(count);
  return taken;
}

void TIdTCPConnection::DiscardFromInput(std::size_t count) {
  input_.Remove(count);
  CountTaken(count);
}

TByteBlock TIdTCPConnection::TakeFromInputStorage(std::size_t count,
                                                  std::size_t& offset) {
  TByteBlock block = input_.DetachFront(count, offset);
  CountTaken(count);
  return block;
}

void TIdTCPConnection::CountTaken(std::size_t count) {
  CountLineTaken(count);
  searched_ = searched_ > count ? searched_ - count : 0;
}

void TIdTCPConnection::CountLineTaken(std::size_t count) {
  work_.DoWork(TWorkMode::wmRead, static_cast<std::int64_t>(count));
}

void TIdTCPConnection::DropCountedLines(std::size_t count) {
  input_.Remove(count);
  searched_ = searched_ > count ? searched_ - count : 0;
}

std::size_t TIdTCPConnection::NextBufferedLine(std::size_t from,
                                               std::string_view& line) {
  const std::size_t end = FindFrom(input_.View(), "\n", from);
  if (end == std::string_view::npos)
    return 0;
  line = BufferedLine(from, end - from);
  return end - from + 1;
}
