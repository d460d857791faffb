/*
 * Tests TIniFile on text held in memory: strings, integers and Booleans are read by section and
 * key, and the caller's default comes back when a key is absent or its value cannot be used. Each
 * case builds a TIniFile from its text and reads one value. The string cases cover blanks, quotes,
 * comments, section and key names in either case, the first of two duplicates winning, bare
 * carriage returns, a UTF-8 byte-order mark and the 2047-byte cut. The integer cases accept
 * decimal, "0x" and "$" hexadecimal, and refuse words, trailing letters and values past the signed
 * 32-bit range. Booleans are integers read as nonzero.
 */
#include "app/ini_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One lookup: the text handed to the parser, the section and key asked for, and the value
// expected, where "<default>" means the lookup must fall back.
struct StringCase {
  const char* name;
  std::string text;
  const char* section;
  const char* key;
  std::string expected;
};

class IniStringTest : public ::testing::TestWithParam<StringCase> {};

// "<default>" appears in no case's text, so a result equal to it can only mean the key was not
// found.
TEST_P(IniStringTest, ReadsValue) {
  const StringCase& c = GetParam();
  const TIniFile ini(c.text);
  EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected);
}

// A few cases trace the rules. A lone carriage return ends a line, so "al\rice" reads as "al".
// Only one outer pair of matching quotes is removed, so ""x"" gives "x" with its inner quotes
// kept, and "x' keeps both marks. The 2047-byte cut comes after the quotes are removed, so 2048
// quoted y's give 2047 y's. A partial byte-order mark stays in front of the bracket, so no section
// opens and the key falls back.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniStringTest,
    ::testing::Values(
        StringCase{"plain", "[VELDIN]\nSERVER=pop.example\n", "VELDIN",
                   "SERVER", "pop.example"},
        StringCase{"crlf_lines", "[VELDIN]\r\nUSER=alice\r\n", "VELDIN", "USER",
                   "alice"},
        StringCase{"no_final_line_end", "[VELDIN]\nUSER=alice", "VELDIN",
                   "USER", "alice"},
        StringCase{"section_case", "[veldin]\nUSER=a\n", "VELDIN", "USER", "a"},
        StringCase{"key_case", "[VELDIN]\nuser=a\n", "VELDIN", "USER", "a"},
        StringCase{"blanks_around", "  [ VELDIN ]  \n  USER  =  a b  \n",
                   "VELDIN", "USER", "a b"},
        StringCase{"tab_blanks", "[VELDIN]\n\tUSER\t=\ta\t\n", "VELDIN", "USER",
                   "a"},
        StringCase{"double_quotes", "[VELDIN]\nBoundary=\" -- \"\n", "VELDIN",
                   "Boundary", " -- "},
        StringCase{"single_quotes", "[VELDIN]\nBoundary=' x '\n", "VELDIN",
                   "Boundary", " x "},
        StringCase{"mismatched_quotes", "[VELDIN]\nBoundary=\"x'\n", "VELDIN",
                   "Boundary", "\"x'"},
        StringCase{"one_pair_only", "[VELDIN]\nBoundary=\"\"x\"\"\n", "VELDIN",
                   "Boundary", "\"x\""},
        StringCase{"lone_quote", "[VELDIN]\nBoundary=\"\n", "VELDIN",
                   "Boundary", "\""},
        StringCase{"empty_value", "[VELDIN]\nUSER=\n", "VELDIN", "USER", ""},
        StringCase{"equals_in_value", "[VELDIN]\nPASSWORD=a=b\n", "VELDIN",
                   "PASSWORD", "a=b"},
        StringCase{"comment_line", "[VELDIN]\n;USER=hidden\n", "VELDIN", "USER",
                   "<default>"},
        StringCase{"indented_comment", "[VELDIN]\n  ;USER=hidden\n", "VELDIN",
                   "USER", "<default>"},
        StringCase{"semicolon_in_value", "[VELDIN]\nPASSWORD=a;b\n", "VELDIN",
                   "PASSWORD", "a;b"},
        StringCase{"other_section", "[OTHER]\nUSER=a\n[VELDIN]\nSERVER=s\n",
                   "VELDIN", "USER", "<default>"},
        StringCase{"key_before_any_section", "USER=a\n[VELDIN]\n", "VELDIN",
                   "USER", "<default>"},
        StringCase{"missing_section", "[OTHER]\nUSER=a\n", "VELDIN", "USER",
                   "<default>"},
        StringCase{"first_key_wins", "[VELDIN]\nUSER=a\nUSER=b\n", "VELDIN",
                   "USER", "a"},
        StringCase{"first_section_wins",
                   "[VELDIN]\nSERVER=s\n[VELDIN]\nUSER=late\n", "VELDIN",
                   "USER", "<default>"},
        StringCase{"line_without_equals", "[VELDIN]\nUSER\nUSER=a\n", "VELDIN",
                   "USER", "a"},
        StringCase{"cp932_bytes_kept", "[VELDIN]\nBoundary=\x83\x5c\x83\x7c\n",
                   "VELDIN", "Boundary", "\x83\x5c\x83\x7c"},
        StringCase{"cut_to_2047",
                   "[VELDIN]\nBoundary=" + std::string(3000, 'x'), "VELDIN",
                   "Boundary", std::string(2047, 'x')},
        StringCase{"quoted_then_cut",
                   "[VELDIN]\nBoundary=\"" + std::string(2048, 'y') + "\"",
                   "VELDIN", "Boundary", std::string(2047, 'y')},
        // Line ends and the start of the file as the system's reader sees
        // them.
        StringCase{"cr_only_lines", "[VELDIN]\rSERVER=s\rUSER=alice\r",
                   "VELDIN", "USER", "alice"},
        StringCase{"cr_ends_a_value", "[VELDIN]\r\nUSER=al\rice\r\n", "VELDIN",
                   "USER", "al"},
        StringCase{"cr_starts_a_key", "[VELDIN]\r\nSERVER=s\rUSER=u\r\n",
                   "VELDIN", "USER", "u"},
        StringCase{"lf_then_cr", "[VELDIN]\n\rUSER=a\n\r", "VELDIN", "USER",
                   "a"},
        StringCase{"unclosed_bracket_keeps_the_section",
                   "[VELDIN]\n[OTHER\nUSER=a\n", "VELDIN", "USER", "a"},
        StringCase{"unclosed_bracket_opens_no_section", "[VELDIN\nUSER=a\n",
                   "VELDIN", "USER", "<default>"},
        StringCase{"utf8_bom_skipped", "\xEF\xBB\xBF[VELDIN]\nUSER=a\n",
                   "VELDIN", "USER", "a"},
        StringCase{"partial_bom_not_skipped", "\xEF\xBB[VELDIN]\nUSER=a\n",
                   "VELDIN", "USER", "<default>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A null value builds text that holds the section but no Timeout line.
struct IntegerCase {
  const char* name;
  const char* value;  // nullptr: key absent
  std::int32_t expected;
};

class IniIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IniIntegerTest, ReadsIntegerOrDefault) {
  const IntegerCase& c = GetParam();
  // When a value is given, it ends the text with no line end after it.
  const std::string text = c.value == nullptr
                               ? "[VELDIN]\n"
                               : std::string("[VELDIN]\nTimeout=") + c.value;
  // 60000 is the fallback. Every case that expects it was refused or absent, such as "0x" with no
  // digits or "2147483648", one above the largest 32-bit signed value.
  EXPECT_EQ(TIniFile(text).ReadInteger("VELDIN", "Timeout", 60000), c.expected);
}

// Hexadecimal traced: "0x1F" is 1*16+15 = 31; "0X10" and "$10" are both 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniIntegerTest,
    ::testing::Values(IntegerCase{"absent", nullptr, 60000},
                      IntegerCase{"decimal", "30000", 30000},
                      IntegerCase{"negative", "-5", -5},
                      IntegerCase{"quoted", "\"42\"", 42},
                      IntegerCase{"hex_lower_prefix", "0x1F", 31},
                      IntegerCase{"hex_upper_prefix", "0X10", 16},
                      IntegerCase{"hex_prefix_alone", "0x", 60000},
                      IntegerCase{"dollar_hex", "$10", 16},
                      IntegerCase{"empty", "", 60000},
                      IntegerCase{"word", "yes", 60000},
                      IntegerCase{"trailing_letter", "7a", 60000},
                      IntegerCase{"too_large", "2147483648", 60000},
                      IntegerCase{"zero", "0", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The fallback is the default handed to ReadBool; expected is what it must return.
struct BoolCase {
  const char* value;
  bool fallback;
  bool expected;
};

// A value that is not an integer gives the fallback, not false. So "yes" reads false with fallback
// false but true with fallback true. "2", "-1" and "0x10" read true because they are nonzero
// integers.
TEST(IniFileTest, ReadsBooleanAsNonZeroInteger) {
  const BoolCase cases[] = {
      {"1", false, true},  {"-1", false, true},   {"0x10", false, true},
      {"0", true, false},  {"yes", false, false}, {"true", false, false},
      {"yes", true, true}, {"", false, false},    {"2", false, true},
  };
  for (const BoolCase& c : cases) {
    const TIniFile ini(std::string("[VELDIN]\nGetNumOnly=") + c.value);
    EXPECT_EQ(ini.ReadBool("VELDIN", "GetNumOnly", c.fallback), c.expected)
        << "value '" << c.value << "' default " << c.fallback;
  }
}

// Empty text holds no section, so every read returns its own default, including a default of true.
TEST(IniFileTest, EmptyTextGivesDefaults) {
  const TIniFile ini("");
  EXPECT_EQ(ini.ReadString("VELDIN", "SERVER", "d"), "d");
  EXPECT_EQ(ini.ReadInteger("VELDIN", "NumOfRcv", 7), 7);
  EXPECT_TRUE(ini.ReadBool("VELDIN", "DelServerFile", true));
}

}  // namespace
