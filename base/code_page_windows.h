// Text between the code pages the programs meet: UTF-8 (the Linux twins, Pellam's and Tarvic's own
// text), UTF-16 (the wide Windows calls) and the ANSI code page, Shift-JIS (CP932) on the systems
// the programs are made for. The one home of these conversions.
#pragma once

#include <string>

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

// CP932 whatever the system's code page: the programs' own Japanese texts are written in it.
std::wstring WideFromShiftJis(const char* text);

// A narrow path (the ANSI code page) in UTF-16, exactly: false when a byte is no character there
// or the wide form does not fit a path buffer (kPathSize with its terminator).
bool WidePathFromAnsi(const char* path, std::wstring& wide);

// The ANSI code page (CP_ACP), as the narrow Windows calls read and write names.
std::string Utf8FromAnsi(const std::string& ansi);
std::string AnsiFromUtf8(const std::string& utf8);
