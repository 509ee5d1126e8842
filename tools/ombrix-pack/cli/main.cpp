// ombrix-pack: packs a Windows application module and its folders into the
// payload the launcher extracts, and by default writes it into the kit's
// launcher image, the finished executable. Steps, each in its own file:
// parse the options, collect and check the entries, write the payload,
// write the exe (pack_run.h).
#include "ombrix-pack/cli/pack_run.h"

int main(int argc, char** argv) { return run_packer(argc, argv, payload_checked); }
