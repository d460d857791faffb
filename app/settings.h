#pragma once

#include <cstdint>
#include <string>

// What the INI files and the switches decide for one run. Host, user,
// password and the watchdog interval go to the client and the timer once
// both passes are done.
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
  std::uint32_t Interval = 60000;  // watchdog, milliseconds; 0: off
};
