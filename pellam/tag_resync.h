// Finding the tags again after a break in the framing: the next place where a tag header that can
// be is confirmed by its own PreviousTagSize and by the tag after it, or where a second file
// header (two recordings glued together) starts a new run of tags.
#pragma once

#include <cstdint>

#include "flv/byte_source.h"

// How far from the last good timestamp a tag found again may lie; a tag this close to 0 is taken
// too (a reconnect starts the times again).
constexpr uint32_t kResumeNearMs = 10 * 60 * 1000;

enum class ResumeSearch { kFound, kNotFound, kReadFailed };

struct ResumePlace {
  uint64_t offset = 0;      // the tag header to go on from
  bool newSegment = false;  // a file header of its own stands before it
  uint64_t fileHeader = 0;  // where that file header starts
};

// Whether a tag at offset has a header that can be, a body within the file, a PreviousTagSize after
// it that counts it (whole or body alone) and, unless the file ends there, a header that can be
// after that. With checkTime its timestamp must lie near lastTimestamp (or near 0). The bytes are
// read through probe, which may be refilled anywhere.
bool IsConfirmedTagAt(BufferedReader& probe, uint64_t offset, bool checkTime,
                      uint32_t lastTimestamp);

// Searches from offset from on, byte by byte, through scan (read strictly forward) with probe for
// the look-ahead; memory stays two buffers however far it goes.
ResumeSearch FindResumePlace(BufferedReader& scan, BufferedReader& probe, uint64_t from,
                             uint32_t lastTimestamp, ResumePlace* place);
