// The speed floor: walks an FLV's tag headers through a 1 MiB buffer and does nothing else.
#include <fcntl.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

// Hops from one tag header to the next by the size each header states, reading again only when the
// next header is not wholly buffered. A refill starts at that header, so bodies larger than the
// buffer are never read whole.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int fd = open(argv[1], O_RDONLY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return 1;
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  std::vector<uint8_t> buffer(1 << 20);
  uint64_t bufferStart = 0;
  uint64_t bufferLength = 0;
  // Nine bytes of file header and the four of the first PreviousTagSize.
  uint64_t offset = 13;
  uint64_t tags = 0;
  uint64_t checksum = 0;
  while (offset + 11 <= size) {
    if (offset < bufferStart || offset + 11 > bufferStart + bufferLength) {
      ssize_t got = pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
      if (got < 11) return 1;
      bufferStart = offset;
      bufferLength = static_cast<uint64_t>(got);
    }
    const uint8_t* h = buffer.data() + (offset - bufferStart);
    uint32_t dataSize = (uint32_t(h[1]) << 16) | (h[2] << 8) | h[3];
    checksum += h[0] + h[4];
    tags++;
    // Header, body, PreviousTagSize: a 100-byte body moves on 115.
    offset += 11 + dataSize + 4;
  }
  close(fd);
  std::printf("%llu tags (%llu)\n", static_cast<unsigned long long>(tags),
              static_cast<unsigned long long>(checksum));
  return 0;
}
