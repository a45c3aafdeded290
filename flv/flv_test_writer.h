// A small FLV writer for synthetic files real muxers never make, and the test helpers around it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kFlagsAudio = 0x04;
constexpr uint8_t kFlagsVideo = 0x01;

// "FLV", version, flags, data offset, then PreviousTagSize0.
void AppendFlvHeader(Bytes& out, uint8_t flags = kFlagsAudio | kFlagsVideo, uint8_t version = 1,
                     uint32_t dataOffset = 9, uint32_t firstPreviousTagSize = 0);

// A tag with the full 32-bit timestamp (extension byte included) followed by its PreviousTagSize.
void AppendTag(Bytes& out, uint8_t type, uint32_t timestamp, const Bytes& body,
               uint32_t streamId = 0);
void AppendTagWithoutPreviousTagSize(Bytes& out, uint8_t type, uint32_t timestamp,
                                     const Bytes& body, uint32_t streamId = 0);
void AppendBigEndian(Bytes& out, uint64_t value, int byteCount);

// Bodies: AAC audio (packet type 1 = frame, 0 = configuration), H.264 video (1 = frame, 0 =
// configuration).
Bytes AacBody(uint8_t packetType = 1, size_t size = 20);
Bytes Mp3Body(size_t size = 20);
Bytes AvcBody(bool keyframe, uint8_t packetType = 1, size_t size = 30);
Bytes H263Body(bool keyframe, size_t size = 30);

// onMetaData as an ECMA array of numbers, then optional extra raw property bytes.
Bytes MetaDataBody(const std::vector<std::pair<std::string, double>>& numbers);
void AppendAmfNumberProperty(Bytes& out, const std::string& key, double value);

struct SyntheticPlan {
  double duration = 0;  // written into onMetaData when positive
  bool writeMetaData = true;
  int audioFrames = 0;
  int videoFrames = 0;
  uint32_t audioStepMs = 23;
  uint32_t videoStepMs = 40;
  uint32_t startMs = 0;
  uint8_t flags = kFlagsAudio | kFlagsVideo;
};

// An interleaved AAC + H.264 file in the shape a live muxer writes: metadata, configurations,
// frames.
Bytes BuildSyntheticFlv(const SyntheticPlan& plan);

bool ReadWholeFile(const std::string& path, Bytes* bytes);
bool WriteWholeFile(const std::string& path, const Bytes& bytes);

// A path the build knows in Unix form, as the test program sees it: on Windows (Wine) Z:\a\b.
std::string NativePath(const std::string& unixPath);

// The bytes of the file name in unixFolder (a folder the build knows, in Unix form); empty when
// it cannot be read.
Bytes ReadFixture(const std::string& unixFolder, const std::string& name);

// Offsets of each tag's first byte, found by walking a well-formed file.
std::vector<uint64_t> TagOffsets(const Bytes& file);
