#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/exception.h"
#include "core/strings.h"

// Ends the run with a finding the fuzzer reports: a broken property.
[[noreturn]] void Finding(std::string_view what, std::string_view detail = {});

// A property that must hold for every input.
#define FUZZ_CHECK(condition)                                         \
  ((condition) ? static_cast<void>(0)                                 \
               : Finding("property broken at " __FILE__ ":" FUZZ_LINE \
                         ": " #condition))
#define FUZZ_LINE FUZZ_STRINGIFY(__LINE__)
#define FUZZ_STRINGIFY(x) FUZZ_STRINGIFY2(x)
#define FUZZ_STRINGIFY2(x) #x

// Runs `body` and returns the exception it raised (null when none) when
// that is one of `Allowed`; any other exception is a finding.
template <class... Allowed, class Body>
std::exception_ptr RaisedOnly(Body&& body) {
  try {
    body();
    return nullptr;
  } catch (const Exception& e) {
    if ((... || (dynamic_cast<const Allowed*>(&e) != nullptr))) {
      return std::current_exception();
    }
    Finding(std::string("undocumented exception ") + e.ClassName(),
            e.Message());
  } catch (const std::exception& e) {
    Finding("foreign exception", e.what());
  } catch (...) {
    Finding("exception of no known class");
  }
}

// The exception in `raised` as an `E`, or null when it is none or another.
template <class E>
const E* As(const std::exception_ptr& raised) {
  if (!raised) {
    return nullptr;
  }
  try {
    std::rethrow_exception(raised);
  } catch (const E& e) {
    return &e;
  } catch (...) {
    return nullptr;
  }
}

// True when `list` holds exactly `lines`, in order.
bool SameLines(const TStrings& list, const std::vector<std::string>& lines);
