// A file size as the windows show it: "80 B", "950 KB", "12.3 MB", "3.3 GB" (powers of 1000).
#pragma once

#include <cstdint>
#include <string>

std::string SizeText(uint64_t bytes);
