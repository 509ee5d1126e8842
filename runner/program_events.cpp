#include "runner/program_events.h"

#include <windows.h>

#include "runner/program_job.h"

// Below an application's default level (0x280) and above the default mode
// parent's (0x100): the system ends the program first, then the runner's
// process, then the parent.
static const DWORD runner_shutdown_level = 0x180;

int __stdcall program_console_event(unsigned long event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            program_ended_within(close_grace_ms);
            return FALSE;
        default:
            return FALSE;
    }
}

void watch_program_events() {
    SetConsoleCtrlHandler(reinterpret_cast<PHANDLER_ROUTINE>(program_console_event), TRUE);
    SetProcessShutdownParameters(runner_shutdown_level, 0);
}
