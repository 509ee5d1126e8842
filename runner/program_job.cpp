#include "runner/program_job.h"

#include <windows.h>

// How often the end of the job is looked for when its completion port
// can't tell it.
static const DWORD job_poll_ms = 50;

static HANDLE job;          // null when the program runs outside a job of its own
static HANDLE job_port;     // the job's completion port: it tells when the job empties
static HANDLE job_emptied;  // set once no process of the job is left; the program's handle without a job
static HANDLE program;
static DWORD program_id;

static bool job_is_empty() {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting;
    return QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                     nullptr) &&
           accounting.ActiveProcesses == 0;
}

// The job's completion port says when its last process has ended; should
// the port fail, the job is asked until it is empty.
static DWORD WINAPI watch_job(void*) {
    DWORD message = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* detail = nullptr;
    while (GetQueuedCompletionStatus(job_port, &message, &key, &detail, INFINITE)) {
        if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
            SetEvent(job_emptied);
            return 0;
        }
    }
    while (!job_is_empty()) Sleep(job_poll_ms);
    SetEvent(job_emptied);
    return 0;
}

// A job that ends its processes when its last handle, this process's,
// closes, and that tells its end through a completion port; null when
// that can't be had.
static HANDLE make_job() {
    HANDLE made = CreateJobObjectW(nullptr, nullptr);
    if (made == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    job_port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association = {made, job_port};
    job_emptied = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits) &&
        job_port != nullptr && job_emptied != nullptr &&
        SetInformationJobObject(made, JobObjectAssociateCompletionPortInformation, &association, sizeof association))
        return made;
    CloseHandle(made);
    return nullptr;
}

unsigned long start_program(const unit16* path, unit16* command_line) {
    job = make_job();
    STARTUPINFOW own = {};
    GetStartupInfoW(&own);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | (own.dwFlags & STARTF_USESHOWWINDOW);
    startup.wShowWindow = own.wShowWindow;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(path, command_line, nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &process))
        return GetLastError();
    program = process.hProcess;
    program_id = process.dwProcessId;
    if (job != nullptr && !AssignProcessToJobObject(job, program)) {
        CloseHandle(job);
        job = nullptr;
    }
    if (job == nullptr || CreateThread(nullptr, 0, watch_job, nullptr, 0, nullptr) == nullptr) job_emptied = program;
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    return 0;
}

unsigned long program_process_id() { return program_id; }

unsigned long wait_for_program(void* watched) {
    HANDLE handles[2] = {job_emptied, watched};
    if (WaitForMultipleObjects(watched != nullptr ? 2 : 1, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        if (job != nullptr) TerminateJobObject(job, STATUS_CONTROL_C_EXIT);
        else TerminateProcess(program, STATUS_CONTROL_C_EXIT);
        return STATUS_CONTROL_C_EXIT;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(program, &code)) code = 1;
    return code;
}

bool program_ended_within(unsigned long milliseconds) {
    return WaitForSingleObject(job_emptied, milliseconds) == WAIT_OBJECT_0;
}

unsigned long program_process_ids(unsigned long* ids, unsigned long capacity) {
    if (job == nullptr) {
        if (capacity == 0) return 0;
        ids[0] = program_id;
        return 1;
    }
    // The list, with room for 64 ids after its header; a job of more lists
    // its first 64.
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        ULONG_PTR more[63];
    } listed = {};
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, &listed, sizeof listed, nullptr) &&
        GetLastError() != ERROR_MORE_DATA)
        return 0;
    unsigned long count = 0;
    for (DWORD i = 0; i < listed.list.NumberOfProcessIdsInList && count < capacity; ++i)
        ids[count++] = static_cast<unsigned long>(listed.list.ProcessIdList[i]);
    return count;
}
