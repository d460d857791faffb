#pragma once

#include <string>

// The text of "--help": the command line and every switch, plain ASCII,
// each line ending in CR LF like all the program prints.
std::string UsageText();

// The text of "--version": "veldin " and the version, then CR LF.
std::string VersionText();
