// The one rule of every walk and every open of a listed file for a reparse point: free of
// platform calls, so that it is tested natively as well.
#pragma once

#include <cstdint>

// True when a reparse point with this tag stands for another name (a link or a junction), so
// that following it could leave the tree. Tag 0 is no valid tag and counts as a link too (it is
// how Wine shows a Linux link). Other reparse points (a folder kept by a sync client carries one)
// are ordinary entries.
bool IsLinkReparseTag(uint32_t tag);
