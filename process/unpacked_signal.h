// The default mode's hand-over from the parent to a child it starts while
// it still unpacks: the child's own start (the system's, its loader's)
// overlaps the unpacking, and the child waits for this signal before it
// does anything else. An event and a handle of the parent's own process,
// both inherited by the child, whose values it finds in
// OMBRIX_ONEFILE_UNPACKED: inherited, so that neither can be gone by the
// time the child looks, however early the parent ends.
#pragma once

// Parent, before it starts the child: creates the signal, unset, and names
// it in OMBRIX_ONEFILE_UNPACKED for the child. False, with nothing made,
// when it can't be made: the child must then be started once the folder
// is filled.
bool create_unpacked_signal();

// Parent, once the child has been started: removes the variable, which no
// other process is to inherit.
void unset_unpacked_signal();

// Parent, once every file of the run folder is written and closed.
void signal_unpacked();

// Child, first: returns once the parent has signalled the folder filled,
// or at once when this process was started without the signal (once the
// folder was filled). When the parent ends first (its unpacking failed and
// it has reported why, an interrupt, a kill), ends this process with the
// parent's exit code and without a word. Removes the variable and closes
// the inherited handles, so that the application inherits neither.
void wait_until_unpacked();
