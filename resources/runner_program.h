/* The runner: the application module the packer puts first in the payload
 * when it packs an ordinary program (ombrix-pack PROGRAM.exe), so that the
 * launcher, unchanged, runs a program as it runs any module. The kit holds
 * it, linked by resources/launcher.link (runner/); the packer writes the
 * program's name into the room it exports, and the runner starts the
 * program of that name from the extraction folder. Plain C preprocessor,
 * read by the runner and by the packer. */
#ifndef OMBRIX_RUNNER_PROGRAM_H
#define OMBRIX_RUNNER_PROGRAM_H

/* The runner's file in the kit, and its name in the archive: at the top of
 * the extraction folder, beside the program. */
#define OMBRIX_RUNNER_FILE "ombrix-runner.dll"

/* The exported room the packer writes the program's name into: UTF-16
 * units, the program's name in the archive and its zero terminator, zeros
 * after it; as long as an entry name may be. In the kit's runner it is all
 * zeros. */
#define OMBRIX_RUNNER_PROGRAM_EXPORT "ombrix_runner_program"
#define OMBRIX_RUNNER_PROGRAM_ROOM 1024

#endif
