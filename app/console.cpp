/*
 * Sends text and CR LF, then ends the statement.
 */
#include "app/console.h"

void WriteLine(TConsoleChannel& channel, std::string_view text) {
  channel.Write(text);
  channel.Write(std::string_view("\r\n", 2));
  channel.EndStatement();
}
