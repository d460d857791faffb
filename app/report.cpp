#include "app/report.h"

#include <cstdio>
#include <initializer_list>

#include "core/exception.h"
#include "core/texts.h"

namespace {

// Fills the "%s"/"%p" places of the report format in order with plain
// string operations.
std::string FillPlaces(std::string_view format,
                       std::initializer_list<std::string_view> values) {
  std::string out;
  auto value = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() &&
        (format[i + 1] == 's' || format[i + 1] == 'p') &&
        value != values.end()) {
      out.append(*value++);
      ++i;
    } else {
      out.push_back(format[i]);
    }
  }
  return out;
}

struct TReportParts {
  std::string class_name;
  std::uint32_t position = 0;
  std::string message;
};

// Exceptions of the system carry their own class name and position; others
// (from the standard library) are reported under the base class name.
TReportParts PartsOf(std::exception_ptr error) {
  if (!error) {
    return {"Exception", 0, ""};
  }
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return {e.ClassName(), e.CodePosition(), e.Message()};
  } catch (const std::exception& e) {
    return {"Exception", 0, e.what()};
  } catch (...) {
    return {"Exception", 0, ""};
  }
}

}  // namespace

std::string FormatReport(std::string_view class_name, std::string_view module,
                         std::uint32_t position, std::string_view message) {
  char address[9];
  std::snprintf(address, sizeof address, "%08X", position);
  const bool needs_stop = !message.empty() && message.back() != '.';
  return FillPlaces(texts::kReportFormat,
                    {class_name, module, address, message,
                     needs_stop ? std::string_view(".") : std::string_view()});
}

void ReportUncaught(TConsoleChannel& output, std::string_view module,
                    std::exception_ptr error) noexcept {
  try {
    const TReportParts parts = PartsOf(error);
    output.Write(
        FormatReport(parts.class_name, module, parts.position, parts.message));
    output.Write(std::string_view("\r\n", 2));
    output.EndStatement();
    output.Flush();
  } catch (...) {
    // The channel itself is what failed; see the comment above.
  }
}
