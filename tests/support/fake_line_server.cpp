/*
 * Plays a script against TCP clients on a thread started through TFakeServerCore. Run accepts one
 * client and plays each Step through PlayStep until a step returns false or the server stops. It
 * then marks the script done and keeps reading until the client leaves. Every read goes through
 * ReadSome, which appends to received_ under mutex_ and notifies changed_; the test thread's waits
 * and accessors read that same state under the lock. client_fd_ and client_ended_ are used by the
 * server thread while it runs. Stop stops the core first, then closes any client that is left.
 */
#include "tests/support/fake_line_server.h"

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {
// Longest sleep of one WaitForLines round before it checks the count and deadline again.
constexpr int kPollSliceMs = 20;
// Pause between SendSplit pieces.
constexpr int kSplitPauseMs = 3;
}  // namespace

FakeLineServer::FakeLineServer(std::string address, std::uint16_t port)
    : address_(std::move(address)), requested_port_(port) {}

FakeLineServer::~FakeLineServer() { Stop(); }

FakeLineServer& FakeLineServer::Send(std::string bytes) {
  steps_.push_back({Kind::kSend, std::move(bytes)});
  return *this;
}

FakeLineServer& FakeLineServer::SendLine(const std::string& line) {
  return Send(line + "\r\n");
}

FakeLineServer& FakeLineServer::SendSplit(std::string bytes, int pieces) {
  // A piece count below 1 is stored as 1, so the whole text goes out in one send.
  steps_.push_back(
      {Kind::kSendSplit, std::move(bytes), pieces < 1 ? 1 : pieces});
  return *this;
}

FakeLineServer& FakeLineServer::ExpectLine() {
  steps_.push_back({Kind::kExpectLine, {}});
  return *this;
}

FakeLineServer& FakeLineServer::Stall(int milliseconds) {
  steps_.push_back({Kind::kStall, {}, milliseconds});
  return *this;
}

FakeLineServer& FakeLineServer::Close() {
  steps_.push_back({Kind::kClose, {}});
  return *this;
}

FakeLineServer& FakeLineServer::Reset() {
  steps_.push_back({Kind::kReset, {}});
  return *this;
}

FakeLineServer& FakeLineServer::Accept() {
  steps_.push_back({Kind::kAccept, {}});
  return *this;
}

bool FakeLineServer::Start() {
  // Listen returns an errno value, 0 on success, and strerror turns it into the recorded message.
  if (const int error = core_.Listen(address_, requested_port_); error != 0) {
    AddError("bind/listen failed: " + std::string(std::strerror(error)));
    return false;
  }
  port_ = core_.Port();
  core_.Start([this] { Run(); });
  return true;
}

void FakeLineServer::Stop() {
  core_.Stop();
  CloseClient(false);
}

void FakeLineServer::Run() {
  bool alive = AcceptClient();
  // The first step that returns false ends the script. That happens when the client is gone, a
  // send failed, the server is stopping, or the step closed the connection itself.
  for (const Step& step : steps_) {
    if (!alive || core_.Stopping())
      break;
    alive = PlayStep(step);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before the trailing read, so WaitScriptDone wakes as soon as the last step ends.
    script_done_ = true;
  }
  changed_.notify_all();
  // Keep recording what the client says (a closing command, say).
  while (alive && client_fd_ >= 0 && !core_.Stopping() && ReadSome(-1)) {
  }
  // Runs after the trailing read or an early end, so no client socket is left open.
  CloseClient(false);
}

bool FakeLineServer::AcceptClient() {
  client_fd_ = core_.Accept();
  if (client_fd_ < 0) {
    // An accept that fails while the server is stopping is not recorded as an error.
    if (!core_.Stopping())
      AddError("accept failed");
    return false;
  }
  ++connections_;
  return true;
}

bool FakeLineServer::PlayStep(const Step& step) {
  switch (step.kind) {
    case Kind::kSend:
      return SendAll(step.bytes);
    case Kind::kSendSplit: {
      const std::size_t total = step.bytes.size();
      const std::size_t pieces = static_cast<std::size_t>(step.number);
      std::size_t done = 0;
      for (std::size_t i = 1; i <= pieces; ++i) {
        // Cut points are total*i/pieces. For example, 10 bytes in 4 pieces end at 2, 5, 7 and 10,
        // giving sends of 2, 3, 2 and 3 bytes. With more pieces than bytes, some cuts repeat and
        // their empty sends are skipped.
        const std::size_t end = total * i / pieces;
        if (end > done && !SendAll(step.bytes.substr(done, end - done)))
          return false;
        done = end;
        // No pause follows the last piece.
        if (i < pieces && !Pause(kSplitPauseMs))
          return false;
      }
      return true;
    }
    case Kind::kExpectLine: {
      // Counts the LFs recorded so far, so a line that arrived during an earlier stall does not
      // satisfy this step; it waits for one line beyond them.
      const std::size_t wanted = CompleteLines() + 1;
      while (CompleteLines() < wanted) {
        if (core_.Stopping() || !ReadSome(-1))
          return false;
      }
      return true;
    }
    case Kind::kStall:
      Pause(step.number);
      // Stall(-1) only returns when stopping, so it always ends the script. A timed stall goes on
      // to the next step unless the server is stopping.
      return step.number >= 0 && !core_.Stopping();
    case Kind::kClose:
      CloseClient(false);
      // Close and Reset end the script, so any steps after them are never played.
      return false;
    case Kind::kReset:
      CloseClient(true);
      return false;
    case Kind::kAccept:
      CloseClient(false);
      // The new client takes over client_fd_, and the rest of the script is played against it.
      return AcceptClient();
  }
  return false;
}

bool FakeLineServer::SendAll(const std::string& bytes) {
  if (core_.SendAll(client_fd_, bytes))
    return true;
  // A send that fails while stopping is not recorded.
  if (!core_.Stopping())
    AddError("send failed: " + std::string(std::strerror(errno)));
  return false;
}

bool FakeLineServer::ReadSome(int milliseconds) {
  // Anything other than ready data counts as the client still being there. Only a receive of 0 or
  // less reports it gone.
  if (core_.WaitFor(client_fd_, POLLIN, milliseconds) !=
      TFakeServerCore::TWait::kReady)
    return true;
  std::string block;
  if (TFakeServerCore::Receive(client_fd_, block) <= 0)
    return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    received_ += block;
  }
  changed_.notify_all();
  return true;
}

bool FakeLineServer::Pause(int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!core_.Stopping()) {
    // -1 is passed on unchanged as "no time limit", which is how Stall(-1) waits until stopping.
    int left = -1;
    if (milliseconds >= 0) {
      left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until -
                                                                Clock::now())
              .count());
      if (left <= 0)
        return true;
    }
    // Silent, but still listening: what the client sends is recorded.
    if (client_fd_ >= 0 && !client_ended_) {
      // Once the client is reported gone, client_ended_ keeps the rest of the pause from reading
      // that socket again.
      if (!ReadSome(left))
        client_ended_ = true;
    } else {
      // With no client to read, this only waits out the time or until stopping.
      core_.WaitFor(-1, 0, left);
    }
  }
  return false;
}

void FakeLineServer::CloseClient(bool reset) {
  if (client_fd_ < 0)
    return;
  TFakeServerCore::Close(client_fd_, reset);
  client_fd_ = -1;
  // Cleared so that a client taken by a later Accept() step is read again.
  client_ended_ = false;
}

void FakeLineServer::AddError(const std::string& what) {
  std::lock_guard<std::mutex> lock(mutex_);
  errors_.push_back(what);
}

std::size_t FakeLineServer::CompleteLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t count = 0;
  for (char c : received_) count += (c == '\n');
  return count;
}

bool FakeLineServer::WaitScriptDone(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this] { return script_done_; });
}

bool FakeLineServer::WaitForLines(std::size_t count, int milliseconds) {
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(milliseconds);
  // Counts only LF-ended lines, as ReceivedLines does. The wait has no predicate, so each pass
  // sleeps at most one slice before checking again, and the deadline can be overrun by up to a
  // slice.
  while (ReceivedLines().size() < count) {
    if (std::chrono::steady_clock::now() >= until)
      return false;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(kPollSliceMs));
  }
  return true;
}

std::vector<std::string> FakeLineServer::ReceivedLines() const {
  std::vector<std::string> lines;
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t start = 0;
  for (std::size_t lf = received_.find('\n'); lf != std::string::npos;
       lf = received_.find('\n', start)) {
    std::size_t end = lf;
    // Only one CR before the LF is dropped. For example, "A\r\nB\nC" gives "A" and "B", and the
    // "C" without an LF is left out.
    if (end > start && received_[end - 1] == '\r')
      --end;
    lines.push_back(received_.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

std::string FakeLineServer::ReceivedBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<std::string> FakeLineServer::Errors() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}
