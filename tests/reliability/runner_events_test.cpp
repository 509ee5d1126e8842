// The runner's answers to console events (runner/program_events.h), driven
// in this process as the parent's are (console_event_test.cpp: Wine
// delivers no console event to another process), against a real program
// the runner's own start_program started: on Windows the event reaches the
// program too, on the same console, and the program decides; here the
// program (sleeper.exe) stands for one that goes on, or ends in its grace.
#include <gtest/gtest.h>
#include <windows.h>

#include "launch_support.h"
#include "runner/program_events.h"
#include "runner/program_job.h"

namespace {

void start_sleeper(DWORD milliseconds, DWORD exit_code) {
    std::wstring path = beside_tests(L"sleeper");
    std::wstring line = quote_command_line({path, std::to_wstring(milliseconds), std::to_wstring(exit_code)});
    ASSERT_EQ(0u, start_program(path.c_str(), &line[0]));
}

}  // namespace

TEST(runner_events, ctrl_c_and_break_leave_the_program_to_decide) {
    start_sleeper(1500, 7);
    for (unsigned long event : {CTRL_C_EVENT, CTRL_BREAK_EVENT})
        EXPECT_TRUE(program_console_event(event)) << "event " << event << " would end the runner";
    EXPECT_FALSE(program_ended_within(0)) << "the handler ended the program";
    EXPECT_EQ(7u, wait_for_program(nullptr)) << "the runner returns the program's code";
}

TEST(runner_events, closing_the_console_gives_the_program_its_grace) {
    for (unsigned long event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
        start_sleeper(800, 5);
        EXPECT_FALSE(program_console_event(event)) << "event " << event << ": the runner's process must end";
        EXPECT_TRUE(program_ended_within(0)) << "event " << event << ": the runner ended before its program";
        EXPECT_EQ(5u, wait_for_program(nullptr)) << "event " << event;
    }
}
