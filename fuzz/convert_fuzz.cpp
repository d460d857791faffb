// Text-to-integer conversion against the rules written out plainly: the
// checked, failing and defaulting forms, 32 and 64 bits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/convert.h"
#include "fuzz/check.h"
#include "fuzz/reference_convert.h"

namespace {

// A text the rules accept must give its value with no exception. A rejected text must raise
// EConvertError whose message equals the reference message for that text. Any other exception ends
// the run as a finding.
template <class Int, class Strict>
void CheckStrictForm(std::string_view text,
                     const std::optional<std::int64_t>& expected,
                     Strict strict) {
  Int value = 0;
  const std::exception_ptr raised =
      RaisedOnly<EConvertError>([&] { value = strict(text); });
  if (expected) {
    FUZZ_CHECK(!raised);
    FUZZ_CHECK(value == *expected);
  } else {
    const EConvertError* error = As<EConvertError>(raised);
    FUZZ_CHECK(error != nullptr);
    FUZZ_CHECK(error->Message() == RefNotAnIntegerMessage(text));
  }
}

// One width's three forms: the checked, the defaulting and the failing one.
template <class Int>
void CheckWidth(std::string_view text, int bits,
                bool (*checked)(std::string_view, Int&),
                Int (*defaulting)(std::string_view, Int),
                Int (*failing)(std::string_view)) {
  const std::optional<std::int64_t> expected = RefConvert(text, bits);
  // 12345 is only a starting value: it is compared only when the rules give a result.
  Int value = 12345;
  FUZZ_CHECK(checked(text, value) == expected.has_value());
  FUZZ_CHECK(!expected || value == *expected);
  // For a text the rules reject, the defaulting form must hand back its default of -77 unchanged.
  FUZZ_CHECK(defaulting(text, -77) == expected.value_or(-77));
  CheckStrictForm<Int>(text, expected, failing);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The same text is checked at both widths, because a text can be accepted at 64 bits and
  // rejected at 32.
  CheckWidth<std::int32_t>(text, 32, TryStrToInt, StrToIntDef, StrToInt);
  CheckWidth<std::int64_t>(text, 64, TryStrToInt64, StrToInt64Def, StrToInt64);
  return 0;
}
