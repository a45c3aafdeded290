// FLV files that hold the same recording with other metadata: the same audio and video tags (type,
// timestamp, body, in order) whatever their script tags, header flags and PreviousTagSizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "duplicate_finder.h"
#include "flv/byte_source.h"

// Media tags hashed at the start of a file: an incomplete media copy holds at least this many.
constexpr uint64_t kMediaHeadTags = 16;

// What one read through the tag walk learns of a file.
struct MediaPrint {
  bool walked = false;  // an FLV file whose tag walk reached the end in step with its tags
  uint64_t tags = 0;    // audio and video tags
  uint64_t hash = 0;    // over all of them: each tag's type, timestamp and body, chained in order
  // The same without a sequence end the file closes with: a re-mux of a stopped download writes
  // one, so a copy is the start of its complete file up to that tag.
  uint64_t copyTags = 0;
  uint64_t copyHash = 0;
  uint64_t headHash = 0;         // over the first kMediaHeadTags; 0 when there are fewer
  bool keyframeIndex = false;    // onMetaData holds a "keyframes" object: a player can seek
  uint32_t metadataEntries = 0;  // onMetaData's own entries, the measure of how complete it is
};

// Reads source through reader once: bodies are hashed where the buffer already holds them.
MediaPrint ReadMediaPrint(const ByteSource& source, BufferedReader& reader);

// Whether first's first count media tags equal second's first count (count UINT64_MAX: all of
// them, and both files end there). false as well when either cannot be read.
bool SameMediaTags(const ByteSource& first, BufferedReader& firstReader, const ByteSource& second,
                   BufferedReader& secondReader, uint64_t count);
constexpr uint64_t kAllMediaTags = UINT64_MAX;

// Before a move: whether copy still holds kept's media tags, all of them, or for an incomplete
// copy the first ones (at least kMediaHeadTags, fewer than kept has), each read afresh.
bool HoldsSameMedia(const ByteSource& kept, const ByteSource& copy, bool incomplete);

// Whether the checker's core calls the file sound, as Norvane keeps a file: exit code 0, with or
// without warnings. A file it calls faulty is Norvane's and Pellam's to deal with, never a copy.
bool IsSoundFlv(const ByteSource& source, BufferedReader& reader);

struct MediaMember {
  std::string path;
  bool keyframeIndex = false;
  uint32_t metadataEntries = 0;
  uint64_t lastWriteTime = 0;  // as listed
};

// The keep rule for a copy a player can seek in: a keyframe index first, then the most onMetaData
// entries, then the newest. True when candidate is the better file to keep.
bool SeeksBetter(const MediaMember& candidate, const MediaMember& best);

// Members sorted by path; each stands for its content (the first path of an exact group).
struct MediaGroup {
  std::vector<MediaMember> members;
};

// The member SeeksBetter keeps (the first of equals).
size_t SeekableMember(const MediaGroup& group);

struct MediaFindings {
  std::vector<MediaGroup> groups;  // sorted by their first path
  // Sound FLV files whose media tags are the first ones of a larger file's (the complete file:
  // the one with the most media tags, then the first path), sorted by path.
  std::vector<IncompleteCopy> incompletes;
  std::vector<UnreadableFile> unreadable;  // files the exact search could read but this could not
  FinderCounts counts;                     // the exact search's, and what this read beside them
  bool cancelled = false;
  std::string failure;  // set when the search could not finish: then nothing else is set
};

// The exact groups that stay groups of their own: not those whose first path stands in a media
// group, which the window shows inside that group.
size_t ExactGroupsOnTheirOwn(const DuplicateReport& exact, const MediaFindings& media);

// Whether a listed file is walked as FLV: its name ends in ".flv" in any case, as the checker's
// folder walk takes them.
bool HasFlvName(const std::string& path);

// The media search over what the exact search left: files of an exact group are represented by
// its first path, byte-wise incomplete copies and unreadable files take no part. Each file is
// read once through the tag walk; the checker then reads the few that share a hash, and a group
// or a copy is offered only once its files have been compared tag by tag.
MediaFindings FindMediaGroups(const FileListing& files, const DuplicateReport& exact,
                              FileSystem& access, const FinderControl& control);
MediaFindings FindMediaGroups(const std::vector<ListedFile>& files, const DuplicateReport& exact,
                              FileSystem& access, const FinderControl& control);
