// An open file's index on its volume, asked for alone: under Wine GetFileInformationByHandle
// also asks for the volume's serial number, which costs about a millisecond a file.
#pragma once

#include <windows.h>

#include <cstdint>

// False when it cannot be told.
bool FileIndexOfOpenFile(HANDLE file, uint64_t* index = nullptr);
