#include "core/exception.h"

#include <utility>

#include "core/code_position.h"

// Not inline: the return address must be the code that raised.
__attribute__((noinline)) Exception::Exception(std::string message)
    : message_(std::move(message)),
      position_(ModuleOffset(__builtin_return_address(0))) {}
