// libFuzzer entry: repair and split of hostile bytes never crash, and what repair writes is sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "flv/flv_checker.h"
#include "pellam/edit_plan.h"
#include "pellam/flv_writer.h"
#include "pellam/pellam_run.h"

namespace {

uint64_t FramesIn(const ByteVector& file) {
  MemorySource memory{file.data(), file.size()};
  ByteSource source = MakeMemorySource(memory);
  uint64_t frames = 0;
  for (const TagRecord& tag : ListTags(source).tags) frames += tag.frame && tag.dataSize > 0;
  return frames;
}

// The metadata the plan tallied is the one a walk over the output's stretch finds.
void RequireTallyAsWalked(const ByteSource& source, const EditPlan& plan) {
  if (!plan.tallied) return;
  for (const PartPlan& part : plan.parts) {
    if (MetaDataBody(SummaryOfTally(part.tally)) != MetaDataBody(SummarizePart(source, plan, part)))
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource memory{data, size};
  ByteSource source = MakeMemorySource(memory);
  EditPlan repair = PlanRepair(source);
  if (!repair.parts.empty()) {
    ByteVector output;
    ByteSink sink = MakeVectorSink(output);
    // The writing walk must reach the very tags planning judged, jumping where it resynchronised.
    RequireTallyAsWalked(source, repair);
    PartSummary summary = PlannedSummary(source, repair, repair.parts[0]);
    if (WritePart(source, repair, repair.parts[0], summary, sink, WriteControl()) !=
        WriteStatus::kDone)
      std::abort();
    if (FramesIn(output) != repair.framesKept || output.size() != summary.fileSize) std::abort();
    MemorySource written{output.data(), output.size()};
    ByteSource outputSource = MakeMemorySource(written);
    // Pellam keeps an output only when the checker calls it sound; a plan that writes an unsound
    // one would throw away the user's repair, so it counts as a bug here.
    if (CheckFlv(outputSource, CheckOptions()).exitCode != kExitSound) std::abort();
  }
  SplitLimit limit{size > 0 && (data[0] & 1) ? SplitUnit::kBytes : SplitUnit::kMilliseconds,
                   1 + size % 5000};
  EditPlan plan = PlanSplit(source, limit);
  RequireTallyAsWalked(source, plan);
  // The planning of a list gives the same parts as the planning of the file.
  EditPlan again = PlanSplit(ListTags(source), limit);
  if (again.parts.size() != plan.parts.size() || again.keep != plan.keep) std::abort();
  return 0;
}
