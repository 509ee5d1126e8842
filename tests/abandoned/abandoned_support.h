// What the tests of abandoned extraction folders share: abandoned runs made
// by killing a real launcher's processes, copies of them under new names,
// and looks at folders and reports.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "launch_support.h"
#include "run_process.h"

// Generous bound for polling under an emulator on a loaded machine; only a
// hang reaches it.
const DWORD wait_limit_ms = 60000;

bool is_directory(const std::wstring& path);
bool path_exists(const std::wstring& path);

// Names in folder of the entries that are directories (files: false).
std::vector<std::wstring> list_entries(const std::wstring& folder, bool directories);

// Ends the process with the id (exit code code) and waits until it has.
bool kill_process(DWORD id, DWORD code);

// Opens the first file to appear in folder's TMP (a run's mark, made before
// its folder) as a scanner may: for deleting, sharing everything, so that
// no process of the run can join it meanwhile. The handle, or
// INVALID_HANDLE_VALUE when none appeared in time.
HANDLE hold_mark_as_a_scanner(const run_folder& folder);

// True when a running process was started by the process with the id.
bool has_child_process(DWORD id);

// Waits until the process with the id has ended (true at once when it can't
// be opened, having ended already).
bool wait_for_process_end(DWORD id, DWORD timeout_ms);

// Starts e2e_app with folder's TMP and kills its parent, then its child,
// once the child runs: the extraction folder and its run mark stay, held by
// nobody. Returns the folder's name (empty on failure).
std::wstring make_abandoned_run(const run_folder& folder);

// Copies the abandoned run called name in temp (folder and mark) to a new
// name of the same shape, its microseconds part the number i. Returns the
// new name (empty on failure).
std::wstring copy_abandoned_run(const std::wstring& temp, const std::wstring& name, int i);

// The "file=" lines of a test application report: every file the
// application saw in its folder with size and hash.
std::string report_files(const std::string& report);

// A launch of e2e_app in folder's TMP: the options with the report going to
// report_path, exit code exit_code, and the child pausing for pause_ms.
process_options app_options(const run_folder& folder, const std::wstring& report_path, int exit_code,
                            DWORD pause_ms);
