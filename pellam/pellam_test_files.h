// Test helpers: fixtures, the frames of a file, its fresh metadata read back, scratch folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flv/amf0.h"
#include "flv/flv_checker.h"
#include "flv/flv_test_writer.h"
#include "pellam_run.h"
#include "tag_list.h"

Bytes LoadPellamFixture(const std::string& name);  // from pellam/testdata
// A fixture cut off at three quarters, in the middle of a tag: a file that repair changes.
Bytes CutFixture(const std::string& name);

struct Frame {
  uint8_t type;
  uint32_t timestamp;
  bool keyframe;
  Bytes body;
  int32_t compositionTime = 0;
};

TagList ListTagsOf(const Bytes& file);
// The audio and video frames (configurations, script tags and empty bodies left out).
std::vector<Frame> FramesOf(const Bytes& file);
// Tags with their bodies, configurations included.
std::vector<Frame> MediaTagsOf(const Bytes& file);

CheckResult CheckBytes(const Bytes& file);
std::string Findings(const CheckResult& result);

// The keyframe index of a file's onMetaData: times in seconds, positions in bytes.
struct KeyframeIndex {
  bool found = false;
  std::vector<double> times;
  std::vector<double> positions;
};
KeyframeIndex KeyframeIndexOf(const Bytes& file);
MetaData MetaDataOf(const Bytes& file);

// A fresh folder under the build tree for one test, removed at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  std::string path() const { return path_; }
  std::string operator/(const std::string& name) const;
  std::vector<std::string> Names() const;  // sorted

 private:
  std::string path_;
};

Files PlatformFiles();

// "" when the keyframe index lists exactly the video keyframes, each at its tag and time.
std::string KeyframeIndexProblems(const Bytes& file);
bool MakeDirectory(const std::string& path);
