#pragma once

#include <string>

// The program under test, and what the end-to-end tests expect of it where
// the system that runs it makes a difference. The Linux build runs as it
// is; the Windows build (a program whose name ends in ".exe", a launcher
// that runs the real one under Wine) runs under Wine. Where Wine differs
// from Windows the difference is adjusted here and nowhere else; the Linux
// build gives what Windows gives.
namespace e2e {

// $VELDIN_PROGRAM when set, else the program built with the tests.
const std::string& Program();

// The module the report names: the program's file name without directory.
std::string ModuleName();

// True when the program is the Windows build, run under Wine.
bool UnderWine();

// Wine, difference 1: after the server resets the connection, recv returns
// 0 instead of failing with 10054, so the read sees an orderly close.
// Returns the socket error number a read fails with after a reset; 0 when
// the read sees an orderly close instead.
int ResetError();

// Wine, difference 2: a write to a pipe whose reader is gone fails with
// 233, not with 232 as on Windows.
int ClosedPipeError();

// Wine, difference 3: there is no "CONOUT$" without a console (every run
// here except those on a terminal), so the error channel falls back to the
// standard error handle from the start. No expected value changes: the
// channel delivers each write statement at once either way.

// Wine, difference 4: on a terminal the output goes through Wine's console,
// which hides the cursor around each update and draws trailing blanks as
// cursor moves and line erasures. Returns the text a terminal shows for the
// bytes `raw` the program under test sent to it.
std::string ShownOnTerminal(const std::string& raw);

}  // namespace e2e
