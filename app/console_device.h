#pragma once

#include <cstddef>
#include <cstdint>

// The system side of the console channels: output devices reached through
// opaque handles (a file descriptor, a system handle).
using TConsoleHandle = std::uintptr_t;

// The process's standard output.
TConsoleHandle StandardOutputHandle();
// Where the error channel writes: standard error, reached so that the
// channel behaves as one opened on the console device.
TConsoleHandle ErrorChannelHandle();
// True when `handle` is a character device (a terminal, a console).
bool IsCharacterDevice(TConsoleHandle handle);
// Writes all of `bytes`, retrying partial writes. Returns 0, or the
// run-time's I/O error code of the failure (232: the pipe is being closed,
// 112: the disk is full).
int WriteToDevice(TConsoleHandle handle, const char* bytes, std::size_t size);
// The run-time's I/O error code of a write to a handle the process lacks.
int MissingDeviceErrorCode();
// Copies the first `size` bytes of the open file `file` (a system handle)
// to `handle` inside the system, leaving the file's own position as it
// was. Returns how many bytes went: fewer when a call failed, 0 where the
// system has no such copy. Reports no error; a write of the rest does.
std::uint64_t SendFileToDevice(TConsoleHandle handle, std::intptr_t file,
                               std::uint64_t size);
