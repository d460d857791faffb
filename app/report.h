#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "app/console.h"

// The run-time's report of an exception that nothing caught, without its
// line end: "<class>...<module>...<8 hex digits>...\n<message>[.]".
std::string FormatReport(std::string_view class_name, std::string_view module,
                         std::uint32_t position, std::string_view message);

// Writes the report of `error` (any exception) and CR LF to `output` as one
// statement and delivers it. Never raises: a report that cannot be written
// is lost, and the run ends with code 1 all the same.
void ReportUncaught(TConsoleChannel& output, std::string_view module,
                    std::exception_ptr error) noexcept;
