#pragma once

#include <string>
#include <vector>

#include "app/ini_file.h"
#include "app/settings.h"

// `args` are the arguments without the program's name. An argument is a
// switch when its first two bytes are the switch ("-dx" counts as "-d").

// Pass 1: every "-i" whose file exists replaces all INI-backed settings.
void ReadIniFiles(const std::vector<std::string>& args, TIniSource& source,
                  TRunSettings& settings);

// Pass 2: the other switches, in order; a value is always the next argument.
// A malformed "-r" or "-t" value raises EConvertError for that argument.
void ApplySwitches(const std::vector<std::string>& args,
                   TRunSettings& settings);

// "--help" or "--version" as a whole argument that is not a switch's value;
// the first one counts.
enum class TInfoRequest { kNone, kHelp, kVersion };
TInfoRequest FindInfoRequest(const std::vector<std::string>& args);

// Applies one INI file's keys, absent ones with their defaults.
void ApplyIni(const TIniReader& ini, TRunSettings& settings);
