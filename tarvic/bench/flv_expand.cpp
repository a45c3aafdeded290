// Makes a big benchmark FLV from a small one: its tags repeated with rising timestamps, metadata
// patched.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flv/flv_test_writer.h"

namespace {

// Loads a whole FLV into memory as a list of tags, then writes that list out repeatedly, shifting
// each copy's timestamps by a fixed period. ReadTags must run first, since the number of copies
// and the period are worked out from its list. Script tags go out only with the first copy, their
// duration patched to cover all copies.
struct Tag {
  uint8_t type;
  uint32_t timestamp;
  Bytes body;
};

uint32_t Be24(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (p[1] << 8) | p[2]; }

bool ReadTags(const Bytes& file, Bytes* header, std::vector<Tag>* tags) {
  if (file.size() < 13) return false;
  uint32_t dataOffset = (uint32_t(file[5]) << 24) | (file[6] << 16) | (file[7] << 8) | file[8];
  header->assign(file.begin(), file.begin() + dataOffset);
  uint64_t offset = dataOffset + 4;
  while (offset + 11 <= file.size()) {
    uint32_t size = Be24(&file[offset + 1]);
    // A last tag cut short is dropped; the tags before it are kept.
    if (offset + 11 + size > file.size()) break;
    Tag tag;
    tag.type = file[offset] & 0x1F;
    // The fourth byte holds the top eight bits: 00 00 10 with 01 after it gives 0x01000010.
    tag.timestamp = Be24(&file[offset + 4]) | (uint32_t(file[offset + 7]) << 24);
    tag.body.assign(file.begin() + offset + 11, file.begin() + offset + 11 + size);
    tags->push_back(tag);
    offset += 11 + size + 4;
  }
  return !tags->empty();
}

// Sequence headers belong at the start only, sequence ends at the end only.
bool IsSequenceHeader(const Tag& tag) {
  if (tag.body.size() < 2) return false;
  if (tag.type == 9 && (tag.body[0] & 0x0F) == 7) return tag.body[1] == 0;
  if (tag.type == 8 && (tag.body[0] >> 4) == 10) return tag.body[1] == 0;
  return false;
}

bool IsSequenceEnd(const Tag& tag) {
  return tag.type == 9 && tag.body.size() >= 2 && (tag.body[0] & 0x0F) == 7 && tag.body[1] == 2;
}

// Overwrites the number stored under key in an AMF0 body; false when it has none.
bool PatchNumber(Bytes& body, const char* key, double value) {
  size_t length = std::strlen(key);
  // Room for the two length bytes, the key, the type marker and an eight-byte double: "duration"
  // needs 19 bytes.
  for (size_t i = 0; i + 2 + length + 9 <= body.size(); i++) {
    if (body[i] != 0 || body[i + 1] != length || std::memcmp(&body[i + 2], key, length) != 0)
      continue;
    size_t at = i + 2 + length;
    // Marker 0 is an AMF0 number; a key followed by another type is passed over and the search
    // goes on.
    if (body[at] != 0) continue;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // AMF0 stores the double big-endian, so the top byte goes first.
    for (int k = 0; k < 8; k++) body[at + 1 + k] = static_cast<uint8_t>(bits >> (56 - 8 * k));
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: flv_expand INPUT OUTPUT MIN_MEGABYTES\n");
    return 2;
  }
  Bytes input;
  Bytes header;
  std::vector<Tag> tags;
  if (!ReadWholeFile(argv[1], &input) || !ReadTags(input, &header, &tags)) {
    std::fprintf(stderr, "flv_expand: cannot read %s\n", argv[1]);
    return 1;
  }
  uint64_t target = std::strtoull(argv[3], nullptr, 10) << 20;
  uint64_t mediaBytes = 0;
  uint32_t last = 0;
  for (const Tag& tag : tags) {
    // 15 is the 11-byte tag header plus the 4-byte PreviousTagSize. Script tags are not counted
    // because they are not repeated.
    if (tag.type != 18) mediaBytes += 15 + tag.body.size();
    if (tag.type != 18 && tag.timestamp > last) last = tag.timestamp;
  }
  // The extra 50 ms keeps a copy's first tag later than the previous copy's last. With last 980
  // the period is 1030, and a tag at 40 lands at 2100 when r is 2.
  uint32_t period = last + 50;
  uint64_t repeats = target / mediaBytes + 1;
  FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  Bytes chunk = header;
  // The copied header stops at the data offset, so the first PreviousTagSize, zero, is added here.
  AppendBigEndian(chunk, 0, 4);
  for (uint64_t r = 0; r < repeats; r++) {
    for (const Tag& tag : tags) {
      if (tag.type == 18) {
        if (r > 0) continue;
        Bytes body = tag.body;
        PatchNumber(body, "duration", repeats * period / 1000.0);
        PatchNumber(body, "filesize", 0);
        AppendTag(chunk, 18, 0, body);
        continue;
      }
      if ((r > 0 && IsSequenceHeader(tag)) || (r + 1 < repeats && IsSequenceEnd(tag))) continue;
      AppendTag(chunk, tag.type, static_cast<uint32_t>(tag.timestamp + r * period), tag.body);
    }
    // Writing after each round keeps no more than about one copy in memory.
    std::fwrite(chunk.data(), 1, chunk.size(), out);
    chunk.clear();
  }
  std::fclose(out);
  std::printf("flv_expand: %llu copies of %s\n", static_cast<unsigned long long>(repeats), argv[1]);
  return 0;
}
