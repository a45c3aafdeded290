// Test helpers: fixtures, frames, the metadata read back, scratch folders, the platform's files.
#include "pellam_test_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include "output_windows.h"
#include "tarvic/file_access_windows.h"
#else
#include "output_posix.h"
#include "tarvic/file_access_posix.h"
#endif

namespace fs = std::filesystem;

Bytes LoadPellamFixture(const std::string& name) {
  Bytes bytes;
  ReadWholeFile(NativePath(std::string(PELLAM_TESTDATA_DIR) + "/" + name), &bytes);
  return bytes;
}

Bytes CutFixture(const std::string& name) {
  Bytes bytes = LoadPellamFixture(name);
  // Multiplying before dividing keeps the integer result close to three quarters: 10 bytes become
  // 30 / 4 = 7. An empty fixture stays empty.
  bytes.resize(bytes.size() * 3 / 4);
  return bytes;
}

TagList ListTagsOf(const Bytes& file) {
  MemorySource memory{file.data(), file.size()};
  ByteSource source = MakeMemorySource(memory);
  return ListTags(source);
}

static std::vector<Frame> TagsOf(const Bytes& file, bool framesOnly) {
  std::vector<Frame> frames;
  for (const TagRecord& tag : ListTagsOf(file).tags) {
    // Empty bodies are dropped in both modes. Only framesOnly also drops media tags that aren't
    // frames, such as configurations.
    if (!IsMediaTag(tag) || tag.dataSize == 0 || (framesOnly && !tag.frame)) continue;
    Frame frame{tag.type, tag.timestamp, tag.keyframe, {}, tag.compositionTime};
    // The offset points at the 11-byte FLV tag header, so the body starts after it: a tag at 13
    // with dataSize 5 gives bytes 24 to 28. The whole range must lie inside the file.
    frame.body.assign(file.begin() + tag.offset + 11,
                      file.begin() + tag.offset + 11 + tag.dataSize);
    frames.push_back(frame);
  }
  return frames;
}

std::vector<Frame> FramesOf(const Bytes& file) { return TagsOf(file, true); }
std::vector<Frame> MediaTagsOf(const Bytes& file) { return TagsOf(file, false); }

CheckResult CheckBytes(const Bytes& file) {
  MemorySource memory{file.data(), file.size()};
  ByteSource source = MakeMemorySource(memory);
  return CheckFlv(source, CheckOptions());
}

// One "offset message" line per finding, in the checker's order; no findings give an empty string.
std::string Findings(const CheckResult& result) {
  std::string text;
  for (const Finding& f : result.findings)
    text += std::to_string(f.offset) + " " + f.message + "\n";
  return text;
}

// The result points into the list, so callers must keep the list in a named variable while they
// use it.
static const TagRecord* FirstScriptTag(const TagList& list) {
  for (const TagRecord& tag : list.tags) {
    if (tag.type == kScriptTag) return &tag;
  }
  return nullptr;
}

// Without a script tag the result is a default MetaData.
MetaData MetaDataOf(const Bytes& file) {
  MetaData meta;
  TagList list = ListTagsOf(file);
  const TagRecord* tag = FirstScriptTag(list);
  if (tag != nullptr) ParseScriptTag(file.data() + tag->offset + 11, tag->dataSize, &meta);
  return meta;
}

// Finds a strict array of numbers under key in the body, the way Pellam writes it.
static std::vector<double> NumberArrayAfter(const uint8_t* body, size_t size, const char* key,
                                            bool* found) {
  std::vector<double> values;
  size_t keyLength = std::strlen(key);
  // The bound covers the two length bytes, the key, the type marker and the four count bytes, so
  // "times" needs 12 bytes from i. It is written as a sum because subtracting from a small
  // unsigned size would wrap.
  for (size_t i = 0; i + 2 + keyLength + 5 <= size; i++) {
    // Comparing the length prefix too keeps the key from matching the tail of a longer name. The
    // high length byte must be 0, so keys are limited to 255 bytes.
    if (body[i] != 0 || body[i + 1] != keyLength || std::memcmp(body + i + 2, key, keyLength) != 0)
      continue;
    size_t at = i + 2 + keyLength;
    // 10 marks an AMF0 strict array; the key with another value type doesn't end the search.
    if (body[at] != 10) continue;
    uint32_t count = ReadBigEndian32(body + at + 1);
    at += 5;
    // Each element takes 9 bytes: the number marker 0 and a big-endian double. The loop stops at
    // another type or the end of the body, so a count that is too large leaves fewer values and
    // found false.
    for (uint32_t n = 0; n < count && at + 9 <= size && body[at] == 0; n++, at += 9) {
      uint64_t bits =
          (uint64_t(ReadBigEndian32(body + at + 1)) << 32) | ReadBigEndian32(body + at + 5);
      double value;
      // Copying the bits reinterprets them without breaking aliasing rules: 0x3FF0000000000000
      // becomes 1.0.
      std::memcpy(&value, &bits, sizeof value);
      values.push_back(value);
    }
    *found = values.size() == count;
    return values;
  }
  // found is left untouched here, so callers must set it to false beforehand.
  return values;
}

KeyframeIndex KeyframeIndexOf(const Bytes& file) {
  KeyframeIndex index;
  TagList list = ListTagsOf(file);
  const TagRecord* tag = FirstScriptTag(list);
  if (tag == nullptr) return index;
  const uint8_t* body = file.data() + tag->offset + 11;
  bool timesFound = false;
  bool positionsFound = false;
  index.times = NumberArrayAfter(body, tag->dataSize, "times", &timesFound);
  index.positions = NumberArrayAfter(body, tag->dataSize, "filepositions", &positionsFound);
  // One array alone doesn't count as an index, though its values are still returned.
  index.found = timesFound && positionsFound;
  return index;
}

ScratchFolder::ScratchFolder(const std::string& name) {
  fs::path folder = fs::path(NativePath(PELLAM_SCRATCH_DIR)) / name;
  std::error_code error;
  // Clears what an interrupted run left behind. Two live objects with the same name would share,
  // and delete, one folder.
  fs::remove_all(folder, error);
  fs::create_directories(folder, error);
  path_ = folder.string();
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // The error_code overload reports failure without a filesystem exception, which must not leave a
  // destructor.
  fs::remove_all(path_, error);
}

std::string ScratchFolder::operator/(const std::string& name) const {
  return (fs::path(path_) / name).string();
}

std::vector<std::string> ScratchFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order, so sorting lets tests compare against a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

Files PlatformFiles() {
#ifdef _WIN32
  return Files{WindowsFileAccess(), WindowsOutputAccess()};
#else
  return Files{PosixFileAccess(), PosixOutputAccess()};
#endif
}

std::string KeyframeIndexProblems(const Bytes& file) {
  KeyframeIndex index = KeyframeIndexOf(file);
  std::vector<const TagRecord*> keyframes;
  TagList list = ListTagsOf(file);
  for (const TagRecord& tag : list.tags) {
    // The pointers stay valid because the list isn't changed after this loop starts.
    if (tag.type == kVideoTag && tag.keyframe && tag.frame) keyframes.push_back(&tag);
  }
  // A missing index is a problem only when the file has keyframes to list.
  if (!index.found) return keyframes.empty() ? "" : "no keyframe index";
  // Equal sizes are what make indexing both arrays by k safe below.
  if (index.times.size() != keyframes.size() || index.positions.size() != keyframes.size()) {
    return "the index has " + std::to_string(index.times.size()) + " entries for " +
           std::to_string(keyframes.size()) + " keyframes";
  }
  for (size_t k = 0; k < keyframes.size(); k++) {
    if (index.positions[k] != double(keyframes[k]->offset))
      return "position " + std::to_string(k) + " is off";
    // Stored, so that x87 arithmetic compares the double the writer stored, not a wider one.
    volatile double time = keyframes[k]->timestamp / 1000.0;
    // The match is exact, with no tolerance: a timestamp of 1500 must be stored as 1.5.
    if (index.times[k] != time) return "time " + std::to_string(k) + " is off";
  }
  return "";
}

bool MakeDirectory(const std::string& path) {
  std::error_code error;
  // Creates missing parents too, and returns false if the folder already exists as well as on
  // failure.
  return fs::create_directories(path, error);
}
