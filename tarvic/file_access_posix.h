// Opening a file to check on Linux: the reader over a descriptor and the in-use test.
#pragma once

#include "tarvic_run.h"

// Positional reads on a descriptor; a read lease shows whether anyone has the file open for
// writing.
FileAccess PosixFileAccess();

// True when another process holds path open for writing (as far as a lease can tell).
bool PosixFileIsBeingWritten(int fd);
