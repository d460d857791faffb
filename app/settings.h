#pragma once

#include <cstdint>
#include <string>

// What the INI files and the switches decide for one run. Host, user,
// password and the watchdog interval go to the client and the timer once
// both passes are done.
// The watchdog's interval when nothing sets it, in milliseconds.
constexpr std::uint32_t kDefaultTimeout = 60000;

struct TRunSettings {
  bool GetNumOnly = false;
  bool GetHeaderOnly = false;
  bool GetMailSize = false;
  bool DelServerFile = false;
  std::int32_t NumOfRcv = 0;
  std::string Boundary;
  std::string IniFileName;
  std::string Host;
  std::string UserId;
  std::string Password;
  std::uint32_t Interval = kDefaultTimeout;  // watchdog, milliseconds; 0: off
};
