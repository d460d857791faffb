/*
 * Runs a command through the system's command interpreter and collects its standard output through
 * an anonymous pipe. The pipe's write end is inheritable and goes to the child as standard output,
 * while the read end stays with this process only. The child inherits this process's standard
 * input and standard error. Once the child has the write end, this process closes its own copy,
 * reads until the pipe ends, then waits for the child and requires exit code 0. THandle closes
 * each handle on every return path.
 */
#include <windows.h>

#include "app/command_output.h"

namespace {

// A handle closed in any case.
struct THandle {
  HANDLE value = nullptr;
  ~THandle() { Close(); }
  void Close() {
    if (value != nullptr)
      ::CloseHandle(value);
    value = nullptr;
  }
};

// The command interpreter the system names, as the C run-time's system()
// takes it.
std::string CommandInterpreter() {
  char path[MAX_PATH];
  // The call returns the length without the terminator when the value fits, the size it would need
  // when it does not, and 0 when the variable is unset, so only 0 < size < MAX_PATH is a usable
  // path.
  const DWORD size = ::GetEnvironmentVariableA("ComSpec", path, sizeof path);
  return size > 0 && size < sizeof path ? std::string(path, size)
                                        : std::string("cmd.exe");
}

bool Start(const std::string& command, HANDLE output, THandle& process) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  // The interpreter path is quoted so that a path with spaces stays one program name; the command
  // follows /c as it is.
  std::string line = "\"" + CommandInterpreter() + "\" /c " + command;
  PROCESS_INFORMATION started{};
  // Handle inheritance must be on, or the child would not receive the pipe's write end as its
  // standard output.
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &started)) {
    return false;
  }
  ::CloseHandle(started.hThread);
  process.value = started.hProcess;
  return true;
}

void ReadAll(HANDLE from, std::string& output) {
  char block[4096];
  DWORD got = 0;
  while (::ReadFile(from, block, sizeof block, &got, nullptr) && got > 0) {
    output.append(block, got);
  }
}

}  // namespace

bool RunForOutput(const std::string& command, std::string& output) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  THandle read_end;
  THandle write_end;
  if (!::CreatePipe(&read_end.value, &write_end.value, &inherited, 0) ||
      !::SetHandleInformation(read_end.value, HANDLE_FLAG_INHERIT, 0)) {
    return false;
  }
  THandle process;
  if (!Start(command, write_end.value, process))
    return false;
  // Only the command holds the writing end now, so its exit ends the read.
  write_end.Close();
  // ReadFile fails or reads 0 bytes once every write end is closed, which ends the loop.
  ReadAll(read_end.value, output);
  DWORD code = 1;
  return ::WaitForSingleObject(process.value, INFINITE) == WAIT_OBJECT_0 &&
         ::GetExitCodeProcess(process.value, &code) && code == 0;
}
