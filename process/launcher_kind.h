// Which kind of launcher this image is (resources/launcher_kinds.h): the
// launcher kinds differ only in how the parent meets the events that can
// end a run early (process/cleanup.h).
#pragma once
#include "resources/launcher_kinds.h"

// launcher_console or launcher_gui, as the image header's subsystem field
// says: the link of the stub chose it, and the system starts the process by
// it. The splash launcher, a GUI launcher, says launcher_gui.
launcher_kind this_launcher_kind();
