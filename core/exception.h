#pragma once

#include <cstdint>
#include <exception>
#include <string>

// Base of every exception the system raises. Each class names itself exactly
// as the report of an uncaught exception prints it, and remembers a stable
// code position (module-relative) of the place that built it.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message);

  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  virtual const char* ClassName() const noexcept { return "Exception"; }
  // Offset of the raising code within the executable, for the report.
  std::uint32_t CodePosition() const noexcept { return position_; }

 private:
  std::string message_;
  std::uint32_t position_;
};

// Declares an exception class that takes its message from the raiser.
#define VELDIN_EXCEPTION(Name, Base)                                  \
  class Name : public Base {                                          \
   public:                                                            \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Name; } \
  }

// Declares an exception class whose message is fixed.
#define VELDIN_FIXED_EXCEPTION(Name, Base, Text)                      \
  class Name : public Base {                                          \
   public:                                                            \
    Name() : Base(Text) {}                                            \
    const char* ClassName() const noexcept override { return #Name; } \
  }

// The run-time's conversion error: a text that is not an integer.
VELDIN_EXCEPTION(EConvertError, Exception);
// The run-time's I/O error: a failed write to a console channel.
VELDIN_EXCEPTION(EInOutError, Exception);
// The system refused a resource (a timer).
VELDIN_EXCEPTION(EOutOfResources, Exception);
