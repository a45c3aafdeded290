// Writes orsett.1 from the option rows and exit statuses the help is made of.
#include "base/manual_page.h"
#include "orsett_args.h"

int main(int argc, char** argv) {
  return WriteManualPage("orsett_make_manpage", argc, argv, OrsettManPage());
}
