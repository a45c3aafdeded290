// Writes pellam.1 from the forms and exit codes the help is made of, so the two never differ.
#include "base/manual_page.h"
#include "pellam_args.h"

int main(int argc, char** argv) {
  return WriteManualPage("pellam_make_manpage", argc, argv, PellamManPage());
}
