#include "tests/app/e2e_target.h"

#include <cstdlib>
#include <string_view>

namespace e2e {

const std::string& Program() {
  static const std::string program = [] {
    const char* chosen = std::getenv("VELDIN_PROGRAM");
    return std::string(
        chosen != nullptr && *chosen != '\0' ? chosen : VELDIN_BUILT_PROGRAM);
  }();
  return program;
}

std::string ModuleName() {
  const std::string& path = Program();
  return path.substr(path.find_last_of('/') + 1);
}

bool UnderWine() {
  std::string_view name = Program();
  return name.size() > 4 && name.substr(name.size() - 4) == ".exe";
}

int ResetError() { return UnderWine() ? 0 : 10054; }

int ClosedPipeError() { return UnderWine() ? 233 : 232; }

namespace {

// Wine's console writes "ESC [ ? 25 l" and "ESC [ ? 25 h" around an
// update, "ESC [ K" to clear the rest of the line and "ESC [ n C" to step
// over n blank cells. Any other sequence is kept, so it shows in a failure.
std::string WithoutConsoleSequences(const std::string& raw) {
  std::string shown;
  for (size_t i = 0; i < raw.size();) {
    if (raw.compare(i, 2, "\x1b[") != 0) {
      shown += raw[i++];
      continue;
    }
    size_t end = raw.find_first_not_of("0123456789?", i + 2);
    if (end == std::string::npos) {
      shown += raw.substr(i);
      break;
    }
    std::string argument = raw.substr(i + 2, end - i - 2);
    char final_byte = raw[end];
    if (final_byte == 'C') {
      shown.append(argument.empty() ? 1 : std::stoul(argument), ' ');
    } else if (!(final_byte == 'K' && argument.empty()) &&
               !(argument == "?25" &&
                 (final_byte == 'l' || final_byte == 'h'))) {
      shown += raw.substr(i, end + 1 - i);
    }
    i = end + 1;
  }
  return shown;
}

}  // namespace

std::string ShownOnTerminal(const std::string& raw) {
  return UnderWine() ? WithoutConsoleSequences(raw) : raw;
}

}  // namespace e2e
