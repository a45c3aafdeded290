// Tarvic.exe as Explorer shows it: a Japanese version resource with the release version, and the
// icon.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "flv_test_writer.h"
#include "norvane_version.h"
#include "resource.h"

namespace {

std::string TarvicExePath() { return NativePath(TARVIC_EXE_PATH); }

std::string VersionData(const std::string& exe) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &handle);
  std::string data(size, '\0');
  if (size == 0 || !GetFileVersionInfoA(exe.c_str(), 0, size, &data[0])) return "";
  return data;
}

std::string StringValue(const std::string& data, const char* name) {
  std::string key = std::string("\\StringFileInfo\\041104b0\\") + name;
  char* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data.data(), key.c_str(), reinterpret_cast<void**>(&text), &length))
    return "(none)";
  return text;
}

TEST(TarvicResource, JapaneseVersionStringsOfItsOwn) {
  std::string data = VersionData(TarvicExePath());
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(NORVANE_VERSION_COMMAS, StringValue(data, "FileVersion"));
  EXPECT_EQ(NORVANE_VERSION_COMMAS, StringValue(data, "ProductVersion"));
  EXPECT_EQ("Tarvic FLV 動画検査プログラム", StringValue(data, "FileDescription"));
  EXPECT_EQ("ノルヴェイン", StringValue(data, "ProductName"));
  EXPECT_EQ("Tarvic.exe", StringValue(data, "InternalName"));
  EXPECT_EQ("Tarvic.exe", StringValue(data, "OriginalFilename"));
  EXPECT_NE("(none)", StringValue(data, "LegalCopyright"));

  WORD* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, 4u);
  EXPECT_EQ(0x0411, translation[0]);
  EXPECT_EQ(1200, translation[1]);

  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(NORVANE_VERSION_MINOR, NORVANE_VERSION_MAJOR)),
            fixed->dwFileVersionMS);
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(NORVANE_VERSION_TWEAK, NORVANE_VERSION_PATCH)),
            fixed->dwFileVersionLS);
  EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);
}

TEST(TarvicResource, CarriesTheIcon) {
  HMODULE module = LoadLibraryExA(TarvicExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, module);
  EXPECT_NE(nullptr, FindResourceA(module, MAKEINTRESOURCEA(IDI_APP),
                                   reinterpret_cast<LPCSTR>(RT_GROUP_ICON)));
  FreeLibrary(module);
}

}  // namespace
