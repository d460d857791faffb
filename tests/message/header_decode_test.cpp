/*
 * Checks header decoding of encoded words, the EConvertError raised by a bad hex pair in a Q word,
 * and JIS to Shift JIS conversion. Rows cover plain text, other charsets, Q and B words, cut-off
 * endings and Japanese words. The failure rows build their expected message from the texts
 * constant, with the quoted piece put in place of its %s.
 */
#include "message/header_decode.h"

#include <gtest/gtest.h>

#include <string>

#include "core/exception.h"
#include "core/texts.h"
#include "message/jis.h"

namespace {

using std::string_literals::operator""s;

struct DecodeCase {
  const char* label;
  std::string value;
  std::string expected;
};

class DecodeHeaderTextTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeHeaderTextTest, Decodes) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(DecodeHeaderText(c.value), c.expected);
}

// "てすと" and "漢字 テスト" as ISO-2022-JP, base 64; their code page 932
// forms.
const std::string kTesutoShiftJis = "\x82\xc4\x82\xb7\x82\xc6";
// Shift JIS results shared by the Japanese rows, one of them with a trailing NUL added.
const std::string kKanjiTestShiftJis =
    "\x8a\xbf\x8e\x9a\x20\x83\x65\x83\x58\x83\x67";

// Only ISO-8859-1 and ISO-2022-JP words are decoded; other charsets come back unchanged. In Q
// words "=3D" becomes '=' and '_' a blank, so "a=3Db_c" gives "a=b c". B words keep the NUL made
// from each fill '=', so "aGk=" gives "hi" and one NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeHeaderTextTest,
    ::testing::Values(
        DecodeCase{"PlainTextUnchanged", "hello =? world", "hello =? world"},
        DecodeCase{"Utf8WordUnchanged",
                   "=?UTF-8?B?44OG44K544OI?=", "=?UTF-8?B?44OG44K544OI?="},
        DecodeCase{"ShiftJisWordUnchanged",
                   "=?Shift_JIS?B?g2WDWINn?=", "=?Shift_JIS?B?g2WDWINn?="},
        DecodeCase{"QuotedPrintable", "=?ISO-8859-1?Q?a=3Db_c?=", "a=b c"},
        DecodeCase{"LowerCaseMarkersAndLetter",
                   "=?iso-8859-1?q?a=3db?=", "a=b"},
        DecodeCase{"TextBeforeWordLost", "Re: =?ISO-8859-1?Q?x?=", "x"},
        DecodeCase{"QuotedStopsAtClose", "=?ISO-8859-1?Q?ab?= tail=ZZ", "ab"},
        DecodeCase{"QuotedFirstCharacterAlwaysDecoded",
                   "=?ISO-8859-1?Q?\?x?=", "?x"},
        DecodeCase{"QuotedEmptyText", "=?ISO-8859-1?Q?", ""},
        DecodeCase{"QuotedWithoutCloseRunsToEnd", "=?ISO-8859-1?Q?a_b", "a b"},
        // A cut-off "=" is kept with what follows it rather than failing.
        DecodeCase{"QuotedEqualsAtEnd", "=?ISO-8859-1?Q?ab=", "ab="},
        DecodeCase{"QuotedEqualsOneLeft", "=?ISO-8859-1?Q?ab=4", "ab=4"},
        DecodeCase{"QuotedEmptyWordKeepsEquals", "=?ISO-8859-1?Q?\?=", "?="},
        DecodeCase{"QuotedHighByte", "=?ISO-8859-1?Q?=E9t=e9?=", "\xe9t\xe9"},
        DecodeCase{"Base64", "=?ISO-8859-1?B?aGVsbG8=?=", "hello\0"s},
        DecodeCase{"Base64FillBytesKept", "=?ISO-8859-1?B?aGk=?=", "hi\0"s},
        // "?=" and what follows are decoded too; leftovers under four dropped.
        DecodeCase{"Base64TrailerDecoded", "=?ISO-8859-1?B?aGk=?=abcd",
                   "hi\0\0\x06\x9b"s},
        DecodeCase{"Base64NulCountsAs64", "=?ISO-8859-1?B?\0\0\0\0?="s,
                   "\x04\x10\x40"s},
        DecodeCase{"Base64OtherLetter",
                   "=?ISO-8859-1?X?aGVsbG8=?=", "hello\0"s},
        DecodeCase{"NoLetterAtAll", "=?ISO", ""},
        DecodeCase{"IsoJapaneseBase64",
                   "=?ISO-2022-JP?B?GyRCJEYkOSRIGyhC?=", kTesutoShiftJis},
        DecodeCase{"IsoJapaneseLowerCaseCharset",
                   "=?iso-2022-jp?b?GyRCJEYkOSRIGyhC?=", kTesutoShiftJis},
        DecodeCase{"IsoJapaneseMixed",
                   "=?ISO-2022-JP?B?GyRCNEE7ehsoQiAbJEIlRiU5JUgbKEI=?=",
                   kKanjiTestShiftJis + "\0"s},
        DecodeCase{"IsoJapaneseQuoted",
                   "=?ISO-2022-JP?Q?=1B$B$F$9$H=1B(B?=", kTesutoShiftJis}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
      // Labels name the generated tests and must be unique.
      return info.param.label;
    });

struct FailCase {
  const char* label;
  std::string value;
  std::string shown;  // what the message quotes
};

class DecodeHeaderTextFailureTest : public ::testing::TestWithParam<FailCase> {
};

TEST_P(DecodeHeaderTextFailureTest, RaisesConvertError) {
  const FailCase& c = GetParam();
  // The expected message is the constant with its %s swapped for the piece the row quotes.
  std::string expected = texts::kNotAnInteger;
  expected.replace(expected.find("%s"), 2, c.shown);
  try {
    DecodeHeaderText(c.value);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), expected);
    // ClassName must report the exception's own class name.
    EXPECT_STREQ(e.ClassName(), "EConvertError");
  }
}

// The quoted piece is '$' followed by the two bytes after the '='. So "a=?=" quotes "$?=", and
// "=4?=" quotes "$4?".
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeHeaderTextFailureTest,
    ::testing::Values(
        FailCase{"NotHex", "=?ISO-8859-1?Q?a=ZZ?=", "$ZZ"},
        FailCase{"CloseRightAfterEquals", "=?ISO-8859-1?Q?a=?=", "$?="},
        FailCase{"OneHexThenClose", "=?ISO-8859-1?Q?=4?=", "$4?"},
        FailCase{"SignIsNoDigit", "=?ISO-8859-1?Q?=+1?=", "$+1"},
        FailCase{"BlankIsNoDigit", "=?ISO-8859-1?Q?= 1?=", "$ 1"}),
    [](const ::testing::TestParamInfo<FailCase>& info) {
      return info.param.label;
    });

struct JisCase {
  const char* label;
  std::string jis;
  std::string expected;
};

class JisToShiftJisTest : public ::testing::TestWithParam<JisCase> {};

TEST_P(JisToShiftJisTest, Converts) {
  const JisCase& c = GetParam();
  EXPECT_EQ(JisToShiftJis(c.jis), c.expected);
}

// ESC $ B switches to double-byte mode and ESC ( B switches back. An escape that is not recognized
// is dropped and the mode stays as it was. A lone ESC is dropped, though a '$' after it is kept. A
// half character at the end is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, JisToShiftJisTest,
    ::testing::Values(
        JisCase{"AsciiCopied", "abc", "abc"},
        JisCase{"EvenRow", "\x1b$B$\"\x1b(B", "\x82\xa0"},        // あ
        JisCase{"OddRowLowCell", "\x1b$B%\"\x1b(B", "\x83\x41"},  // ア
        JisCase{"OddRowHighCell", "\x1b$B%`\x1b(B", "\x83\x80"},  // ム
        JisCase{"UpperRows", "\x1b$Bt!\x1b(B", "\xea\x9f"},       // 堯
        JisCase{"BackToSingleByte", "\x1b$B$\"\x1b(Bx", "\x82\xa0x"},
        JisCase{"UnknownEscapeKeepsMode", "\x1b$B\x1b(J$\"", "\x82\xa0"},
        JisCase{"UnknownEscapeDroppedInSingleMode", "a\x1b(Jb", "ab"},
        JisCase{"ShortEscapeDropped", "a\x1b$", "a$"},
        JisCase{"LoneEscapeDropped", "a\x1b", "a"},
        JisCase{"HalfCharacterDropped", "\x1b$B$\"$", "\x82\xa0"},
        JisCase{"HighBytesTruncated", "\x1b$B\xff\xff", "\x30\x1f"},
        JisCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<JisCase>& info) {
      return info.param.label;
    });

}  // namespace
