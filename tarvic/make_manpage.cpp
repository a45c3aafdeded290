// Writes tarvic.1 from the option rows and exit codes the help is made of, so the two never differ.
#include "base/manual_page.h"
#include "tarvic_args.h"

int main(int argc, char** argv) {
  return WriteManualPage("tarvic_make_manpage", argc, argv, TarvicManPage());
}
