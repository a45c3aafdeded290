// libFuzzer entry: repair and split of hostile bytes never crash, and what repair writes is sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "edit_plan.h"
#include "flv_checker.h"
#include "flv_writer.h"
#include "pellam_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteVector output;
  if (RepairInMemory(data, size, &output)) {
    MemorySource memory{output.data(), output.size()};
    ByteSource source = MakeMemorySource(memory);
    // Pellam keeps an output only when the checker calls it sound; a plan that writes an unsound
    // one would throw away the user's repair, so it counts as a bug here.
    if (CheckFlv(source, CheckOptions()).exitCode != kExitSound) std::abort();
  }
  MemorySource memory{data, size};
  ByteSource source = MakeMemorySource(memory);
  SplitLimit limit{size > 0 && (data[0] & 1) ? SplitUnit::kBytes : SplitUnit::kMilliseconds,
                   1 + size % 5000};
  EditPlan plan = PlanSplit(source, limit);
  for (const PartPlan& part : plan.parts) SummarizePart(source, plan, part);
  // The planning of a list gives the same parts as the planning of the file.
  EditPlan again = PlanSplit(ListTags(source), limit);
  if (again.parts.size() != plan.parts.size() || again.keep != plan.keep) std::abort();
  return 0;
}
