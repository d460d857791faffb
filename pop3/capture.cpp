// Multi-line capture of the connection.
#include "net/exceptions.h"
#include "net/tcp_connection.h"

namespace {
void Deliver(TObject* destination, std::string_view line) {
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
    // The line is delivered straight from the input buffer and only then
    // discarded, so a message's bytes are not copied once more per line.
    std::string_view line;
    const std::size_t taken = PeekLine(line);
    // The delimiter test sees the line as sent, before any dot is removed.
    if (line == delimiter) {
      DiscardFromInput(taken);
      return;
    }
    if (reduceDots && line.size() >= 2 && line[0] == '.' && line[1] == '.') {
      line.remove_prefix(1);
    }
    try {
      Deliver(destination, line);
    } catch (...) {
      DiscardFromInput(taken);  // the line is consumed even when it fails
      throw;
    }
    DiscardFromInput(taken);
  }
}
