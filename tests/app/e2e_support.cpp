/*
 * Runs the program under test against a fake POP3 server and checks what it produced. RunAgainst
 * builds the argument list in a fixed order: the server switches, then the user/secret login, then
 * the case's own arguments. It hands that list to RunVeldin, which runs kProgram. RunScriptCase
 * scripts a server over the standard box and compares the exit code, both outputs and the received
 * commands. ExpectReport rebuilds an uncaught-exception report through FillReport and compares the
 * output with it.
 */
#include "tests/app/e2e_support.h"

#include <cctype>

namespace e2e {

TRunResult RunAgainst(const TFakePop3Server& server,
                      std::vector<std::string> args, TStdoutTarget target) {
  std::vector<std::string> all = ServerSwitches(server);
  // Each run logs in as user/secret, which matches the USER and PASS lines that Login() expects.
  for (const char* login : {"-u", "user", "-p", "secret"}) all.push_back(login);
  all.insert(all.end(), args.begin(), args.end());
  return RunVeldin(std::move(all), target);
}

TRunResult RunVeldin(std::vector<std::string> args, TStdoutTarget target) {
  TRunOptions options;
  options.args = std::move(args);
  options.stdout_target = target;
  return RunProgram(kProgram, options);
}

TRunResult RunScriptCase(const TScriptCase& c) {
  TFakePop3Server server(Mailbox(kBox));
  if (c.greeting)
    server.SetGreeting(*c.greeting);
  for (const auto& [command, reaction] : c.reactions) {
    server.On(command, reaction);
  }
  server.Start();
  TRunResult r = RunAgainst(server, c.args);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(server.Received(), c.received);
  return r;
}

void ExpectExited(const TRunResult& r) {
  EXPECT_EQ(r.signal, 0) << "the program died by signal " << r.signal;
  EXPECT_FALSE(r.killed) << "the program hung and was killed";
}

namespace {

// Fills the report format's places in order; "%p" stands for the address.
std::string FillReport(const std::string& class_name,
                       const std::string& address, const std::string& message) {
  std::string format = texts::kReportFormat;
  // A full stop is added only when the message is not empty and does not already end in one:
  // "boom" gets ".", while "done." and "" get nothing.
  std::string full_stop = !message.empty() && message.back() != '.' ? "." : "";
  std::vector<std::string> values = {class_name, ModuleName(), address, message,
                                     full_stop};
  std::string out;
  size_t value = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() &&
        (format[i + 1] == 's' || format[i + 1] == 'p')) {
      // Values go out in list order, one for each "%s" or "%p"; a format with more than five
      // places makes at() throw std::out_of_range.
      out += values.at(value++);
      ++i;
    } else {
      out += format[i];
    }
  }
  return out + kCrLf;
}

}  // namespace

void ExpectReport(const std::string& out, const std::string& before,
                  const std::string& class_name, const std::string& message) {
  // Everything up to the address is fixed, so it tells where the address is.
  std::string head = FillReport(class_name, "\x01", message);
  head = head.substr(0, head.find('\x01'));
  ASSERT_EQ(out.substr(0, before.size() + head.size()), before + head)
      << "standard output: " << out;
  // Exactly eight characters are taken after the head; a shorter output yields a shorter string,
  // which the size check then reports.
  std::string address = out.substr(before.size() + head.size(), 8);
  EXPECT_EQ(address.size(), 8u);
  for (char c : address) {
    EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)))
        << "address '" << address << "' is not eight hexadecimal digits";
  }
  // The whole-output comparison also catches anything printed after the single report.
  EXPECT_EQ(out, before + FillReport(class_name, address, message));
}

}  // namespace e2e
