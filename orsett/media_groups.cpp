// The media search: one tag walk a file for its media hash, the checker for the few that share
// one, then a tag-by-tag comparison before anything is offered.
#include "media_groups.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "flv/amf0.h"
#include "flv/findings.h"
#include "flv/flv_checker.h"
#include "flv/flv_tags.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// --- One file's media print ----------------------------------------------------------------

struct PrintWalk {
  // Borrowed from ReadMediaPrint, which also creates and frees the hash state below.
  MediaPrint* print = nullptr;
  bool metadataSeen = false;
  // The value so far seeds the next hash, so the order of the tags counts as well as their
  // content.
  uint64_t chained = 0;     // the hash over the media tags so far
  // Lets a closing end-of-sequence tag be left out of the copy hash without a second walk.
  uint64_t beforeLast = 0;  // the same before the last media tag
  // Each media tag overwrites this, so after the walk it speaks of the last one; script tags leave
  // it alone.
  bool lastEndsSequence = false;
  std::vector<uint8_t> scriptBody;
  XXH3_state_t* state = nullptr;  // for a body the buffer does not hold whole
};

// Type fills the upper 32 bits and timestamp the lower, so equal bodies at different times hash
// differently. Type 9 at timestamp 40 gives 9 * 4294967296 + 40 = 38654705704.
uint64_t TagSeed(const FlvTag& tag) { return (uint64_t(tag.type) << 32) | tag.timestamp; }

// A body in the buffer is hashed in one call; a larger one through the streaming state.
bool HashTagBody(TagWalker& walker, const FlvTag& tag, XXH3_state_t* state, uint64_t* hash) {
  // An empty body has nothing to peek at, but its type and timestamp still count through the seed.
  if (tag.dataSize == 0) {
    *hash = XXH3_64bits_withSeed(nullptr, 0, TagSeed(tag));
    return true;
  }
  size_t available = 0;
  const uint8_t* bytes = PeekTagBody(walker, tag, tag.dataOffset, &available);
  if (bytes == nullptr) return false;
  if (available == tag.dataSize) {
    *hash = XXH3_64bits_withSeed(bytes, available, TagSeed(tag));
    return true;
  }
  // XXH3 gives the same value for the same bytes and seed whether fed at once or in pieces. Two
  // copies of a tag therefore hash alike even when the buffer held one whole and the other only in
  // part.
  XXH3_64bits_reset_withSeed(state, TagSeed(tag));
  uint64_t offset = tag.dataOffset;
  // Relies on each successful peek giving at least one byte and none beyond the body; otherwise
  // the loop would stall or hash bytes of what follows.
  while (offset < TagBodyEnd(tag)) {
    bytes = PeekTagBody(walker, tag, offset, &available);
    if (bytes == nullptr) return false;
    XXH3_64bits_update(state, bytes, available);
    offset += available;
  }
  *hash = XXH3_64bits_digest(state);
  return true;
}

// Fills only the fields SeeksBetter later ranks by. Each early return leaves them as they were, so
// a file whose metadata cannot be read or parsed still gets its media hash.
void ReadMetadata(PrintWalk& walk, TagWalker& walker, const FlvTag& tag) {
  // The size comes from the file itself, so it is held against the limit before the buffer is
  // sized by it.
  if (walk.metadataSeen || tag.dataSize > kScriptBodyLimit) return;
  walk.scriptBody.resize(tag.dataSize);
  if (!ReadTagBody(walker, tag, tag.dataOffset, walk.scriptBody.data(), tag.dataSize)) return;
  MetaData meta;
  if (ParseScriptTag(walk.scriptBody.data(), tag.dataSize, &meta) != ScriptKind::kMetaData) return;
  // Set only after a successful parse, so a script tag of another kind does not keep a later
  // metadata tag from being read.
  walk.metadataSeen = true;
  walk.print->keyframeIndex = meta.hasKeyframeIndex;
  walk.print->metadataEntries = meta.entries;
}

// Script tags are turned aside before hashing and counting, so files that differ only in metadata
// end with equal hashes and tag counts. False passes on that a media body could not be read.
bool VisitTag(void* context, TagWalker& walker, const FlvTag& tag) {
  PrintWalk& walk = *static_cast<PrintWalk*>(context);
  if (tag.type == kFlvScriptTag) {
    ReadMetadata(walk, walker, tag);
    return true;
  }
  uint64_t tagHash = 0;
  if (!HashTagBody(walker, tag, walk.state, &tagHash)) return false;
  // Must be saved before chained moves on: after tags A, B and C this covers A and B, and chained
  // covers all three.
  walk.beforeLast = walk.chained;
  walk.chained = XXH3_64bits_withSeed(&tagHash, sizeof tagHash, walk.chained);
  MediaPrint& print = *walk.print;
  print.tags++;
  // Taken at exactly this count. A file with fewer media tags gets no head hash, and
  // FindMediaCopies leaves such files out.
  if (print.tags == kMediaHeadTags) print.headHash = walk.chained;
  walk.lastEndsSequence = tag.type == kFlvVideoTag && IsSequenceEnd(tag.media);
  return true;
}

// --- Comparing two files tag by tag --------------------------------------------------------

struct MediaCursor {
  BufferedReader* reader = nullptr;
  TagWalker walker;
  bool started = false;
};

bool StartCursor(MediaCursor& cursor, const ByteSource& source, BufferedReader& reader) {
  // A reader used before keeps its buffer size, and a fresh one gets four times kJumpReadSize, so
  // readers kept between calls can be passed in again.
  InitReader(reader, source, reader.capacity > 0 ? reader.capacity : kJumpReadSize * 4);
  // The cursor holds the reader's address, so the reader must outlive it and stay in place.
  cursor.reader = &reader;
  FlvHeader header;
  if (ReadFlvHeader(reader, &header) != FlvHeaderStatus::kOk) return false;
  StartTagWalk(cursor.walker, reader, header.dataOffset);
  return true;
}

// A clean end is kept apart from a walk that broke off: two files that both reach kEnd agree on
// their length, while two that are both kBroken prove nothing.
enum class NextMedia { kTag, kEnd, kBroken };

// Passes over script tags, so files with different metadata, or a different number of metadata
// tags, still stay in step.
NextMedia NextMediaTag(MediaCursor& cursor, FlvTag* tag) {
  for (;;) {
    TagWalkStatus status = NextTag(cursor.walker, tag);
    if (status == TagWalkStatus::kEnd || status == TagWalkStatus::kEndAfterBody)
      return NextMedia::kEnd;
    if (status != TagWalkStatus::kTag) return NextMedia::kBroken;
    if (tag->type != kFlvScriptTag) return NextMedia::kTag;
  }
}

// The caller must have found the two sizes equal, because the loop is bounded by the first tag's
// size alone.
bool SameBodies(MediaCursor& first, const FlvTag& a, MediaCursor& second, const FlvTag& b) {
  uint64_t done = 0;
  while (done < a.dataSize) {
    size_t fromFirst = 0, fromSecond = 0;
    const uint8_t* x = PeekTagBody(first.walker, a, a.dataOffset + done, &fromFirst);
    const uint8_t* y = PeekTagBody(second.walker, b, b.dataOffset + done, &fromSecond);
    // A body that cannot be read counts as different, so a read failure never confirms a match.
    if (x == nullptr || y == nullptr) return false;
    // The buffers fill independently, so only the shorter stretch is compared. With 300 and 200
    // bytes ready the step is 200, and the other 100 of the first are peeked again on the next
    // pass.
    size_t step = std::min(fromFirst, fromSecond);
    if (std::memcmp(x, y, step) != 0) return false;
    done += step;
  }
  return true;
}

// The header fields are compared first, which spares reading bodies that cannot match and gives
// SameBodies the equal sizes it needs.
bool SameTag(MediaCursor& first, const FlvTag& a, MediaCursor& second, const FlvTag& b) {
  return a.type == b.type && a.timestamp == b.timestamp && a.dataSize == b.dataSize &&
         SameBodies(first, a, second, b);
}

// --- The search ----------------------------------------------------------------------------

// A listed file opened through the file layer, with what is read of it counted.
class CountedFile : public OpenedFile {
 public:
  // Takes over the file but only borrows the counts, which must outlive this object.
  CountedFile(std::unique_ptr<OpenedFile> file, FinderCounts* counts)
      : file_(std::move(file)), counts_(counts) {}
  int64_t ReadAt(uint64_t offset, uint8_t* dst, size_t size) const override {
    int64_t got = file_->ReadAt(offset, dst, size);
    // End of file and errors come as zero or less; they add nothing and reach the caller
    // unchanged.
    if (got > 0) counts_->bytesRead += static_cast<uint64_t>(got);
    return got;
  }
  bool CurrentSize(uint64_t* size) const override { return file_->CurrentSize(size); }
  bool Describe(FileDescription* description) const override {
    return file_->Describe(description);
  }
  uint64_t OpenedSize() const override { return file_->OpenedSize(); }

 private:
  std::unique_ptr<OpenedFile> file_;
  FinderCounts* counts_;
};

// The verdict is remembered, so a candidate that turns up in several runs goes through the checker
// once at most.
enum class Soundness : uint8_t { kUnknown, kSound, kFaulty };

struct Candidate {
  ListedFile file;  // only FLV files become candidates, so only their paths are held
  MediaPrint print;
  Soundness soundness = Soundness::kUnknown;
  bool dropped = false;  // could not be read again, or changed
};

// The search passes indices into candidates around, and holds references to its elements.
// PrintFiles is the one step that adds to it; growing or erasing later would break both.
struct MediaSearch {
  FileSystem& access;
  const FinderControl& control;
  // The order makes a lower index mean an earlier path, which the tie-breaks and index sorts below
  // use.
  std::vector<Candidate> candidates;  // sorted by path
  BufferedReader reader;              // the one pass's buffer, kept from file to file
  // CompareCandidates has two files open at once, and each needs a buffer of its own.
  BufferedReader firstReader, secondReader;
  MediaFindings findings;
};

using Indices = std::vector<size_t>;

// A null flag means the search cannot be cancelled. Relaxed order is enough because no other data
// is handed over with the flag.
bool Cancelled(const MediaSearch& search) {
  return search.control.cancel != nullptr && search.control.cancel->load(std::memory_order_relaxed);
}

void ShowProgress(MediaSearch& search) {
  if (search.control.report != nullptr)
    search.control.report(search.control.context, search.findings.counts);
}

// An open listed file, still of its listed size; null (and the reason kept) when not. identity
// (may be null) gets the file's.
std::unique_ptr<OpenedFile> OpenListed(MediaSearch& search, const ListedFile& file,
                                       std::string* reason, FileId* identity = nullptr) {
  OpenRules rules;
  rules.origin = NameOrigin::kListed;
  rules.pattern = ReadPattern::kThrough;
  OpenError error;
  std::unique_ptr<OpenedFile> opened = search.access.Open(file.path, rules, &error);
  if (opened == nullptr) {
    *reason = error.message;
    return nullptr;
  }
  // Counted before the size test, so a file turned away as changed still counts as opened.
  ++search.findings.counts.filesOpened;
  FileDescription description;
  // Everything later reads up to the listed size, so a file that has grown or shrunk is refused.
  // An edit that keeps the size passes this test and is left to the comparison of bytes.
  if (!opened->Describe(&description) || description.size != file.size) {
    *reason = "changed while scanned";
    return nullptr;
  }
  if (identity != nullptr) *identity = description.identity;
  // Wrapped so that whatever the walk, the checker or a comparison reads from here on is added to
  // the counts.
  return std::make_unique<CountedFile>(std::move(opened), &search.findings.counts);
}

// The file as the checker's byte source, up to the size it was listed with.
ByteSource SourceOver(const OpenedFile& opened, uint64_t size) { return ByteSource{&opened, size}; }

// The early return keeps a file from being listed as unreadable twice, and its first reason stays.
// The candidate is marked, not erased, so the indices of the others still hold.
void DropCandidate(MediaSearch& search, Candidate& candidate, const std::string& reason) {
  if (candidate.dropped) return;
  candidate.dropped = true;
  search.findings.unreadable.push_back({candidate.file.path, reason});
}

// The files that take part: FLV names, no exact twin but the group's first, no byte-wise copy.
std::vector<ListedFile> FilesTakingPart(const FileListing& files, const DuplicateReport& exact) {
  // Exact twins hold the same media, so reading one of them is enough. Of a group a.flv, b.flv,
  // c.flv only a.flv goes on, and GatherFindings brings the others back where they matter.
  std::set<std::string> passedOver;
  for (const std::vector<std::string>& group : exact.groups)
    passedOver.insert(group.begin() + 1, group.end());
  for (const IncompleteCopy& copy : exact.incompletes) passedOver.insert(copy.path);
  for (const UnreadableFile& file : exact.unreadable) passedOver.insert(file.path);
  std::vector<ListedFile> taking;
  std::string path;
  for (size_t i = 0; i < files.files.size(); i++) {
    const FileListing::File& file = files.files[i];
    // Size and name are tested first, so the full path is built only for non-empty files with an
    // FLV name.
    if (file.size == 0 || !HasFlvName(std::string(ListedNameOf(files, i)))) continue;
    SetToListedPath(files, i, path);
    if (passedOver.count(path) == 0) taking.push_back({path, file.size, file.lastWriteTime});
  }
  // Besides serving the removal of repeats below, this order decides which of several hard links
  // stands for the file.
  std::sort(taking.begin(), taking.end(),
            [](const ListedFile& a, const ListedFile& b) { return a.path < b.path; });
  // A path listed twice (a folder named twice) is walked once.
  taking.erase(
      std::unique(taking.begin(), taking.end(),
                  [](const ListedFile& a, const ListedFile& b) { return a.path == b.path; }),
      taking.end());
  return taking;
}

// Multiplication binds before the exclusive or, so the volume is spread over the 64 bits and then
// mixed with the index. A collision costs only a comparison, since the set still compares the
// identities themselves.
struct IdentityHash {
  size_t operator()(const FileId& identity) const {
    return std::hash<uint64_t>()(identity.volume * 0x9E3779B97F4A7C15ull ^ identity.index);
  }
};

void PrintFiles(MediaSearch& search, std::vector<ListedFile> taking) {
  // Names of one file (hard links) count once, under the first path, as in the exact search.
  std::unordered_set<FileId, IdentityHash> seen;
  for (ListedFile& file : taking) {
    // Leaves candidates half filled; Find then returns no groups at all.
    if (Cancelled(search)) return;
    std::string reason;
    FileId identity;
    std::unique_ptr<OpenedFile> opened = OpenListed(search, file, &reason, &identity);
    if (opened == nullptr) {
      search.findings.unreadable.push_back({file.path, reason});
      continue;
    }
    // The identity is known only once the file is open, so a further hard link costs an open but
    // no walk.
    if (!seen.insert(identity).second) continue;
    ByteSource source = SourceOver(*opened, file.size);
    MediaPrint print = ReadMediaPrint(source, search.reader);
    // Closed before the next open, so this pass holds one file at a time. source points at the
    // closed file and must not be used after this.
    opened.reset();
    // A file that is no FLV, one whose walk broke off and one without media tags are left out
    // quietly; they do not go to unreadable.
    if (print.walked && print.tags > 0) search.candidates.push_back({std::move(file), print});
    ShowProgress(search);
  }
}

// Runs the checker on first demand and keeps the answer. ConfirmRun and FindCopiesInRun ask only
// about files whose hashes already match another's, which keeps full checks few.
bool IsSound(MediaSearch& search, Candidate& candidate) {
  if (candidate.soundness != Soundness::kUnknown) return candidate.soundness == Soundness::kSound;
  std::string reason;
  std::unique_ptr<OpenedFile> opened = OpenListed(search, candidate.file, &reason);
  if (opened == nullptr) {
    DropCandidate(search, candidate, reason);
    // Recorded as faulty as well as dropped, so the next call answers without trying to open the
    // file again.
    candidate.soundness = Soundness::kFaulty;
    return false;
  }
  ByteSource source = SourceOver(*opened, candidate.file.size);
  candidate.soundness = IsSoundFlv(source, search.reader) ? Soundness::kSound : Soundness::kFaulty;
  opened.reset();
  ShowProgress(search);
  return candidate.soundness == Soundness::kSound;
}

// Opens two candidates and compares their first count media tags.
bool CompareCandidates(MediaSearch& search, Candidate& first, Candidate& second, uint64_t count) {
  // A false result means either that the media differ or that a file could not be used; callers
  // tell the two apart by the dropped flag.
  std::string reason;
  std::unique_ptr<OpenedFile> a = OpenListed(search, first.file, &reason);
  if (a == nullptr) {
    DropCandidate(search, first, reason);
    return false;
  }
  std::unique_ptr<OpenedFile> b = OpenListed(search, second.file, &reason);
  if (b == nullptr) {
    DropCandidate(search, second, reason);
    return false;
  }
  // The sources point at the files a and b own, so both must stay open until the comparison is
  // done.
  ByteSource sourceA = SourceOver(*a, first.file.size);
  ByteSource sourceB = SourceOver(*b, second.file.size);
  bool same = SameMediaTags(sourceA, search.firstReader, sourceB, search.secondReader, count);
  a.reset();
  b.reset();
  ShowProgress(search);
  return same;
}

// Runs of candidates (sorted by key) that share a key.
template <typename Key>
std::vector<Indices> RunsSharing(const MediaSearch& search, Indices order, Key key) {
  // std::sort does not keep the order of equal keys, so ties are broken by index. Each run then
  // comes out in path order, the same every time.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return key(search.candidates[a]) != key(search.candidates[b])
               ? key(search.candidates[a]) < key(search.candidates[b])
               : a < b;
  });
  std::vector<Indices> runs;
  // For sorted keys 5, 5, 7, 8, 8, 8 low takes the values 0, 2 and 3. Positions 0 to 1 and 3 to 5
  // become runs, and the lone 7 is passed over.
  for (size_t low = 0; low < order.size();) {
    size_t high = low + 1;
    while (high < order.size() &&
           key(search.candidates[order[high]]) == key(search.candidates[order[low]]))
      high++;
    if (high - low >= 2) runs.push_back(Indices(order.begin() + low, order.begin() + high));
    low = high;
  }
  return runs;
}

MediaMember MemberOf(const Candidate& candidate) {
  return {candidate.file.path, candidate.print.keyframeIndex, candidate.print.metadataEntries,
          candidate.file.lastWriteTime};
}

// One member of a side-by-side comparison: its open file, its own buffer and its tag walk.
struct SideBySide {
  size_t index = 0;  // into candidates
  std::unique_ptr<OpenedFile> opened;
  // Points at the file that opened owns, so it is of use only while that file is open.
  ByteSource source;
  BufferedReader reader;
  // Once started it holds the address of the reader in this same object, so a started member must
  // not be moved or copied.
  MediaCursor cursor;
  // The media tag the cursor stands on, written by AgreeingWithFirst and compared by
  // KeepAgreeingTags.
  FlvTag tag;
};

// Keeps the members whose current tag agrees with the first's (type, timestamp, size, body);
// the others are moved to parted.
void KeepAgreeingTags(std::vector<SideBySide*>& active, std::vector<SideBySide*>& parted) {
  // active must not be empty. The reference stays good while active is rebuilt, because active
  // holds pointers and the tag lives in the member.
  const FlvTag& first = active[0]->tag;
  std::vector<SideBySide*> agreeing = {active[0]};
  for (size_t k = 1; k < active.size(); k++) {
    const FlvTag& tag = active[k]->tag;
    bool same = tag.type == first.type && tag.timestamp == first.timestamp &&
                tag.dataSize == first.dataSize;
    (same ? agreeing : parted).push_back(active[k]);
  }
  active = agreeing;
  // All remaining members go through the body together, so the first is read once however many it
  // is compared with. A member that parts midway is not read further.
  for (uint64_t done = 0; done < first.dataSize && active.size() >= 2;) {
    std::vector<const uint8_t*> bytes(active.size());
    size_t step = SIZE_MAX;
    for (size_t k = 0; k < active.size(); k++) {
      size_t available = 0;
      bytes[k] = PeekTagBody(active[k]->cursor.walker, active[k]->tag,
                             active[k]->tag.dataOffset + done, &available);
      // The shortest stretch sets the step: with 500, 300 and 400 bytes ready, 300 are compared
      // and the rest is peeked again.
      step = std::min(step, bytes[k] == nullptr ? 0 : available);
    }
    if (step == 0) {  // the first could not be read: nobody is confirmed by it
      parted.insert(parted.end(), active.begin() + 1, active.end());
      active.resize(1);
      return;
    }
    agreeing = {active[0]};
    for (size_t k = 1; k < active.size(); k++) {
      bool same = std::memcmp(bytes[k], bytes[0], step) == 0;
      (same ? agreeing : parted).push_back(active[k]);
    }
    active = agreeing;
    done += step;
  }
}

// Walks the members in step, each file read once: the ones whose media tags all agree with the
// first's, to the end, come back (the first among them); the rest go to others.
Indices AgreeingWithFirst(MediaSearch& search, std::vector<SideBySide>& members, Indices& others) {
  // These pointers lead into members, which must not grow or shrink until the walk is over.
  std::vector<SideBySide*> active, parted;
  for (SideBySide& member : members) active.push_back(&member);
  bool ended = false;
  while (active.size() >= 2 && !Cancelled(search)) {
    // Every active member moves on by one media tag a turn, so the first's tag n is always held
    // against the others' tag n.
    NextMedia firstStep = NextMediaTag(active[0]->cursor, &active[0]->tag);
    std::vector<SideBySide*> still = {active[0]};
    for (size_t k = 1; k < active.size(); k++) {
      // A member whose outcome differs is parted, for example one that ends while the first still
      // has a tag.
      NextMedia step = NextMediaTag(active[k]->cursor, &active[k]->tag);
      (step == firstStep ? still : parted).push_back(active[k]);
    }
    if (firstStep == NextMedia::kBroken) {  // the first changed since its walk
      DropCandidate(search, search.candidates[active[0]->index], "changed while read");
      parted.insert(parted.end(), still.begin() + 1, still.end());
      active.resize(1);
      break;
    }
    active = still;
    // Those left in active ended on the same turn after agreeing on each tag before it. This is
    // the only way to be confirmed.
    if (firstStep == NextMedia::kEnd) {
      ended = true;
      break;
    }
    KeepAgreeingTags(active, parted);
    ShowProgress(search);
  }
  Indices agreeing;
  if (ended && active.size() >= 2) {
    for (SideBySide* member : active) agreeing.push_back(member->index);
  } else {
    // Cancelled, or no longer enough members: agreement up to here proves nothing, so the others
    // go back. The first is in neither list, and ConfirmRun deals with it.
    for (size_t k = 1; k < active.size(); k++) parted.push_back(active[k]);
  }
  for (SideBySide* member : parted) others.push_back(member->index);
  return agreeing;
}

// Opens a batch (the run's first and up to kMaxFilesOpen - 1 others) and compares it side by side.
Indices CompareBatch(MediaSearch& search, const Indices& batch, Indices& others) {
  std::vector<SideBySide> members;
  members.reserve(batch.size());  // each member's source points into it: it never moves
  for (size_t index : batch) {
    Candidate& candidate = search.candidates[index];
    std::string reason;
    std::unique_ptr<OpenedFile> opened = OpenListed(search, candidate.file, &reason);
    if (opened == nullptr) {
      DropCandidate(search, candidate, reason);
      continue;
    }
    members.emplace_back();
    SideBySide& member = members.back();
    member.index = index;
    member.opened = std::move(opened);
    member.source = SourceOver(*member.opened, candidate.file.size);
    if (!StartCursor(member.cursor, member.source, member.reader)) {
      DropCandidate(search, candidate, "changed while read");
      // Only the newest member goes, so the earlier ones keep their addresses.
      members.pop_back();
    }
  }
  Indices agreeing;
  // When the run's first could not be opened, members[0] is some other file and the batch lacks
  // what it was to be compared with. Its members then go back for another round.
  if (!members.empty() && members[0].index == batch[0]) {
    agreeing = AgreeingWithFirst(search, members, others);
  } else {
    for (const SideBySide& member : members) others.push_back(member.index);
  }
  return agreeing;
}

// One run of equal hashes: the files are compared side by side with the run's first, in batches
// that each hold it; those that differ (a collision, or a file changed since) are compared again
// among themselves.
void ConfirmRun(MediaSearch& search, Indices run, std::vector<Indices>& confirmed) {
  // Equal hashes alone are not enough: a file the checker faults is never offered as a match, so
  // it leaves before any comparison.
  Indices sound;
  for (size_t index : run) {
    if (IsSound(search, search.candidates[index])) sound.push_back(index);
  }
  // Each round settles sound[0]: it is confirmed with its equals, found to be alone, or dropped.
  // It never enters live, so the list shrinks and the loop ends.
  while (sound.size() >= 2 && !Cancelled(search)) {
    size_t first = sound[0];
    Indices same = {first}, others;
    // One place in each batch belongs to the first. If kMaxFilesOpen were 4, seven files would
    // make two batches: the first with 1 to 3, then the first with 4 to 6.
    for (size_t start = 1; start < sound.size(); start += kMaxFilesOpen - 1) {
      size_t end = std::min(sound.size(), start + kMaxFilesOpen - 1);
      Indices batch = {first};
      batch.insert(batch.end(), sound.begin() + start, sound.begin() + end);
      Indices agreeing = CompareBatch(search, batch, others);
      // agreeing starts with the first, which same holds already, so it is skipped.
      if (!agreeing.empty()) same.insert(same.end(), agreeing.begin() + 1, agreeing.end());
      if (search.candidates[first].dropped) {
        // The later batches have not been compared yet; without this their files would be lost
        // from the search.
        others.insert(others.end(), sound.begin() + end, sound.end());
        break;
      }
    }
    Indices live;
    for (size_t index : others) {
      // Dropped files are already listed as unreadable and take no further part.
      if (!search.candidates[index].dropped && index != first) live.push_back(index);
    }
    if (search.candidates[first].dropped) {
      // What earlier batches matched was matched against a file that has since been dropped, so
      // those files are compared again without it.
      live.insert(live.end(), same.begin() + 1, same.end());
    } else if (same.size() >= 2) {
      std::sort(same.begin(), same.end());
      confirmed.push_back(same);
    }
    // Back in path order, so the next round's first is the earliest path left.
    std::sort(live.begin(), live.end());
    sound = live;
  }
}

std::vector<Indices> FindEqualMedia(MediaSearch& search) {
  Indices all(search.candidates.size());
  for (size_t i = 0; i < all.size(); i++) all[i] = i;
  std::vector<Indices> confirmed;
  // The tag count joins the hash in the key, so files of different length never share a run. A
  // shared key is still only a reason to compare.
  auto key = [](const Candidate& c) { return std::make_pair(c.print.hash, c.print.tags); };
  for (Indices& run : RunsSharing(search, all, key)) {
    if (Cancelled(search)) break;
    ConfirmRun(search, run, confirmed);
  }
  return confirmed;
}

// The complete file a copy's media tags begin: the most media tags first, then the first path.
bool BetterComplete(const Candidate& a, const Candidate& b) {
  // Paths differ between candidates, so the order is complete and the chosen file does not vary
  // from run to run.
  if (a.print.tags != b.print.tags) return a.print.tags > b.print.tags;
  return a.file.path < b.file.path;
}

// Files whose first kMediaHeadTags media tags hash alike: each is paired with the larger ones,
// best first, until one is found to begin with all of its media tags.
void FindCopiesInRun(MediaSearch& search, Indices run, std::vector<size_t>& completeOf) {
  // Longest first, so a possible complete file for position c stands somewhere before it. Position
  // 0 has none, which is why the loop starts at 1.
  std::sort(run.begin(), run.end(), [&](size_t a, size_t b) {
    return BetterComplete(search.candidates[a], search.candidates[b]);
  });
  for (size_t c = 1; c < run.size() && !Cancelled(search); c++) {
    Candidate& copy = search.candidates[run[c]];
    for (size_t k = 0; k < c; k++) {
      Candidate& complete = search.candidates[run[k]];
      // The other file must go on for longer, not merely as long. A file of 500 tags and one of
      // 501 that closes with an end of sequence both have copyTags 500, so they are not paired.
      if (complete.print.copyTags <= copy.print.copyTags || complete.dropped) continue;
      if (!IsSound(search, complete)) continue;
      // A faulty copy ends its own search, since no other partner would change that; a faulty
      // complete file, just above, only moves on to the next one.
      if (!IsSound(search, copy)) break;
      // Compares up to the copy's copyTags, which leaves out its closing end-of-sequence tag: the
      // complete file has further media at that place.
      if (CompareCandidates(search, copy, complete, copy.print.copyTags)) {
        completeOf[run[c]] = run[k];
        break;
      }
      if (copy.dropped) break;
    }
  }
}

std::vector<size_t> FindMediaCopies(MediaSearch& search) {
  // SIZE_MAX marks a candidate for which no complete file was found.
  std::vector<size_t> completeOf(search.candidates.size(), SIZE_MAX);
  Indices longEnough;
  for (size_t i = 0; i < search.candidates.size(); i++) {
    // Anything shorter lacks enough media tags to be matched by its head, so it is never called an
    // incomplete copy.
    if (search.candidates[i].print.copyTags >= kMediaHeadTags) longEnough.push_back(i);
  }
  auto key = [](const Candidate& c) { return c.print.headHash; };
  for (Indices& run : RunsSharing(search, longEnough, key)) {
    if (Cancelled(search)) break;
    bool severalLengths = false;
    for (size_t index : run)
      severalLengths |= search.candidates[index].print.tags != search.candidates[run[0]].print.tags;
    // A run whose files all have the same number of media tags is skipped whole, before any of
    // them is checked or compared.
    if (severalLengths) FindCopiesInRun(search, run, completeOf);
  }
  return completeOf;
}

// Runs after both searches, because a file confirmed as equal can still be dropped while copies
// are looked for. The dropped flags are final only here.
void GatherFindings(MediaSearch& search, const std::vector<Indices>& equal,
                    const std::vector<size_t>& completeOf, const DuplicateReport& exact) {
  MediaFindings& findings = search.findings;
  for (const Indices& members : equal) {
    MediaGroup group;
    for (size_t index : members) {
      if (!search.candidates[index].dropped)
        group.members.push_back(MemberOf(search.candidates[index]));
    }
    std::sort(group.members.begin(), group.members.end(),
              [](const MediaMember& a, const MediaMember& b) { return a.path < b.path; });
    // Dropped members may have left a group with one file, which is no longer a group. The test
    // also gives the sort below a members[0] to compare.
    if (group.members.size() >= 2) findings.groups.push_back(group);
  }
  std::sort(findings.groups.begin(), findings.groups.end(),
            [](const MediaGroup& a, const MediaGroup& b) {
              return a.members[0].path < b.members[0].path;
            });
  // A copy that stands for an exact group brings the group's other files along.
  std::unordered_map<std::string, const std::vector<std::string>*> exactGroupOf;
  // Only the first of an exact group took part, so its path is the one key needed. The pointers
  // lead into exact, which must stay unchanged meanwhile.
  for (const std::vector<std::string>& group : exact.groups) exactGroupOf[group[0]] = &group;
  for (size_t copy = 0; copy < completeOf.size(); copy++) {
    const Candidate& candidate = search.candidates[copy];
    if (completeOf[copy] == SIZE_MAX || candidate.dropped) continue;
    const std::string& completePath = search.candidates[completeOf[copy]].file.path;
    auto twins = exactGroupOf.find(candidate.file.path);
    if (twins == exactGroupOf.end()) {
      findings.incompletes.push_back({candidate.file.path, completePath});
      continue;
    }
    // If b.flv stands for b.flv and c.flv and begins a.flv, both are listed as incomplete copies
    // of a.flv.
    for (const std::string& path : *twins->second)
      findings.incompletes.push_back({path, completePath});
  }
  std::sort(findings.incompletes.begin(), findings.incompletes.end(),
            [](const IncompleteCopy& a, const IncompleteCopy& b) { return a.path < b.path; });
  std::sort(findings.unreadable.begin(), findings.unreadable.end(),
            [](const UnreadableFile& a, const UnreadableFile& b) { return a.path < b.path; });
}

MediaFindings Find(const FileListing& files, const DuplicateReport& exact, FileSystem& access,
                   const FinderControl& control) {
  MediaSearch search{access, control, {}, {}, {}, {}, {}};
  // Counting goes on from the exact search, so the progress does not fall back to zero.
  search.findings.counts = exact.counts;
  PrintFiles(search, FilesTakingPart(files, exact));
  std::vector<Indices> equal = FindEqualMedia(search);
  std::vector<size_t> completeOf = FindMediaCopies(search);
  ShowProgress(search);
  // The steps above return early when cancelled, so what they found may be partial. It is thrown
  // away and only the counts are kept.
  if (Cancelled(search)) {
    MediaFindings cancelled;
    cancelled.counts = search.findings.counts;
    cancelled.cancelled = true;
    return cancelled;
  }
  GatherFindings(search, equal, completeOf, exact);
  return search.findings;
}

// The signature and version before the buffer is filled: a file named .flv that is none costs
// nine bytes, not a buffer's worth.
bool StartsAsFlv(const ByteSource& source) {
  uint8_t header[kFlvFileHeaderSize];
  size_t got = 0;
  // ReadAt may give fewer bytes than asked for, so the header is gathered in a loop. A file too
  // short for a header, or a failed read, ends it with false.
  while (got < sizeof header) {
    int64_t count = source.file->ReadAt(got, header + got, sizeof header - got);
    if (count <= 0) return false;
    got += static_cast<size_t>(count);
  }
  return std::memcmp(header, "FLV\x01", 4) == 0;
}

}  // namespace

// Callers must test walked before they use the hashes: a file that is no FLV comes back without a
// walk, and a walk that broke off leaves a hash of only part of the file.
MediaPrint ReadMediaPrint(const ByteSource& source, BufferedReader& reader) {
  MediaPrint print;
  if (!StartsAsFlv(source)) return print;
  InitReader(reader, source);
  FlvHeader header;
  if (ReadFlvHeader(reader, &header) != FlvHeaderStatus::kOk) return print;
  PrintWalk walk;
  walk.print = &print;
  walk.state = XXH3_createState();
  // FindMediaGroups catches this and turns it into a failure text.
  if (walk.state == nullptr) throw std::bad_alloc();
  TagWalker walker;
  TagWalkStatus status = ForEachTag(walker, reader, header.dataOffset, VisitTag, &walk);
  XXH3_freeState(walk.state);
  print.walked = status == TagWalkStatus::kEnd || status == TagWalkStatus::kEndAfterBody;
  print.hash = walk.chained;
  // With 500 media tags, the last an end of sequence, copyTags is 499 and copyHash covers those
  // 499. Otherwise both describe the whole file. A lone end tag is kept, so the count does not
  // fall to zero.
  bool dropEnd = walk.lastEndsSequence && print.tags > 1;
  print.copyTags = dropEnd ? print.tags - 1 : print.tags;
  print.copyHash = dropEnd ? walk.beforeLast : walk.chained;
  return print;
}

// The two readers must be different objects, since both files are read in step.
bool SameMediaTags(const ByteSource& first, BufferedReader& firstReader, const ByteSource& second,
                   BufferedReader& secondReader, uint64_t count) {
  MediaCursor a, b;
  if (!StartCursor(a, first, firstReader) || !StartCursor(b, second, secondReader)) return false;
  FlvTag x, y;
  for (uint64_t compared = 0; compared < count; compared++) {
    NextMedia fromFirst = NextMediaTag(a, &x);
    NextMedia fromSecond = NextMediaTag(b, &y);
    if (fromFirst == NextMedia::kBroken || fromSecond == NextMedia::kBroken) return false;
    // When all tags are asked for, both files must end on the same turn. With a fixed count, an
    // end before that count is a mismatch.
    if (fromFirst == NextMedia::kEnd || fromSecond == NextMedia::kEnd)
      return count == kAllMediaTags && fromFirst == fromSecond;
    if (!SameTag(a, x, b, y)) return false;
  }
  // The count was reached; what follows in either file is not looked at.
  return true;
}

// Decides from the bytes of the two files alone, with no earlier findings. The checker is not run
// here, so soundness has to be asked for separately.
bool HoldsSameMedia(const ByteSource& kept, const ByteSource& copy, bool incomplete) {
  BufferedReader keptReader, copyReader;
  if (!incomplete) return SameMediaTags(kept, keptReader, copy, copyReader, kAllMediaTags);
  // An incomplete copy must meet the same terms as in FindCopiesInRun: enough media tags, fewer
  // than the kept file, and all of them equal to its beginning.
  MediaPrint copyPrint = ReadMediaPrint(copy, copyReader);
  MediaPrint keptPrint = ReadMediaPrint(kept, keptReader);
  return copyPrint.walked && keptPrint.walked && copyPrint.copyTags >= kMediaHeadTags &&
         keptPrint.copyTags > copyPrint.copyTags &&
         SameMediaTags(copy, copyReader, kept, keptReader, copyPrint.copyTags);
}

bool IsSoundFlv(const ByteSource& source, BufferedReader& reader) {
  // Any exit code but kExitSound counts as not sound.
  return CheckFlv(source, CheckOptions(), &reader).exitCode == kExitSound;
}

// A keyframe index outweighs everything else: an indexed file with 5 metadata entries beats one
// without an index that has 30. The later write time decides only when both are equal, and a full
// tie gives false.
bool SeeksBetter(const MediaMember& candidate, const MediaMember& best) {
  if (candidate.keyframeIndex != best.keyframeIndex) return candidate.keyframeIndex;
  if (candidate.metadataEntries != best.metadataEntries)
    return candidate.metadataEntries > best.metadataEntries;
  return candidate.lastWriteTime > best.lastWriteTime;
}

// Only a strictly better member replaces the one held, so a full tie keeps the earlier. The group
// must not be empty, as 0 is returned even then.
size_t SeekableMember(const MediaGroup& group) {
  size_t kept = 0;
  for (size_t i = 1; i < group.members.size(); i++) {
    if (SeeksBetter(group.members[i], group.members[kept])) kept = i;
  }
  return kept;
}

// Looks up just the first path of each exact group, the only one that can stand in a media group.
// With three exact groups, one of them represented there, the result is 2.
size_t ExactGroupsOnTheirOwn(const DuplicateReport& exact, const MediaFindings& media) {
  std::set<std::string> standing;
  for (const MediaGroup& group : media.groups) {
    for (const MediaMember& member : group.members) standing.insert(member.path);
  }
  size_t alone = 0;
  for (const std::vector<std::string>& group : exact.groups) alone += standing.count(group[0]) == 0;
  return alone;
}

bool HasFlvName(const std::string& path) {
  if (path.size() < 4) return false;
  // The length test above keeps this pointer within the string. Upper and lower case are both
  // taken, and a name that is nothing but the ending passes too.
  const char* end = path.c_str() + path.size() - 4;
  return end[0] == '.' && (end[1] == 'f' || end[1] == 'F') && (end[2] == 'l' || end[2] == 'L') &&
         (end[3] == 'v' || end[3] == 'V');
}

MediaFindings FindMediaGroups(const std::vector<ListedFile>& files, const DuplicateReport& exact,
                              FileSystem& access, const FinderControl& control) {
  FileListing listing;
  // The listing is made before the other overload's handlers are in force, so it needs its own for
  // this function to report failure by text as well.
  try {
    listing = CompactListing(files);
  } catch (...) {
    MediaFindings failed;
    failed.failure = "out of memory";
    return failed;
  }
  return FindMediaGroups(listing, exact, access, control);
}

MediaFindings FindMediaGroups(const FileListing& files, const DuplicateReport& exact,
                              FileSystem& access, const FinderControl& control) {
  // As the exact search: a report is whole, or says why it is not there.
  try {
    // Findings gathered before an exception are lost with Find's own data, so the caller gets a
    // failure text and never half a result.
    return Find(files, exact, access, control);
  } catch (const std::bad_alloc&) {
    MediaFindings failed;
    failed.failure = "out of memory";
    return failed;
  } catch (...) {
    MediaFindings failed;
    failed.failure = "internal failure";
    return failed;
  }
}
