// Writes orsett.1 from the option rows and exit statuses the help is made of.
#include <cstdio>
#include <string>

#include "orsett_args.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: orsett_make_manpage OUTPUT\n", stderr);
    return 2;
  }
  std::string page = OrsettManPage();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(page.data(), 1, page.size(), out) != page.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
