// Memory taken by a large message in Body, and the cost of writing it out.
//
// Usage: body_memory [megabytes [line_length]]   (defaults: 64, 76)
// Fills the message's Body line by line as a whole-message fetch does, then
// writes its text form to /dev/null. Reports the message's bytes (each line
// plus CR LF), the list's own count of bytes held, the heap growth seen by
// the allocator, and the largest heap growth while writing.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "message/message.h"

namespace {

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double Mib(std::size_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes =
      argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
  const std::size_t line_length =
      argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 76;
  const std::size_t message_bytes = megabytes * 1024 * 1024;
  const std::size_t lines = message_bytes / (line_length + 2);

  TIdMessage message;
  std::string line(line_length, 'x');
  const std::size_t before = HeapInUse();
  for (std::size_t i = 0; i < lines; ++i) {
    line[i % line_length] = static_cast<char>('a' + i % 26);
    message.Body().Add(line);
  }
  const std::size_t after = HeapInUse();
  const std::size_t held = message.Body().AllocatedBytes();
  const std::size_t wire = lines * (line_length + 2);

  std::FILE* out = std::fopen("/dev/null", "wb");
  if (out == nullptr)
    return 1;
  std::size_t written = 0;
  std::size_t peak = after;
  std::size_t pieces = 0;
  message.Body().WriteText([&](std::string_view piece) {
    written += std::fwrite(piece.data(), 1, piece.size(), out);
    if (++pieces % 65536 == 0)
      peak = std::max(peak, HeapInUse());
  });
  std::fclose(out);
  peak = std::max(peak, HeapInUse());

  std::printf("lines             %zu of %zu bytes\n", lines, line_length);
  std::printf("message bytes     %zu (%.1f MiB)\n", wire, Mib(wire));
  std::printf("AllocatedBytes    %zu (%.1f MiB)  ratio %.3f\n", held, Mib(held),
              static_cast<double>(held) / static_cast<double>(wire));
  std::printf("heap growth       %zu (%.1f MiB)  ratio %.3f\n", after - before,
              Mib(after - before),
              static_cast<double>(after - before) / static_cast<double>(wire));
  std::printf(
      "written           %zu bytes, extra heap while writing %zu bytes\n",
      written, peak - after);
  return written == wire ? 0 : 1;
}
