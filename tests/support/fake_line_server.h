#pragma once

// A scripted TCP line server for tests, running on its own thread.
//
// It listens on a loopback address (default 127.0.0.1, ephemeral port) and
// plays a script of steps against the first client that connects. Steps are
// added before Start():
//
//   FakeLineServer server;
//   server.SendLine("+OK ready")          // "+OK ready\r\n"
//       .ExpectLine()                     // wait for one client line
//       .SendLine("+OK 2 320")
//       .SendSplit("+OK long\r\n", 4)      // same bytes in 4 separate sends
//       .Stall(300)                       // say nothing for 300 ms
//       .Close();                         // orderly close (FIN)
//   server.Start();
//   client.Port = server.port();
//   ...
//   EXPECT_EQ(server.ReceivedLines(), (std::vector<std::string>{"STAT"}));
//
// Other steps: Send(bytes) sends raw bytes in one call; Reset() aborts the
// connection (SO_LINGER 0, the client sees a reset); Stall(-1) stays silent
// until the server is stopped; Accept() drops the current client (orderly
// close) and waits for the next one, so a script can serve a reconnect.
//
// A stall sends nothing but goes on recording what the client sends.
// When the script runs out without a Close/Reset, the server keeps reading
// and recording the client's lines until the client closes or the server is
// stopped. Every byte the client sends is recorded: ReceivedBytes() has them
// raw, ReceivedLines() split at LF with one CR before it dropped (a last line
// without LF is left out). Stop() (also run by the destructor) ends the
// thread promptly from any step, closing the connection.
//
// Failures of the server itself (bind, accept...) are kept in Errors();
// nothing is written to the console. The sockets and the thread are the
// shared fake-server core's (fake_server_core.h).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/fake_server_core.h"

class FakeLineServer {
 public:
  explicit FakeLineServer(std::string address = "127.0.0.1",
                          std::uint16_t port = 0);
  ~FakeLineServer();
  FakeLineServer(const FakeLineServer&) = delete;
  FakeLineServer& operator=(const FakeLineServer&) = delete;

  // Script steps, played in order.
  FakeLineServer& Send(std::string bytes);
  FakeLineServer& SendLine(const std::string& line);  // appends CR LF
  // Sends `bytes` in `pieces` nearly equal sends with a short pause between
  // them, so the client normally sees several receives.
  FakeLineServer& SendSplit(std::string bytes, int pieces);
  FakeLineServer& ExpectLine();  // waits until one more client line arrived
  FakeLineServer& Stall(int milliseconds);  // -1: until Stop()
  FakeLineServer& Close();
  FakeLineServer& Reset();
  FakeLineServer& Accept();

  // Binds and listens, then starts the thread. After it, port() is valid.
  // Returns false (and records an error) when the bind or listen failed.
  bool Start();
  void Stop();
  std::uint16_t port() const { return port_; }

  // Waits up to `milliseconds` until the script has been played to its end
  // (the trailing read of client lines is not part of it).
  bool WaitScriptDone(int milliseconds);
  // Waits up to `milliseconds` until at least `count` client lines arrived.
  bool WaitForLines(std::size_t count, int milliseconds);

  std::vector<std::string> ReceivedLines() const;
  std::string ReceivedBytes() const;
  std::vector<std::string> Errors() const;
  int Connections() const { return connections_.load(); }

 private:
  enum class Kind {
    kSend,
    kSendSplit,
    kExpectLine,
    kStall,
    kClose,
    kReset,
    kAccept
  };
  struct Step {
    Kind kind;
    std::string bytes;
    int number = 0;
  };

  void Run();
  bool AcceptClient();
  bool PlayStep(const Step& step);
  bool SendAll(const std::string& bytes);
  // Waits up to `milliseconds` (-1: until stopped) and records what the
  // client sent; false once the client is gone.
  bool ReadSome(int milliseconds);
  bool Pause(int milliseconds);  // -1: until stopped; false when stopping
  void CloseClient(bool reset);
  void AddError(const std::string& what);
  std::size_t CompleteLines() const;

  std::string address_;
  std::uint16_t requested_port_;
  std::uint16_t port_ = 0;
  std::vector<Step> steps_;
  TFakeServerCore core_;
  int client_fd_ = -1;
  bool client_ended_ = false;  // the client closed its side
  std::atomic<int> connections_{0};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string received_;
  std::vector<std::string> errors_;
  bool script_done_ = false;
};
