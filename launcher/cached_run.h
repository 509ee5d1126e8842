// The start of a launcher packed with --cache.
#pragma once

// Unpacks the payload once into a folder named by its identity below the
// template's expansion, kept for every later start, or finds it there
// complete; holds it for as long as this process lives; then loads the
// application module from it and returns what its run_code returns, in
// this process, with the arguments and hand-off variables a child gets in
// the default mode. Failures end the process with the launcher's reports
// (exit code 2), never leaving a partly written folder at the final path.
int run_cached();
