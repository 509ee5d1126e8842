// wrap_unchecked: ombrix-pack's way of writing an executable around a
// payload, with every option of `ombrix-pack -o --payload FILE`, but
// without any check of the payload's contents, not even its magic. For
// tests of how the launcher handles damaged payloads and foreign files
// only: the images it makes are those a damaged download would give. For a
// sound payload it writes the same bytes as ombrix-pack (packaging.run).
#include "ombrix-pack/cli/pack_run.h"

int main(int argc, char** argv) { return run_packer(argc, argv, payload_unchecked); }
