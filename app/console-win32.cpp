#include <windows.h>

#include "app/console_device.h"

namespace {

HANDLE Win32Handle(TConsoleHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

TConsoleHandle Handle(HANDLE handle) {
  return reinterpret_cast<TConsoleHandle>(handle);
}

}  // namespace

// A process started without standard output has no handle here; writing to
// it then fails as any other write does.
TConsoleHandle StandardOutputHandle() {
  return Handle(::GetStdHandle(STD_OUTPUT_HANDLE));
}

// The channel is opened on the console device and then pointed at standard
// error, so it delivers each statement as a console channel does wherever
// standard error leads. The device handle stays open for the whole run and
// nothing is written through it. Without a console (a service, a run whose
// channels are all redirected) the device cannot be opened; standard error
// is used all the same.
TConsoleHandle ErrorChannelHandle() {
  ::CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return Handle(::GetStdHandle(STD_ERROR_HANDLE));
}

int MissingDeviceErrorCode() { return ERROR_INVALID_HANDLE; }

// A console or pipe takes no file copy by the system: the channel's own
// writes carry everything.
std::uint64_t SendFileToDevice(TConsoleHandle, std::intptr_t, std::uint64_t) {
  return 0;
}

bool IsCharacterDevice(TConsoleHandle handle) {
  return ::GetFileType(Win32Handle(handle)) == FILE_TYPE_CHAR;
}

// Bytes go to the handle as they are: no run-time text mode turns LF into
// CR LF on the way.
int WriteToDevice(TConsoleHandle handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    const DWORD piece = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(Win32Handle(handle), bytes, piece, &written, nullptr))
      return static_cast<int>(::GetLastError());
    // A device that takes nothing would keep the loop going for ever.
    if (written == 0)
      return ERROR_WRITE_FAULT;
    bytes += written;
    size -= written;
  }
  return 0;
}
