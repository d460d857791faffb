// Multi-line capture of the connection.
#include "net/exceptions.h"
#include "net/tcp_connection.h"

namespace {
void Deliver(TObject* destination, const std::string& line) {
  if (auto* list = dynamic_cast<TStrings*>(destination)) {
    list->Add(line);
  } else if (auto* stream = dynamic_cast<TStream*>(destination)) {
    stream->Write(line.data(), line.size());
    stream->Write("\r\n", 2);
  } else if (destination != nullptr) {
    throw EIdObjectTypeNotSupported();
  }
}
}  // namespace

void TIdTCPConnection::CaptureLines(TObject* destination,
                                    const std::string& delimiter,
                                    bool reduceDots) {
  TWorkSpan span(Work(), TWorkMode::wmRead, 0);
  for (;;) {
    std::string line = ReadLine("", NoTimeLimit);
    // The delimiter test sees the line as sent, before any dot is removed.
    if (line == delimiter)
      return;
    if (reduceDots && line.size() >= 2 && line[0] == '.' && line[1] == '.') {
      line.erase(0, 1);
    }
    Deliver(destination, line);
  }
}
