// Flatfix: Orvex's background-correction tool (flatfix_main.h).
#include "tools/flatfix/flatfix_main.h"

int main(int argc, char** argv) {
  return flatfix::FlatfixMain(argc, argv);
}
