// The conversions between UTF-8, UTF-16 and the code pages, through the real Windows calls.
#include "base/code_page_windows.h"

#include <windows.h>

#include "base/options.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePages, Utf8RoundTrip) {
  std::wstring wide = L"D:\\Rec\\\x30BD\\\xD83C\xDFA5 01.flv";
  EXPECT_EQ(WideFromUtf8(Utf8FromWide(wide)), wide);
  EXPECT_EQ(Utf8FromWide(L"\x30BD"), "\xE3\x82\xBD");
  EXPECT_EQ(WideFromUtf8(""), L"");
  EXPECT_EQ(Utf8FromWide(L""), "");
}

// ソ, whose second byte is 0x5C, stays one character.
TEST(CodePages, ShiftJisAndTheAnsiCodePage) {
  EXPECT_EQ(WideFromShiftJis("\x83\x5C"), L"\x30BD");
  EXPECT_EQ(WideFromShiftJis("a\x82\xA0"), L"a\x3042");
  EXPECT_EQ(WideFromShiftJis(""), L"");
  // Cut at the first terminator, as the narrow calls read them.
  EXPECT_EQ(Utf8FromAnsi(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(AnsiFromUtf8(std::string("ab\0cd", 5)), "ab");
  if (GetACP() == 932) {
    EXPECT_EQ(Utf8FromAnsi("\x83\x5C"), "\xE3\x82\xBD");
    EXPECT_EQ(AnsiFromUtf8("\xE3\x82\xBD"), "\x83\x5C");
  }
}

// The narrow walks' and the bin's reading of a path: exact and bounded, or not at all.
TEST(CodePages, WidePathFromAnsiIsExactAndFitsAPathBuffer) {
  std::wstring wide = L"unchanged";
  EXPECT_TRUE(WidePathFromAnsi("C:\\rec\\a.flv", wide));
  EXPECT_EQ(wide, L"C:\\rec\\a.flv");
  std::string longest(kPathSize - 1, 'a'), tooLong(kPathSize, 'a');
  EXPECT_TRUE(WidePathFromAnsi(longest.c_str(), wide));
  EXPECT_EQ(wide.size(), kPathSize - 1);
  wide = L"unchanged";
  EXPECT_FALSE(WidePathFromAnsi(tooLong.c_str(), wide));
  EXPECT_EQ(wide, L"unchanged");
  if (GetACP() == 932) {
    EXPECT_TRUE(WidePathFromAnsi("C:\\\x83\x5C", wide));
    EXPECT_EQ(wide, L"C:\\\x30BD");
    EXPECT_FALSE(WidePathFromAnsi("C:\\\x81", wide));  // a lead byte with nothing after it
  }
}

}  // namespace
