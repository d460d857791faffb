// Multi-line capture of the connection.
#include <algorithm>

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

  // `crlf`: CR LF follows the line in the input buffer.
  void Deliver(std::string_view line, bool crlf) {
    if (list != nullptr) {
      list->Add(line);
    } else if (stream != nullptr) {
      DeliverToStream(line, crlf);
    } else if (unsupported) {
      throw EIdObjectTypeNotSupported();
    }
  }

  // A line that CR LF follows in the input buffer is, with it, exactly what
  // the stream gets: such lines next to each other go out in one write.
  void DeliverToStream(std::string_view line, bool crlf) {
    const char* end = line.data() + line.size();
    if (!crlf) {
      Flush();
      stream->Write(line.data(), line.size());
      stream->Write("\r\n", 2);
      return;
    }
    if (line.data() != run_end)
      Flush();
    if (run_begin == nullptr)
      run_begin = line.data();
    run_end = end + 2;
  }

  // Writes the lines gathered so far; due before their bytes leave the
  // input buffer.
  void Flush() {
    if (run_begin != nullptr)
      stream->Write(run_begin, static_cast<std::size_t>(run_end - run_begin));
    run_begin = nullptr;
    run_end = nullptr;
  }

  TStrings* list;
  TStringList* own_list;  // a list that can take a long line's bytes over
  TStream* stream;
  bool unsupported;
  const char* run_begin = nullptr;
  const char* run_end = nullptr;
};

// A line this long is handed over in the input buffer's storage when it is
// followed there by CR LF, as a string list stores it.
bool TakesOver(const TLineSink& sink, std::string_view line) {
  return sink.own_list != nullptr &&
         line.size() >= TStringList::kOwnChunkLine &&
         line.data()[line.size()] == '\r';
}

bool StartsWithTwoDots(std::string_view line) {
  return line.size() >= 2 && line[0] == '.' && line[1] == '.';
}

}  // namespace

bool TIdTCPConnection::CaptureLines(TObject* destination,
                                    const std::string& delimiter,
                                    bool reduceDots,
                                    const std::string* answerEnd) {
  TWorkSpan span(Work(), TWorkMode::wmRead, 0);
  TLineSink sink(destination);
  // A stream takes a long line in parts; a list stores each line whole.
  const std::size_t part =
      sink.stream == nullptr ? 0 : std::max(kLinePart, delimiter.size() + 2);
  bool continued = false;  // the line under way started in an earlier part
  for (;;) {
    // Lines are delivered straight from the input buffer and only then
    // discarded, so a message's bytes are not copied once more per line.
    // After a wait, every complete line already buffered is taken in one
    // pass; the pass's bytes leave the buffer together.
    std::string_view line;
    bool whole = true;
    std::size_t taken = PeekLinePart(line, part, whole);
    if (!whole || continued) {
      // A part of a long line: never the delimiter, and only the line's
      // own start can lose a dot.
      if (!continued && reduceDots && StartsWithTwoDots(line))
        line.remove_prefix(1);
      sink.stream->Write(line.data(), line.size());
      if (whole)
        sink.stream->Write("\r\n", 2);
      continued = !whole;
      CountLineTaken(taken);
      DropCountedLines(taken);
      continue;
    }
    std::size_t passed = 0;
    // Gathered lines go out before their bytes leave the input buffer,
    // which they do also when the writing fails.
    const auto finish = [&](std::size_t count) {
      try {
        sink.Flush();
      } catch (...) {
        DropCountedLines(count);
        throw;
      }
      DropCountedLines(count);
    };
    do {
      // The end tests see the line as sent, before any dot is removed.
      const bool ends_answer = answerEnd != nullptr && line == *answerEnd;
      if (ends_answer || line == delimiter) {
        CountLineTaken(taken);
        finish(passed + taken);
        return ends_answer;
      }
      const bool crlf = taken > 0 && line.data() + line.size() + 2 ==
                                         input_.Data() + passed + taken;
      if (reduceDots && StartsWithTwoDots(line))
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
        sink.Deliver(line, crlf);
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
    finish(passed);
  }
}
