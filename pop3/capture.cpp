// Multi-line capture of the connection.
#include "net/exceptions.h"
#include "net/tcp_connection.h"

namespace {

// The destination's kind, told once per capture rather than once per line.
struct TLineSink {
  explicit TLineSink(TObject* destination)
      : list(dynamic_cast<TStrings*>(destination)),
        own_list(dynamic_cast<TStringList*>(list)),
        stream(list == nullptr ? dynamic_cast<TStream*>(destination) : nullptr),
        unsupported(destination != nullptr && list == nullptr &&
                    stream == nullptr) {}

  void Deliver(std::string_view line) const {
    if (list != nullptr) {
      list->Add(line);
    } else if (stream != nullptr) {
      stream->Write(line.data(), line.size());
      stream->Write("\r\n", 2);
    } else if (unsupported) {
      throw EIdObjectTypeNotSupported();
    }
  }

  TStrings* list;
  TStringList* own_list;  // a list that can take a long line's bytes over
  TStream* stream;
  bool unsupported;
};

// A line this long is handed over in the input buffer's storage when it is
// followed there by CR LF, as a string list stores it.
bool TakesOver(const TLineSink& sink, std::string_view line) {
  return sink.own_list != nullptr &&
         line.size() >= TStringList::kOwnChunkLine &&
         line.data()[line.size()] == '\r';
}

}  // namespace

bool TIdTCPConnection::CaptureLines(TObject* destination,
                                    const std::string& delimiter,
                                    bool reduceDots,
                                    const std::string* answerEnd) {
  TWorkSpan span(Work(), TWorkMode::wmRead, 0);
  const TLineSink sink(destination);
  for (;;) {
    // Lines are delivered straight from the input buffer and only then
    // discarded, so a message's bytes are not copied once more per line.
    // After a wait, every complete line already buffered is taken in one
    // pass; the pass's bytes leave the buffer together.
    std::string_view line;
    std::size_t taken = PeekLine(line);
    std::size_t passed = 0;
    do {
      // The end tests see the line as sent, before any dot is removed.
      const bool ends_answer = answerEnd != nullptr && line == *answerEnd;
      if (ends_answer || line == delimiter) {
        CountLineTaken(taken);
        DropCountedLines(passed + taken);
        return ends_answer;
      }
      if (reduceDots && line.size() >= 2 && line[0] == '.' && line[1] == '.')
        line.remove_prefix(1);
      if (TakesOver(sink, line)) {
        DropCountedLines(passed);
        const std::size_t skipped =
            static_cast<std::size_t>(line.data() - input_.Data());
        std::size_t offset = 0;
        TByteBlock block = TakeFromInputStorage(taken, offset);
        sink.own_list->AddOwnedLine(std::move(block), offset + skipped,
                                    line.size());
        break;
      }
      try {
        sink.Deliver(line);
      } catch (...) {
        // The line is consumed even when it fails.
        CountLineTaken(taken);
        DropCountedLines(passed + taken);
        throw;
      }
      CountLineTaken(taken);
      passed += taken;
      taken = NextBufferedLine(passed, line);
    } while (taken > 0);
    DropCountedLines(passed);
  }
}
