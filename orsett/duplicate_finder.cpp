// The search: sizes first, then a short probe of each file, then side-by-side comparison of
// the few files that may still match. A byte is read only when no cheaper fact can decide.
#include "duplicate_finder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#define XXH_INLINE_ALL
#include <xxhash.h>

uint32_t AddListedFolder(FileListing& listing, std::string_view prefix) {
  FileListing::Folder folder;
  folder.start = listing.bytes.size();
  folder.length = static_cast<uint32_t>(prefix.size());
  listing.bytes.insert(listing.bytes.end(), prefix.begin(), prefix.end());
  listing.folders.push_back(folder);
  return static_cast<uint32_t>(listing.folders.size() - 1);
}

void AddListedFile(FileListing& listing, uint32_t folder, std::string_view name, uint64_t size,
                   uint64_t lastWriteTime) {
  FileListing::File file;
  file.nameStart = listing.bytes.size();
  file.nameLength = static_cast<uint32_t>(name.size());
  file.size = size;
  file.lastWriteTime = lastWriteTime;
  file.folder = folder;
  listing.bytes.insert(listing.bytes.end(), name.begin(), name.end());
  listing.files.push_back(file);
}

std::string_view ListedFolderOf(const FileListing& listing, size_t file) {
  const FileListing::Folder& folder = listing.folders[listing.files[file].folder];
  return std::string_view(listing.bytes.data() + folder.start, folder.length);
}

std::string_view ListedNameOf(const FileListing& listing, size_t file) {
  const FileListing::File& record = listing.files[file];
  return std::string_view(listing.bytes.data() + record.nameStart, record.nameLength);
}

void SetToListedPath(const FileListing& listing, size_t file, std::string& path) {
  path.assign(ListedFolderOf(listing, file));
  path.append(ListedNameOf(listing, file));
}

std::string ListedPath(const FileListing& listing, size_t file) {
  std::string path;
  SetToListedPath(listing, file, path);
  return path;
}

FileListing CompactListing(const std::vector<ListedFile>& files) {
  FileListing listing;
  listing.files.reserve(files.size());
  std::string_view lastFolder;
  uint32_t folder = 0;
  for (const ListedFile& file : files) {
    std::string_view path = file.path;
    size_t cut = path.find_last_of("/\\");
    cut = cut == std::string_view::npos ? 0 : cut + 1;
    if (listing.folders.empty() || path.substr(0, cut) != lastFolder) {
      lastFolder = path.substr(0, cut);
      folder = AddListedFolder(listing, lastFolder);
    }
    AddListedFile(listing, folder, path.substr(cut), file.size, file.lastWriteTime);
  }
  return listing;
}

namespace {

// Bytes read per file per step while files are compared side by side: small first, since
// different files mostly differ early, then larger for files that keep agreeing.
constexpr size_t kFirstChunk = kHeadSize;
constexpr size_t kLargestChunk = 256 << 10;
// Compared first in files long enough that it costs little beside the whole.
constexpr size_t kTailBlock = 4096;

constexpr uint32_t kNothingHeld = UINT32_MAX;

// Held for every file listed, so kept small: the probe lives inside, not on the heap.
struct Entry {
  uint64_t size = 0;
  uint32_t file = 0;             // index into the listing
  uint32_t held = kNothingHeld;  // where Search::held has the whole file, when it does
  char probeBytes[kProbeSize];   // the first min(size, kProbeSize) bytes, once read
  uint8_t probeLength = 0;
  bool probed = false;
  bool dropped = false;  // unreadable, changed, or another name of a file already listed
  int32_t group = -1;    // index into Search::groups
};

struct Search {
  const FileListing& listing;
  const ContentAccess& access;
  const FinderControl& control;
  std::vector<Entry> entries;  // sorted by path
  std::vector<std::vector<size_t>> groups;
  std::vector<char> held;  // whole small files read by their probe, at most kHeldContentBudget
  std::string path;        // the path being opened, its storage reused
  DuplicateReport report;
};

std::string PathOf(const Search& search, size_t index) {
  return ListedPath(search.listing, search.entries[index].file);
}

using Members = std::vector<size_t>;

std::string_view Probe(const Entry& entry) {
  return std::string_view(entry.probeBytes, entry.probeLength);
}

bool Cancelled(const Search& search) {
  return search.control.cancel != nullptr && search.control.cancel->load(std::memory_order_relaxed);
}

void ShowProgress(Search& search) {
  if (search.control.report != nullptr)
    search.control.report(search.control.context, search.report.counts);
}

void Drop(Search& search, size_t index, const std::string& reason) {
  Entry& entry = search.entries[index];
  if (entry.dropped) return;
  entry.dropped = true;
  search.report.unreadable.push_back({PathOf(search, index), reason});
}

// Opens an entry and makes sure it is still the size it was listed with.
void* OpenEntry(Search& search, size_t index, ReadPattern pattern, FileId* identity) {
  Entry& entry = search.entries[index];
  std::string reason;
  SetToListedPath(search.listing, entry.file, search.path);
  void* file = search.access.open(search.access.context, search.path, pattern, &reason);
  if (file == nullptr) {
    Drop(search, index, reason);
    return nullptr;
  }
  ++search.report.counts.filesOpened;
  uint64_t size = 0;
  FileId ignored;
  if (!search.access.describe(file, &size, identity != nullptr ? identity : &ignored)) {
    search.access.close(file);
    Drop(search, index, "cannot tell its size");
    return nullptr;
  }
  if (size != entry.size) {
    search.access.close(file);
    Drop(search, index, "changed while scanned");
    return nullptr;
  }
  return file;
}

// Reads exactly size bytes at offset; false when the file gives fewer.
bool ReadExactly(Search& search, void* file, uint64_t offset, uint8_t* dst, size_t size) {
  while (size > 0) {
    int64_t got = search.access.readAt(file, offset, dst, size);
    if (got <= 0) return false;
    search.report.counts.bytesRead += static_cast<uint64_t>(got);
    offset += static_cast<uint64_t>(got);
    dst += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// --- The probe: identity and first bytes --------------------------------------------------

// A file can pair with another only if one shares its size or any other size exists at all.
std::vector<bool> EntriesWorthProbing(const Search& search) {
  std::vector<uint64_t> sizes;
  for (const Entry& entry : search.entries) sizes.push_back(entry.size);
  std::sort(sizes.begin(), sizes.end());
  bool severalSizes = !sizes.empty() && sizes.front() != sizes.back();
  std::vector<bool> worth(search.entries.size());
  for (size_t i = 0; i < search.entries.size(); i++) {
    uint64_t size = search.entries[i].size;
    auto range = std::equal_range(sizes.begin(), sizes.end(), size);
    worth[i] = severalSizes || range.second - range.first >= 2;
  }
  return worth;
}

// A small file is read whole by its probe (one page either way).
size_t ProbeLength(const Entry& entry) {
  bool small = entry.size > kProbeSize && entry.size <= kHeadSize;
  return static_cast<size_t>(std::min<uint64_t>(entry.size, small ? kHeadSize : kProbeSize));
}

// Which probes have been seen, give or take a false alarm: a bit a hash, 16 bits a file. A small
// file whose probe was seen before is held whole while the budget lasts, so that of the files
// sharing a probe only the first is read again; an unshared probe, the common case, holds nothing.
struct ProbesSeen {
  std::vector<bool> bits;
  explicit ProbesSeen(size_t files) : bits(std::max<size_t>(files * 16, 1 << 16)) {}
  bool SeenBefore(std::string_view probe) {
    size_t bit = static_cast<size_t>(XXH3_64bits(probe.data(), probe.size()) % bits.size());
    bool seen = bits[bit];
    bits[bit] = true;
    return seen;
  }
};

// One name of each file: the first in path order, the entries' order.
void DropOtherNames(Search& search, std::vector<std::pair<FileId, uint32_t>>& identities) {
  std::sort(identities.begin(), identities.end(),
            [](const std::pair<FileId, uint32_t>& a, const std::pair<FileId, uint32_t>& b) {
              if (a.first.volume != b.first.volume) return a.first.volume < b.first.volume;
              if (a.first.index != b.first.index) return a.first.index < b.first.index;
              return a.second < b.second;
            });
  for (size_t i = 1; i < identities.size(); i++) {
    if (identities[i].first == identities[i - 1].first)
      search.entries[identities[i].second].dropped = true;
  }
}

void ProbeEntries(Search& search) {
  std::vector<bool> worth = EntriesWorthProbing(search);
  // Sorted once at the end: a sixth of what a hash set of them would hold.
  std::vector<std::pair<FileId, uint32_t>> identities;
  identities.reserve(search.entries.size());
  ProbesSeen probesSeen(search.entries.size());
  // Reserved once at most what can be held: growing it would copy it and touch twice the pages.
  uint64_t smallBytes = 0;
  for (const Entry& entry : search.entries) {
    if (entry.size > kProbeSize && entry.size <= kHeadSize) smallBytes += entry.size;
  }
  search.held.reserve(static_cast<size_t>(std::min<uint64_t>(smallBytes, kHeldContentBudget)));
  uint8_t probe[kHeadSize];
  for (size_t i = 0; i < search.entries.size(); i++) {
    if (Cancelled(search)) return;
    if (!worth[i]) continue;
    FileId identity;
    void* file = OpenEntry(search, i, ReadPattern::Probe, &identity);
    if (file == nullptr) continue;
    Entry& entry = search.entries[i];
    identities.push_back({identity, static_cast<uint32_t>(i)});
    size_t length = ProbeLength(entry);
    bool read = ReadExactly(search, file, 0, probe, length);
    search.access.close(file);
    if (!read) {
      Drop(search, i, "changed while read");
      continue;
    }
    size_t kept = std::min(length, kProbeSize);
    std::memcpy(entry.probeBytes, probe, kept);
    entry.probeLength = static_cast<uint8_t>(kept);
    bool seen = length > kProbeSize && probesSeen.SeenBefore(Probe(entry));
    if (seen && search.held.size() + length <= kHeldContentBudget) {
      entry.held = static_cast<uint32_t>(search.held.size());
      search.held.insert(search.held.end(), probe, probe + length);
    }
    entry.probed = true;
    ShowProgress(search);
  }
  DropOtherNames(search, identities);
}

bool Live(const Entry& entry) { return entry.probed && !entry.dropped; }

// --- Comparing files side by side ---------------------------------------------------------

struct OpenMember {
  size_t index;
  void* file;
  std::vector<uint8_t> chunk;
};

// Splits one class by the chunk each member just read: same hash and same bytes stay together.
std::vector<std::vector<OpenMember*>> SplitByChunk(const std::vector<OpenMember*>& members,
                                                   size_t length) {
  std::vector<std::vector<OpenMember*>> parts;
  std::vector<uint64_t> hashes;
  for (OpenMember* member : members) {
    uint64_t hash = XXH3_64bits(member->chunk.data(), length);
    bool placed = false;
    for (size_t p = 0; p < parts.size() && !placed; p++) {
      if (hashes[p] == hash &&
          std::memcmp(parts[p][0]->chunk.data(), member->chunk.data(), length) == 0) {
        parts[p].push_back(member);
        placed = true;
      }
    }
    if (!placed) {
      parts.push_back({member});
      hashes.push_back(hash);
    }
  }
  return parts;
}

// Reads length bytes at offset of each member and keeps the classes of two or more that agree.
std::vector<std::vector<OpenMember*>> SplitByBytesAt(Search& search,
                                                     const std::vector<OpenMember*>& members,
                                                     uint64_t offset, size_t length) {
  std::vector<OpenMember*> readable;
  for (OpenMember* member : members) {
    member->chunk.resize(length);
    if (ReadExactly(search, member->file, offset, member->chunk.data(), length)) {
      readable.push_back(member);
    } else {
      Drop(search, member->index, "changed while read");
    }
  }
  std::vector<std::vector<OpenMember*>> kept;
  for (std::vector<OpenMember*>& part : SplitByChunk(readable, length)) {
    if (part.size() >= 2) kept.push_back(std::move(part));
  }
  return kept;
}

// Which of at most kMaxFilesOpen files agree in their first length bytes: classes of two or more.
std::vector<Members> CompareSideBySide(Search& search, const Members& indices, uint64_t length) {
  std::vector<OpenMember> open;
  open.reserve(indices.size());
  for (size_t index : indices) {
    void* file = OpenEntry(search, index, ReadPattern::Through, nullptr);
    if (file != nullptr) open.push_back({index, file, {}});
  }
  std::vector<std::vector<OpenMember*>> classes(1);
  for (OpenMember& member : open) classes[0].push_back(&member);
  if (open.size() < 2) classes.clear();
  // Files that differ only near their end (a re-saved recording, a log that grew) part at once.
  // The rest is then read up to that last block, so that every byte is read once.
  uint64_t through = length;
  if (length >= 4 * kTailBlock && !classes.empty()) {
    through = length - kTailBlock;
    classes = SplitByBytesAt(search, classes[0], through, kTailBlock);
  }

  uint64_t offset = 0;
  size_t chunk = kFirstChunk;
  while (offset < through && !classes.empty() && !Cancelled(search)) {
    size_t step = static_cast<size_t>(std::min<uint64_t>(chunk, through - offset));
    std::vector<std::vector<OpenMember*>> next;
    for (const std::vector<OpenMember*>& members : classes) {
      for (std::vector<OpenMember*>& part : SplitByBytesAt(search, members, offset, step))
        next.push_back(std::move(part));
    }
    classes = std::move(next);
    offset += step;
    chunk = std::min(chunk * 4, kLargestChunk);
    ShowProgress(search);
  }
  for (OpenMember& member : open) search.access.close(member.file);
  if (Cancelled(search)) return {};

  std::vector<Members> agreeing;
  for (const std::vector<OpenMember*>& members : classes) {
    Members indicesOfClass;
    for (const OpenMember* member : members) indicesOfClass.push_back(member->index);
    std::sort(indicesOfClass.begin(), indicesOfClass.end());
    agreeing.push_back(indicesOfClass);
  }
  return agreeing;
}

// Any number of files: batches of kMaxFilesOpen, each holding the first remaining file, so that
// everything equal to it is gathered; the rest are compared again among themselves.
std::vector<Members> CompareContents(Search& search, Members remaining, uint64_t length) {
  std::vector<Members> agreeing;
  while (remaining.size() >= 2 && !Cancelled(search)) {
    if (remaining.size() <= kMaxFilesOpen) {
      for (Members& members : CompareSideBySide(search, remaining, length))
        agreeing.push_back(members);
      break;
    }
    size_t first = remaining[0];
    Members equalToFirst = {first};
    Members others;
    for (size_t start = 1; start < remaining.size(); start += kMaxFilesOpen - 1) {
      size_t end = std::min(remaining.size(), start + kMaxFilesOpen - 1);
      Members batch = {first};
      batch.insert(batch.end(), remaining.begin() + start, remaining.begin() + end);
      Members withFirst;
      for (const Members& members : CompareSideBySide(search, batch, length)) {
        if (members[0] == first) withFirst = members;
      }
      for (size_t k = 1; k < batch.size(); k++) {
        bool same = std::find(withFirst.begin(), withFirst.end(), batch[k]) != withFirst.end();
        if (search.entries[batch[k]].dropped) continue;
        (same ? equalToFirst : others).push_back(batch[k]);
      }
      if (search.entries[first].dropped) {
        others.insert(others.end(), remaining.begin() + end, remaining.end());
        break;
      }
    }
    if (search.entries[first].dropped) {
      // What agreed with an unreadable file has still to be compared among itself.
      others.insert(others.end(), equalToFirst.begin() + 1, equalToFirst.end());
      std::sort(others.begin(), others.end());
    } else if (equalToFirst.size() >= 2) {
      agreeing.push_back(equalToFirst);
    }
    remaining = others;
  }
  return agreeing;
}

// --- Exact duplicates ------------------------------------------------------------------------

void FindExactGroups(Search& search) {
  Members live;
  for (size_t i = 0; i < search.entries.size(); i++) {
    if (Live(search.entries[i])) live.push_back(i);
  }
  auto sameKey = [&](size_t a, size_t b) {
    return search.entries[a].size == search.entries[b].size &&
           Probe(search.entries[a]) == Probe(search.entries[b]);
  };
  std::stable_sort(live.begin(), live.end(), [&](size_t a, size_t b) {
    const Entry& x = search.entries[a];
    const Entry& y = search.entries[b];
    return x.size != y.size ? x.size < y.size : Probe(x) < Probe(y);
  });
  for (size_t start = 0; start < live.size() && !Cancelled(search);) {
    size_t end = start + 1;
    while (end < live.size() && sameKey(live[start], live[end])) end++;
    Members run(live.begin() + start, live.begin() + end);
    uint64_t size = search.entries[live[start]].size;
    start = end;
    if (run.size() < 2) continue;
    // Files no longer than a block are compared from their first blocks, read once with the rest
    // of their class (FindInProbeClasses).
    if (size > kProbeSize && size <= kHeadSize) continue;
    std::sort(run.begin(), run.end());
    // A file no longer than the probe has been compared whole already.
    std::vector<Members> agreeing =
        size <= kProbeSize ? std::vector<Members>{run} : CompareContents(search, run, size);
    for (Members& members : agreeing) {
      for (size_t index : members)
        search.entries[index].group = static_cast<int>(search.groups.size());
      search.groups.push_back(members);
    }
  }
}

// --- Incomplete copies -----------------------------------------------------------------------

// One file per content: every file outside a group, and the first path of each group.
Members Representatives(const Search& search) {
  Members representatives;
  for (size_t i = 0; i < search.entries.size(); i++) {
    const Entry& entry = search.entries[i];
    if (!Live(entry)) continue;
    if (entry.group >= 0 && search.groups[static_cast<size_t>(entry.group)][0] != i) continue;
    representatives.push_back(i);
  }
  return representatives;
}

// The better complete file: the larger, then the first in path order.
bool BetterComplete(const Search& search, size_t a, size_t b) {
  const Entry& x = search.entries[a];
  const Entry& y = search.entries[b];
  return x.size != y.size ? x.size > y.size : a < b;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The best complete file among positions [low, high) of a fixed order, in O(log n) a query and
// two words a position.
struct BestInRange {
  const Search& search;
  size_t count;
  std::vector<size_t> tree;

  BestInRange(const Search& search, const Members& order)
      : search(search), count(order.size()), tree(2 * order.size()) {
    for (size_t i = 0; i < count; i++) tree[count + i] = order[i];
    for (size_t i = count; i-- > 1;) tree[i] = Better(tree[2 * i], tree[2 * i + 1]);
  }
  size_t Better(size_t a, size_t b) const { return BetterComplete(search, a, b) ? a : b; }
  size_t In(size_t low, size_t high) const {  // not empty
    size_t best = tree[count + low];
    for (low += count, high += count; low < high; low /= 2, high /= 2) {
      if (low & 1) best = Better(best, tree[low++]);
      if (high & 1) best = Better(best, tree[--high]);
    }
    return best;
  }
};

// Files no longer than the probe are known whole: the files that begin with them are those
// whose probes do, a contiguous run in probe order. A tree over that order gives each run's best
// file, two words a file.
void FindShortIncompletes(Search& search, const Members& representatives,
                          std::vector<size_t>& completeOf) {
  Members order = representatives;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return Probe(search.entries[a]) < Probe(search.entries[b]);
  });
  size_t count = order.size();
  BestInRange best(search, order);
  for (size_t position = 0; position < count; position++) {
    size_t copy = order[position];
    const Entry& entry = search.entries[copy];
    if (entry.size > kProbeSize) continue;
    size_t low = std::lower_bound(order.begin(), order.end(), Probe(entry),
                                  [&](size_t index, std::string_view probe) {
                                    return Probe(search.entries[index]) < probe;
                                  }) -
                 order.begin();
    size_t high =
        std::partition_point(
            order.begin() + low, order.end(),
            [&](size_t index) { return StartsWith(Probe(search.entries[index]), Probe(entry)); }) -
        order.begin();
    size_t complete = best.In(low, high);
    if (search.entries[complete].size > entry.size) completeOf[copy] = complete;
  }
}

// Each file's first block (its whole content below kHeadSize): read into bytes one after another,
// or where the probe held the whole file, found there.
struct Heads {
  static constexpr uint64_t kInHeld = uint64_t(1) << 63;
  const std::vector<char>* held = nullptr;
  std::vector<char> bytes;
  std::vector<uint64_t> start;  // per member; kInHeld marks an offset into held
  std::vector<uint32_t> length;
  std::string_view Of(size_t member) const {
    uint64_t at = start[member];
    const char* base = (at & kInHeld) != 0 ? held->data() : bytes.data();
    return std::string_view(base + (at & ~kInHeld), length[member]);
  }
};

// Finds or reads a member's first block into heads; false (the file dropped) when it cannot.
bool ReadHead(Search& search, size_t index, Heads& heads) {
  const Entry& entry = search.entries[index];
  size_t length = static_cast<size_t>(std::min<uint64_t>(entry.size, kHeadSize));
  if (entry.held != kNothingHeld) {
    heads.start.push_back(Heads::kInHeld | entry.held);
    heads.length.push_back(static_cast<uint32_t>(length));
    return true;
  }
  size_t start = heads.bytes.size();
  heads.bytes.resize(start + length);
  void* file = OpenEntry(search, index, ReadPattern::Probe, nullptr);
  bool read = file != nullptr &&
              ReadExactly(search, file, 0, reinterpret_cast<uint8_t*>(&heads.bytes[start]), length);
  if (file != nullptr) search.access.close(file);
  if (!read) {
    heads.bytes.resize(start);
    if (file != nullptr) Drop(search, index, "changed while read");
    return false;
  }
  heads.start.push_back(start);
  heads.length.push_back(static_cast<uint32_t>(length));
  return true;
}

// Files shorter than a block with equal heads hold equal bytes: the files after them in head
// order that begin with those bytes are the complete ones they may be the start of.
void FindShortCopiesInRun(Search& search, const Heads& heads, const std::vector<size_t>& order,
                          const Members& orderedEntries, const BestInRange& best, size_t low,
                          size_t high, std::vector<size_t>& completeOf) {
  std::string_view head = heads.Of(order[low]);
  size_t end =
      std::partition_point(order.begin() + high, order.end(),
                           [&](size_t position) { return StartsWith(heads.Of(position), head); }) -
      order.begin();
  size_t complete = best.In(low, end);
  for (size_t p = low; p < high; p++) {
    size_t copy = orderedEntries[p];
    if (search.entries[complete].size > search.entries[copy].size &&
        !search.entries[complete].dropped)
      completeOf[copy] = complete;
  }
}

// Files whose first blocks agree whole: each is paired with the larger ones, best first, until
// one is found to begin with all of it.
void FindCopiesAmongEqualBlocks(Search& search, Members run, std::vector<size_t>& completeOf) {
  std::sort(run.begin(), run.end(),
            [&](size_t a, size_t b) { return BetterComplete(search, a, b); });
  for (size_t c = 1; c < run.size(); c++) {
    size_t copy = run[c];
    for (size_t k = 0; k < c && search.entries[run[k]].size > search.entries[copy].size; k++) {
      if (Cancelled(search)) return;
      size_t complete = run[k];
      if (search.entries[complete].dropped) continue;
      Members pair = {std::min(copy, complete), std::max(copy, complete)};
      if (!CompareSideBySide(search, pair, search.entries[copy].size).empty()) {
        completeOf[copy] = complete;
        break;
      }
      if (search.entries[copy].dropped) break;
    }
  }
}

// Files of one class whose first blocks have been read. Sorted byte-wise, those blocks put the
// files that begin with a short one right after it; a file of a whole block or more pairs with
// those whose first block equals its own, and the pair is then compared byte for byte.
void FindIncompletesAmongHeads(Search& search, const Heads& heads, const Members& readable,
                               std::vector<size_t>& completeOf) {
  std::vector<size_t> order(readable.size());  // positions into readable
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return heads.Of(a) < heads.Of(b); });
  Members orderedEntries;
  for (size_t position : order) orderedEntries.push_back(readable[position]);
  BestInRange best(search, orderedEntries);

  for (size_t low = 0; low < order.size() && !Cancelled(search);) {
    size_t high = low + 1;  // [low, high): equal first blocks
    while (high < order.size() && heads.Of(order[high]) == heads.Of(order[low])) high++;
    if (heads.length[order[low]] < kHeadSize) {
      FindShortCopiesInRun(search, heads, order, orderedEntries, best, low, high, completeOf);
    } else {
      FindCopiesAmongEqualBlocks(
          search, Members(orderedEntries.begin() + low, orderedEntries.begin() + high), completeOf);
    }
    low = high;
  }
}

void RecordGroup(Search& search, const Members& members) {
  for (size_t index : members) search.entries[index].group = static_cast<int>(search.groups.size());
  search.groups.push_back(members);
}

// Files of one size no longer than a block with equal first blocks are equal: grouped from the
// bytes already read.
void GroupEqualHeads(Search& search, const Heads& heads, const Members& readable) {
  std::vector<size_t> order;  // positions into readable
  for (size_t i = 0; i < readable.size(); i++) {
    if (search.entries[readable[i]].size <= kHeadSize) order.push_back(i);
  }
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return heads.Of(a) != heads.Of(b) ? heads.Of(a) < heads.Of(b) : readable[a] < readable[b];
  });
  for (size_t low = 0; low < order.size();) {
    size_t high = low + 1;
    while (high < order.size() && heads.Of(order[high]) == heads.Of(order[low])) high++;
    if (high - low >= 2) {
      Members members;
      for (size_t k = low; k < high; k++) members.push_back(readable[order[k]]);
      RecordGroup(search, members);
    }
    low = high;
  }
}

bool Representative(const Search& search, size_t index) {
  const Entry& entry = search.entries[index];
  return entry.group < 0 || search.groups[static_cast<size_t>(entry.group)][0] == index;
}

// One class: files longer than the probe that share it. Each file's first block is read once,
// into one buffer, when it decides something: its exact group (no longer than a block, its size
// shared) or, where the class holds several sizes, whether it is the start of another. One block
// a file is held, never one key per file and shorter size.
void SearchProbeClass(Search& search, const Members& members, std::vector<size_t>& completeOf) {
  bool severalSizes = false;
  for (size_t index : members)
    severalSizes |= search.entries[index].size != search.entries[members[0]].size;
  std::vector<uint64_t> sizes;
  for (size_t index : members) sizes.push_back(search.entries[index].size);
  std::sort(sizes.begin(), sizes.end());
  auto sizeShared = [&](uint64_t size) {
    auto range = std::equal_range(sizes.begin(), sizes.end(), size);
    return range.second - range.first >= 2;
  };
  Heads heads;
  heads.held = &search.held;
  uint64_t heldBytes = 0;  // of this class's heads, found in search.held
  Members readable;        // entry indices, parallel to heads
  for (size_t index : members) {
    if (Cancelled(search)) return;
    const Entry& entry = search.entries[index];
    bool small = entry.size <= kHeadSize;
    bool needed = small ? severalSizes || sizeShared(entry.size)
                        : severalSizes && Representative(search, index);
    if (needed && Live(entry) && ReadHead(search, index, heads)) {
      readable.push_back(index);
      if (entry.held != kNothingHeld) heldBytes += heads.length.back();
    }
    ShowProgress(search);
  }
  search.report.headBytesHeld =
      std::max<uint64_t>(search.report.headBytesHeld, heads.bytes.size() + heldBytes);
  GroupEqualHeads(search, heads, readable);
  if (!severalSizes) return;
  Heads kept;
  kept.held = &search.held;
  Members representatives;
  for (size_t i = 0; i < readable.size(); i++) {
    if (!Representative(search, readable[i])) continue;
    kept.start.push_back(heads.start[i]);
    kept.length.push_back(heads.length[i]);
    representatives.push_back(readable[i]);
  }
  kept.bytes = std::move(heads.bytes);
  FindIncompletesAmongHeads(search, kept, representatives, completeOf);
}

void FindInProbeClasses(Search& search, std::vector<size_t>& completeOf) {
  Members longer;
  for (size_t i = 0; i < search.entries.size(); i++) {
    if (Live(search.entries[i]) && search.entries[i].size > kProbeSize) longer.push_back(i);
  }
  std::stable_sort(longer.begin(), longer.end(), [&](size_t a, size_t b) {
    return Probe(search.entries[a]) < Probe(search.entries[b]);
  });
  for (size_t start = 0; start < longer.size() && !Cancelled(search);) {
    size_t end = start + 1;
    while (end < longer.size() &&
           Probe(search.entries[longer[end]]) == Probe(search.entries[longer[start]]))
      end++;
    if (end - start >= 2)
      SearchProbeClass(search, Members(longer.begin() + start, longer.begin() + end), completeOf);
    start = end;
  }
}

// --- The report ----------------------------------------------------------------------------

void GatherReport(Search& search, const std::vector<size_t>& completeOf) {
  DuplicateReport& report = search.report;
  for (const Members& members : search.groups) {
    std::vector<std::string> paths;
    for (size_t index : members) {
      if (!search.entries[index].dropped) paths.push_back(PathOf(search, index));
    }
    if (paths.size() >= 2) report.groups.push_back(paths);
  }
  std::sort(report.groups.begin(), report.groups.end());
  for (size_t copy = 0; copy < completeOf.size(); copy++) {
    if (completeOf[copy] == SIZE_MAX) continue;
    std::string completePath = PathOf(search, completeOf[copy]);
    const Entry& entry = search.entries[copy];
    Members sameContent =
        entry.group >= 0 ? search.groups[static_cast<size_t>(entry.group)] : Members{copy};
    for (size_t index : sameContent) {
      if (!search.entries[index].dropped)
        report.incompletes.push_back({PathOf(search, index), completePath});
    }
  }
  std::sort(report.incompletes.begin(), report.incompletes.end(),
            [](const IncompleteCopy& a, const IncompleteCopy& b) { return a.path < b.path; });
  std::sort(report.unreadable.begin(), report.unreadable.end(),
            [](const UnreadableFile& a, const UnreadableFile& b) { return a.path < b.path; });
}

}  // namespace

namespace {

// Byte order of two paths, each a folder's prefix and a name, without joining them.
bool PathBefore(const FileListing& listing, uint32_t a, uint32_t b) {
  std::string_view nameA = ListedNameOf(listing, a);
  std::string_view nameB = ListedNameOf(listing, b);
  if (listing.files[a].folder == listing.files[b].folder) return nameA < nameB;
  std::string_view partsA[2] = {ListedFolderOf(listing, a), nameA};
  std::string_view partsB[2] = {ListedFolderOf(listing, b), nameB};
  size_t pa = 0, pb = 0;
  std::string_view x = partsA[0], y = partsB[0];
  for (;;) {
    if (x.empty() && pa == 0) x = partsA[++pa];
    if (y.empty() && pb == 0) y = partsB[++pb];
    if (x.empty() || y.empty()) return x.empty() && !y.empty();
    size_t common = std::min(x.size(), y.size());
    int order = std::memcmp(x.data(), y.data(), common);
    if (order != 0) return order < 0;
    x.remove_prefix(common);
    y.remove_prefix(common);
  }
}

DuplicateReport Find(const FileListing& listing, const ContentAccess& access,
                     const FinderControl& control) {
  Search search{listing, access, control, {}, {}, {}, {}, {}};
  search.report.counts.filesSeen = listing.files.size();
  size_t nonEmpty = 0;
  for (const FileListing::File& file : listing.files) nonEmpty += file.size != 0;
  search.entries.reserve(nonEmpty);
  for (size_t i = 0; i < listing.files.size(); i++) {
    if (listing.files[i].size == 0) continue;
    Entry entry;
    entry.file = static_cast<uint32_t>(i);
    entry.size = listing.files[i].size;
    search.entries.push_back(entry);
  }
  std::sort(search.entries.begin(), search.entries.end(),
            [&](const Entry& a, const Entry& b) { return PathBefore(listing, a.file, b.file); });
  ProbeEntries(search);
  FindExactGroups(search);
  std::vector<size_t> completeOf(search.entries.size(), SIZE_MAX);
  if (!Cancelled(search)) FindInProbeClasses(search, completeOf);
  // Groups are all known now, so each content has its one representative.
  Members representatives = Representatives(search);
  if (!Cancelled(search)) FindShortIncompletes(search, representatives, completeOf);
  ShowProgress(search);
  if (Cancelled(search)) {
    DuplicateReport cancelled;
    cancelled.counts = search.report.counts;
    cancelled.cancelled = true;
    return cancelled;
  }
  GatherReport(search, completeOf);
  return search.report;
}

DuplicateReport Failed(const char* what) {
  DuplicateReport failed;
  failed.failure = what;
  return failed;
}

}  // namespace

DuplicateReport FindDuplicates(const std::vector<ListedFile>& files, const ContentAccess& access,
                               const FinderControl& control) {
  try {
    return FindDuplicates(CompactListing(files), access, control);
  } catch (const std::bad_alloc&) {
    return Failed("out of memory");
  }
}

DuplicateReport FindDuplicates(const FileListing& files, const ContentAccess& access,
                               const FinderControl& control) {
  // Nothing half-found is shown: a report either is whole or says why it is not there.
  try {
    return Find(files, access, control);
  } catch (const std::bad_alloc&) {
    return Failed("out of memory");
  } catch (const std::exception& fault) {
    return Failed(fault.what());
  } catch (...) {
    return Failed("internal failure");
  }
}
