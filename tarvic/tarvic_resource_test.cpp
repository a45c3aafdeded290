// Tarvic.exe as Explorer shows it: a Japanese version resource with the release version, and the
// icon.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "flv/flv_test_writer.h"
#include "norvane_version.h"
#include "res/resource.h"
#include "testing/win_test_support.h"

namespace {

// Reads the built executable from disk and checks the version strings and icon stored in it,
// without running it.
std::string TarvicExePath() { return NativePath(TARVIC_EXE_PATH); }

TEST(TarvicResource, JapaneseVersionStringsOfItsOwn) {
  std::string data = ReadVersionResource(TarvicExePath());
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(NORVANE_VERSION_COMMAS, VersionString(data, "FileVersion"));
  EXPECT_EQ(NORVANE_VERSION_COMMAS, VersionString(data, "ProductVersion"));
  EXPECT_EQ("Tarvic FLV 動画検査プログラム", VersionString(data, "FileDescription"));
  EXPECT_EQ("ノルヴェイン", VersionString(data, "ProductName"));
  EXPECT_EQ("Tarvic.exe", VersionString(data, "InternalName"));
  EXPECT_EQ("Tarvic.exe", VersionString(data, "OriginalFilename"));
  EXPECT_NE("(none)", VersionString(data, "LegalCopyright"));

  ExpectReleaseVersionInfo(data);
}

TEST(TarvicResource, CarriesTheIcon) {
  // Mapping the file as data gives access to its resources without running its entry point.
  HMODULE module = LoadLibraryExA(TarvicExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, module);
  // An EXPECT, not an ASSERT, so that a missing icon still lets the test reach FreeLibrary.
  EXPECT_NE(nullptr, FindResourceA(module, MAKEINTRESOURCEA(IDI_APP),
                                   reinterpret_cast<LPCSTR>(RT_GROUP_ICON)));
  FreeLibrary(module);
}

}  // namespace
