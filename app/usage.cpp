/*
 * Builds the help text and the version text that the program prints. UsageText joins a fixed table
 * of lines, putting CR LF after each one. VersionText prefixes the version macro with the program
 * name and ends it the same way.
 */
#include "app/usage.h"

std::string UsageText() {
  // These are printed in this order, one entry per output line. Empty entries come out as blank
  // lines of just CR LF. Continuation lines are indented with spaces so they line up under the
  // description column, so a new switch needs its wrapped lines padded the same way. The array is
  // static constexpr, so it is built once and only read here.
  static constexpr const char* kLines[] = {
      "Usage: veldin [-i FILE] [-s SERVER] [-u USER] [-p PASSWORD]",
      "              [-n | -h | -m] [-d] [-r NUMBER] [-b SEPARATOR]",
      "              [-t SECONDS]",
      "              [--port N] [--tls | --starttls] [--cafile FILE]",
      "              [--ipv4 | --ipv6] [--pipelining]",
      "              [--uidl-file FILE]",
      "              [--auth MECH] [--password-file FILE]",
      "              [--password-command CMD] [--oauth-... VALUE]",
      "              [--verbose]",
      "       veldin --help | --version",
      "",
      "Fetches mail from a POP3 server and writes it to standard output.",
      "",
      "  -s SERVER     host name, IPv4 or IPv6 address of the server",
      "  -u USER       mailbox user name",
      "  -p PASSWORD   mailbox password",
      "  -n            print the number of messages",
      "  -h            print the header block of each message",
      "  -m            print the size of each message",
      "  -d            delete each message after it was printed",
      "  -r NUMBER     handle only this message (0 or less: all)",
      "  -b SEPARATOR  print this line before each message",
      "  -t SECONDS    watchdog time-out (default 60, 0: off)",
      "  -i FILE       read settings from section [VELDIN] of this INI file",
      "  --port N      TCP port (default 110, 995 with --tls)",
      "  --tls         TLS from the start of the connection",
      "  --starttls    switch to TLS with STLS before logging in",
      "  --cafile FILE trust the certificates in this PEM file instead of",
      "                the system's store",
      "  --ipv4        connect over IPv4 only",
      "  --ipv6        connect over IPv6 only",
      "  --uidl-file FILE",
      "                handle only messages not printed before; their ids",
      "                are kept in FILE (one run at a time)",
      "  --pipelining  send commands ahead of their replies when the server",
      "                offers it (for distant servers)",
      "  --auth MECH   login: user (USER/PASS, the default), plain, xoauth2,",
      "                oauthbearer or apop",
      "  --password-file FILE",
      "                the password (or access token) is the file's first line",
      "  --password-command CMD",
      "                ... the first line CMD prints (run by the system's shell)",
      "  --oauth-token-url URL",
      "                xoauth2/oauthbearer without a password: get the token",
      "                here (https), by the client-credentials grant",
      "  --oauth-client-id ID",
      "  --oauth-client-secret SECRET",
      "  --oauth-client-secret-file FILE",
      "  --oauth-client-secret-command CMD",
      "  --oauth-scope SCOPE",
      "                the token request's client, its secret and the scope",
      "  --verbose     trace commands, replies, TLS and the token request on",
      "                standard error, secrets shown as ****",
      "  --help        print this text",
      "  --version     print the version",
      "",
      "Without -n, -h or -m every message is printed, the last one first.",
      "Exit codes: 0 done, 1 connection, login, time-out or other error,",
      "2 a message could not be fetched, 3 a message could not be deleted.",
      "See veldin(1).",
  };
  // No separator is placed between entries other than the CR LF added after each, so the last line
  // also ends in CR LF.
  std::string text;
  for (const char* line : kLines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string VersionText() {
  // VELDIN_VERSION must expand to text that can be appended to a std::string, or this line does
  // not compile.
  return std::string("veldin ") + VELDIN_VERSION + "\r\n";
}
