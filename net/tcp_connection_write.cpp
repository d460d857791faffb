// Writing: every byte of a text goes out, or the failure is raised.
#include "net/antifreeze.h"
#include "net/exceptions.h"
#include "net/socket_errors.h"
#include "net/tcp_connection.h"

// Returns at once for a null pointer or a length of zero or less. PeerSend may take fewer bytes
// than asked, so the loop asks again for the rest: with length 10 and a first send of 6, the next
// call asks for 4.
void TIdTCPConnection::WriteBytes(const char* bytes, std::ptrdiff_t length) {
  if (length <= 0 || bytes == nullptr)
    return;
  CheckClosed(true, true);
  std::ptrdiff_t sent = 0;
  while (sent < length) {
    std::int32_t error = 0;
    const long n =
        PeerSend(bytes + sent, static_cast<std::size_t>(length - sent), error);
    TIdAntiFreeze::PumpPendingEvents(false);
    // A send that moves no bytes marks the connection closed before CheckClosed is consulted.
    closed_ = n == 0;
    CheckClosed(true, false);
    if (n < 0) {
      // The TLS path reports kWsaShutdown when the socket took no bytes; the socket is released
      // before the error is raised.
      if (error == kWsaShutdown)
        ReleaseSocket();
      throw EIdSocketError(error);
    }
    sent += n;
  }
}

void TIdTCPConnection::WriteText(std::string_view text) {
  if (text.empty())
    return;
  WriteBytes(text.data(), static_cast<std::ptrdiff_t>(text.size()));
}

void TIdTCPConnection::WriteLine(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text);
  // Because the ending is always appended, an empty text still sends the two line-end bytes.
  line.append("\r\n");
  WriteText(line);
}
