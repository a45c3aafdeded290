// libFuzzer entry: the whole check, the tag walk through a tiny buffer with each video frame looked
// into, the frame walk alone in chunks the input chooses, the script tag reader and the command
// line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "flv/amf0.h"
#include "flv/flv_checker.h"
#include "flv/flv_tags.h"
#include "flv/frame_walk.h"
#include "tarvic/report.h"
#include "tarvic/tarvic_args.h"

namespace {

struct FrameBounds {
  uint64_t start;
  uint64_t end;
};

// Every damage lies inside the frame it was found in.
void CheckBounds(void* context, const FrameDamage& damage) {
  const FrameBounds& bounds = *static_cast<const FrameBounds*>(context);
  if (damage.offset < bounds.start || damage.offset >= bounds.end) __builtin_trap();
  if (damage.kind == FrameDamage::kZeroRun && damage.offset + damage.length > bounds.end)
    __builtin_trap();
}

bool VisitWithFrameCheck(void* context, TagWalker& walker, const FlvTag& tag) {
  NalContext& nal = *static_cast<NalContext*>(context);
  FrameBounds bounds{tag.dataOffset, TagBodyEnd(tag)};
  return CheckVideoFrame(walker, tag, &nal, CheckBounds, &bounds) >= 0;
}

void WalkThroughATinyBuffer(const uint8_t* data, size_t size) {
  MemorySource memory{data, size};
  ByteSource source = MakeMemorySource(memory);
  BufferedReader reader;
  InitReader(reader, source, 64);
  FlvHeader header;
  if (ReadFlvHeader(reader, &header) != FlvHeaderStatus::kOk) return;
  TagWalker walker;
  NalContext nal;
  ForEachTag(walker, reader, header.dataOffset, VisitWithFrameCheck, &nal);
}

struct FoundDamages {
  FrameBounds bounds;
  FrameDamage damages[64];
  size_t count = 0;
};

void CollectDamage(void* context, const FrameDamage& damage) {
  FoundDamages& found = *static_cast<FoundDamages*>(context);
  CheckBounds(&found.bounds, damage);
  if (found.count < 64) found.damages[found.count] = damage;
  found.count++;
}

bool SameDamages(const FoundDamages& a, const FoundDamages& b) {
  if (a.count != b.count) return false;
  for (size_t i = 0; i < a.count && i < 64; i++) {
    const FrameDamage& x = a.damages[i];
    const FrameDamage& y = b.damages[i];
    if (x.kind != y.kind || x.offset != y.offset || x.length != y.length || x.left != y.left)
      return false;
  }
  return true;
}

// The frame walk alone, fed in chunks the input chooses, and again handed over whole: both must
// find the same damages in the same order.
void ScanAsOneFrame(const uint8_t* data, size_t size) {
  if (size < 3) return;
  static const int kLengthSizes[4] = {0, 1, 2, 4};
  int lengthSize = kLengthSizes[data[0] % 4];
  size_t chunk = 1 + data[1] % 97;
  const uint8_t* frame = data + 2;
  size_t frameSize = size - 2;
  uint64_t start = 1000 + data[1] % 32;  // where the frame lies decides how its blocks are aligned
  FoundDamages chunked;
  chunked.bounds = FrameBounds{start, start + frameSize};
  FrameScan scan;
  scan.report = CollectDamage;
  scan.context = &chunked;
  // Without framing, the frame may be one written with start codes.
  bool startCodes = lengthSize == 0 && (data[0] & 4) != 0;
  StartFrameScan(scan, lengthSize, start, start + frameSize);
  scan.startCodes = startCodes;
  for (size_t i = 0; i < frameSize; i += chunk) {
    FeedFrameScan(scan, frame + i, frameSize - i < chunk ? frameSize - i : chunk);
  }
  FinishFrameScan(scan);
  FoundDamages whole;
  whole.bounds = chunked.bounds;
  scan.context = &whole;
  StartFrameScan(scan, lengthSize, start, start + frameSize);
  scan.startCodes = startCodes;
  ScanWholeFrame(scan, frame, frameSize);
  if (!SameDamages(chunked, whole)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource memory{data, size};
  ByteSource source = MakeMemorySource(memory);
  CheckOptions options;
  options.durationMarginSeconds = size > 0 ? data[size - 1] % 4 : 2;
  CheckResult result = CheckFlv(source, options);
  FileReport report{"fuzz.flv", result};
  tarvic::FormatJsonReport({report}, result.exitCode);

  WalkThroughATinyBuffer(data, size);
  ScanAsOneFrame(data, size);

  MetaData meta;
  ParseScriptTag(data, size, &meta);

  if (size < 512) {
    std::string line(reinterpret_cast<const char*>(data), size);
    ParseTarvicArguments(SplitWindowsArguments(line, ProgramNameLength(line, "")), line);
  }
  return 0;
}
