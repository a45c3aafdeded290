// The speed floor for a checker that looks inside the frames: reads the whole file through a 1 MiB
// buffer and tests every 32-byte block for zeros, and does nothing else.
#include <fcntl.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // Page-aligned, as the kernel copies fastest into.
  constexpr size_t kBufferSize = 1 << 20;
  uint8_t* buffer = static_cast<uint8_t*>(std::aligned_alloc(4096, kBufferSize));
  if (buffer == nullptr) return 1;
  uint64_t offset = 0;
  uint64_t zeroBlocks = 0;
  for (;;) {
    ssize_t got = pread(fd, buffer, kBufferSize, static_cast<off_t>(offset));
    if (got < 0) return 1;
    if (got == 0) break;
    size_t blocks = static_cast<size_t>(got) / 32;
    for (size_t i = 0; i < blocks; i++) {
      uint64_t words[4];
      std::memcpy(words, buffer + i * 32, sizeof words);
      zeroBlocks += (words[0] | words[1] | words[2] | words[3]) == 0;
    }
    offset += static_cast<uint64_t>(got);
  }
  close(fd);
  std::free(buffer);
  std::printf("%llu zero blocks of 32 bytes\n", static_cast<unsigned long long>(zeroBlocks));
  return 0;
}
