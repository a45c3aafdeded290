// The synthetic FLV writer and file helpers used by the tests and the benchmark.
#include "flv_test_writer.h"

#include <cstdio>
#include <cstring>

#include "amf0.h"

// Builds FLV files in memory by appending to a byte vector, and reads and writes whole files for
// the tests. The big-endian writer underlies the header, tag and metadata writers, and
// BuildSyntheticFlv joins these into a complete interleaved file. Body makers supply a valid first
// few bytes and then patterned filler, so their payloads are not decodable media. TagOffsets goes
// the other way and finds the tags from their declared sizes.
void AppendBigEndian(Bytes& out, uint64_t value, int byteCount) {
  // Goes from the highest byte down. A value too large for byteCount loses its high bytes: 0x12345
  // in two bytes gives 23 45. Places above the eighth are written as zero, since shifting a 64-bit
  // value that far is undefined.
  for (int i = byteCount - 1; i >= 0; i--)
    out.push_back(i >= 8 ? 0 : static_cast<uint8_t>(value >> (8 * i)));
}

void AppendFlvHeader(Bytes& out, uint8_t flags, uint8_t version, uint32_t dataOffset,
                     uint32_t firstPreviousTagSize) {
  const uint8_t signature[3] = {0x46, 0x4C, 0x56};
  out.insert(out.end(), signature, signature + 3);
  out.push_back(version);
  out.push_back(flags);
  AppendBigEndian(out, dataOffset, 4);
  // Fills a header declared longer than nine bytes: a data offset of 12 adds three zeros.
  for (uint32_t i = 9; i < dataOffset; i++) out.push_back(0);
  AppendBigEndian(out, firstPreviousTagSize, 4);
}

void AppendTagWithoutPreviousTagSize(Bytes& out, uint8_t type, uint32_t timestamp,
                                     const Bytes& body, uint32_t streamId) {
  out.push_back(type);
  // The size field has three bytes, so a body must stay below 16 MiB.
  AppendBigEndian(out, body.size(), 3);
  AppendBigEndian(out, timestamp & 0xFFFFFF, 3);
  // The top timestamp byte comes after the lower three: 0x01020304 is written as 02 03 04 01.
  out.push_back(static_cast<uint8_t>(timestamp >> 24));
  AppendBigEndian(out, streamId, 3);
  out.insert(out.end(), body.begin(), body.end());
}

void AppendTag(Bytes& out, uint8_t type, uint32_t timestamp, const Bytes& body, uint32_t streamId) {
  AppendTagWithoutPreviousTagSize(out, type, timestamp, body, streamId);
  // Counts the 11 header bytes too: a 40-byte body gives 51.
  AppendBigEndian(out, 11 + body.size(), 4);
}

// Each added byte is its index times 7, modulo 256, so neighbouring filler bytes differ and form
// no run of zeros. A head already longer than size is not cut.
static Bytes Filled(Bytes head, size_t size) {
  while (head.size() < size) head.push_back(static_cast<uint8_t>(head.size() * 7));
  return head;
}

Bytes AacBody(uint8_t packetType, size_t size) { return Filled({0xAF, packetType}, size); }
// A frame header at the start (MPEG-1 Layer III, 128 kbit/s, 44.1 kHz), as muxers align them.
Bytes Mp3Body(size_t size) { return Filled({0x2F, 0xFF, 0xFB, 0x90, 0x64}, size); }
Bytes AvcBody(bool keyframe, uint8_t packetType, size_t size) {
  return Filled({static_cast<uint8_t>(keyframe ? 0x17 : 0x27), packetType, 0, 0, 0}, size);
}
Bytes H263Body(bool keyframe, size_t size) {
  // The picture start code and format version 0.
  return Filled({static_cast<uint8_t>(keyframe ? 0x12 : 0x22), 0, 0, 0x80}, size);
}

void AppendAmfNumberProperty(Bytes& out, const std::string& key, double value) {
  AppendAmfKey(out, key.c_str());
  AppendAmfNumber(out, value);
}

Bytes MetaDataBody(const std::vector<std::pair<std::string, double>>& numbers) {
  Bytes body;
  body.push_back(2);
  AppendAmfKey(body, "onMetaData");
  body.push_back(8);
  // The count must match the properties that follow; the array then closes with an empty key and
  // the object end marker 9.
  AppendBigEndian(body, numbers.size(), 4);
  for (const auto& number : numbers) AppendAmfNumberProperty(body, number.first, number.second);
  const uint8_t end[3] = {0, 0, 9};
  body.insert(body.end(), end, end + 3);
  return body;
}

Bytes BuildSyntheticFlv(const SyntheticPlan& plan) {
  Bytes out;
  AppendFlvHeader(out, plan.flags);
  if (plan.writeMetaData) {
    std::vector<std::pair<std::string, double>> numbers;
    if (plan.duration > 0) numbers.push_back({"duration", plan.duration});
    if (plan.videoFrames > 0) numbers.push_back({"videocodecid", 7});
    if (plan.audioFrames > 0) numbers.push_back({"audiocodecid", 10});
    AppendTag(out, 18, 0, MetaDataBody(numbers));
  }
  // Configurations go before the frames, at time 0 whatever startMs is.
  if (plan.videoFrames > 0) AppendTag(out, 9, 0, AvcBody(true, 0, 40));
  if (plan.audioFrames > 0) AppendTag(out, 8, 0, AacBody(0, 4));
  int a = 0, v = 0;
  while (a < plan.audioFrames || v < plan.videoFrames) {
    uint32_t audioTime = plan.startMs + a * plan.audioStepMs;
    uint32_t videoTime = plan.startMs + v * plan.videoStepMs;
    // Audio goes first on equal times, and alone once video has run out. With the default steps
    // the order is audio 0, video 0, audio 23, video 40, audio 46.
    bool audioNext = a < plan.audioFrames && (v >= plan.videoFrames || audioTime <= videoTime);
    if (audioNext) {
      AppendTag(out, 8, audioTime, AacBody());
      a++;
    } else {
      AppendTag(out, 9, videoTime, AvcBody(v % 25 == 0));
      v++;
    }
  }
  return out;
}

bool ReadWholeFile(const std::string& path, Bytes* bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  // A failed open has returned by now, leaving the caller's bytes untouched.
  bytes->clear();
  uint8_t chunk[65536];
  size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes->insert(bytes->end(), chunk, chunk + count);
  std::fclose(file);
  return true;
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed first, even after a failed write, and an error while flushing at close also
  // counts as failure.
  return std::fclose(file) == 0 && written;
}

std::vector<uint64_t> TagOffsets(const Bytes& file) {
  std::vector<uint64_t> offsets;
  if (file.size() < 9) return offsets;
  uint64_t offset = ((uint64_t(file[5]) << 24) | (file[6] << 16) | (file[7] << 8) | file[8]) + 4;
  // A whole header is enough for a tag to be listed, even if its body is cut. With a 40-byte and a
  // 60-byte body the offsets are 13 and 68, and the next, 143, is the file's end.
  while (offset + 11 <= file.size()) {
    offsets.push_back(offset);
    uint64_t dataSize =
        (uint64_t(file[offset + 1]) << 16) | (file[offset + 2] << 8) | file[offset + 3];
    offset += 11 + dataSize + 4;
  }
  return offsets;
}

std::string NativePath(const std::string& unixPath) {
#ifdef _WIN32
  // Expects an absolute path: without the leading slash the result would be relative to the
  // drive's current folder.
  std::string path = "Z:" + unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
#else
  return unixPath;
#endif
}

Bytes ReadFixture(const std::string& unixFolder, const std::string& name) {
  Bytes bytes;
  if (!ReadWholeFile(NativePath(unixFolder + "/" + name), &bytes)) bytes.clear();
  return bytes;
}
