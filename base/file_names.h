// Paths as text, free of platform calls: joining a folder and a name, and which names are FLV
// files. Every program joins and tests names here.
#pragma once

#include <string>

#ifdef _WIN32
constexpr char kNativeSeparator = '\\';
#else
constexpr char kNativeSeparator = '/';
#endif

// folder, separator, name; no separator after an empty folder, after one that ends in '/' or in
// separator, nor (with '\\') after a drive's "C:", which names that drive's current folder. For
// UTF-8, UTF-16 and Linux names only: in Shift-JIS a 0x5C may be a character's second byte (ソ),
// so the Windows programs' narrow paths join with the engine's JoinPath, which reads them whole.
std::string JoinPath(const std::string& folder, const std::string& name,
                     char separator = kNativeSeparator);
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name,
                      wchar_t separator = L'\\');

// True when name ends in ".flv" in any case. A test of the last bytes holds for UTF-8 and
// Shift-JIS alike: in neither is '.' ever the second byte of a character.
bool HasFlvExtension(const std::string& name);
