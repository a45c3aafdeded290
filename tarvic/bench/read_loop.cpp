// The copy floor: reads the whole file through a 1 MiB buffer with plain read() calls and looks at
// none of it; what any program that reads every byte pays for the copy out of the page cache.
#include <fcntl.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  constexpr size_t kBufferSize = 1 << 20;
  uint8_t* buffer = static_cast<uint8_t*>(std::aligned_alloc(4096, kBufferSize));
  if (buffer == nullptr) return 1;
  uint64_t total = 0;
  for (;;) {
    ssize_t got = read(fd, buffer, kBufferSize);
    if (got < 0) return 1;
    if (got == 0) break;
    total += static_cast<uint64_t>(got);
  }
  close(fd);
  std::free(buffer);
  std::printf("%llu bytes read\n", static_cast<unsigned long long>(total));
  return 0;
}
