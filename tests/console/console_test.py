#!/usr/bin/env python3
"""Console launchers (ombrix-pack --console) under Wine, one group per CTest
test. The contract itself (arguments, exit codes all 32 bits, hand-off
variables, reports, through pipes) is the application contract test's, with
the console launcher as one of its modes.

  image     console_app.exe's header says subsystem 3 (windows-cui) where
            e2e_app.exe's says 2 (windows-gui); both import the same
  terminal  on a pseudo-terminal: the console launcher's output arrives and
            its exit code passes; and from an interactive cmd.exe, the shell
            waits for the console launcher (its output comes first and
            %errorlevel% is its exit code) but not for the GUI one, whose
            prompt comes back at once, as on Windows
  lua       the Lua 5.4 interpreter, built unchanged from Debian's sources
            into a module and packed with ombrix_add_onefile(... CONSOLE):
            what it prints, a script and data it reads from standard input,
            its arguments, its error exit codes, and an interactive session
            on a pseudo-terminal
  lua_program  the same for lua.exe, the ordinary program the same sources
            make, packed as it is (ombrix_add_onefile(... PROGRAM)): its
            console subsystem taken, the runner starting it
"""
import argparse
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from script_checks import check, outcome  # noqa: E402

# What Wine's console writes to a terminal besides the text: control
# sequences (cursor, colours, title) and carriage returns. A move of the
# cursor to the right stands for blanks.
CURSOR_RIGHT = re.compile(rb"\x1b\[(\d*)C")
TERMINAL_CONTROLS = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|\r")


def terminal_text(shown):
    """What a person reads on the terminal, blanks of any kind as one."""
    text = CURSOR_RIGHT.sub(lambda m: b" " * int(m.group(1) or 1), shown)
    return re.sub(r"\s+", " ", TERMINAL_CONTROLS.sub(b"", text).decode("utf-8", errors="replace"))


def fresh_dir(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def exe(a, name):
    return os.path.join(a.e2e_bin, name + ".exe")


def environment(**variables):
    env = dict(os.environ)
    env.update(variables)
    return env


def shows(prompt, text):
    return prompt(text) if callable(prompt) else prompt in text


def on_terminal(argv, env, typed=(), timeout=60):
    """Runs argv with a new pseudo-terminal as its controlling terminal and
    standard streams, carriage returns passed on as typed (Enter, for
    Wine's console). Each (prompt, text) of typed is sent once the output
    since the last one sent shows prompt (a text, or a test of that
    output). Returns the exit code and what the terminal showed
    (terminal_text)."""
    pid, master = pty.fork()
    if pid == 0:
        try:
            attributes = termios.tcgetattr(0)
            attributes[0] &= ~termios.ICRNL
            termios.tcsetattr(0, termios.TCSANOW, attributes)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    shown, since, pending = b"", 0, list(typed)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if pending and shows(pending[0][0], terminal_text(shown[since:])):
            since = len(shown)
            os.write(master, pending.pop(0)[1].encode())
        ready, _, _ = select.select([master], [], [], 0.2)
        if not ready:
            continue
        try:
            data = os.read(master, 65536)
        except OSError:  # the terminal's other side has closed
            break
        if not data:
            break
        shown += data
    else:
        os.kill(pid, 9)
    _, status = os.waitpid(pid, 0)
    os.close(master)
    return os.waitstatus_to_exitcode(status), terminal_text(shown)


def report_arguments(path):
    """The arguments in a test application report (hex-encoded UTF-8)."""
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return [bytes.fromhex(l[5:].strip()).decode() for l in f if l.startswith("argv=")]


def inspect(a, path):
    result = subprocess.run([a.pe_inspect, path], capture_output=True, text=True)
    check(result.returncode == 0, "ombrix-pe-inspect %s: %s" % (path, result.stderr))
    return result.stdout.splitlines()


def group_image(a):
    console, gui = inspect(a, exe(a, "console_app")), inspect(a, exe(a, "e2e_app"))
    check("subsystem: windows-cui" in console, "console_app.exe: %s" % [l for l in console if "subsystem" in l])
    check("subsystem: windows-gui" in gui, "e2e_app.exe: %s" % [l for l in gui if "subsystem" in l])
    imports = [l for l in console if l.startswith("import: ")]
    check(imports and imports == [l for l in gui if l.startswith("import: ")],
          "the kinds import differently: %s" % imports)


def group_terminal(a):
    scratch = fresh_dir(a.scratch)
    report = os.path.join(scratch, "report.txt")
    env = environment(TESTAPP_STDOUT="the probe speaks", TESTAPP_EXIT="42", TESTAPP_REPORT=windows_path(report))
    code, shown = on_terminal([a.wine_run, exe(a, "console_app"), "first", "two words"], env)
    check(code == 42, "console_app on a terminal: exit %d, expected 42; it showed %r" % (code, shown))
    check("the probe speaks" in shown, "console_app on a terminal showed %r" % shown)
    arguments = report_arguments(report)
    check(arguments is not None and arguments[1:] == ["first", "two words"],
          "console_app on a terminal: arguments %r" % arguments)

    # The application sleeps a second: a shell that waits prints its
    # output before the echo, and %errorlevel% is its code. The shell is
    # left only once the application has ended: the end of the terminal
    # would end a GUI program still running (a hang-up, which Windows has
    # not).
    final = report + ".final"
    rows = [
        ("console_app", True),
        ("e2e_app", False),  # as on Windows: the shell does not wait for a GUI program
    ]
    for name, waited in rows:
        for path in (report, final):
            if os.path.exists(path):
                os.remove(path)
        env = environment(TESTAPP_STDOUT="the probe speaks", TESTAPP_EXIT="42", TESTAPP_SLEEP_MS="1000",
                          TESTAPP_REPORT=windows_path(report), TESTAPP_FINAL_REPORT=windows_path(final))
        command = '"%s" first "two words"\r' % windows_path(exe(a, name))
        ended = lambda text: ">" in text and os.path.exists(final)  # noqa: E731
        code, shown = on_terminal([a.wine_run, "cmd.exe"], env,
                                  [(">", command), (">", "echo errorlevel=%errorlevel%\r"), (ended, "exit\r")])
        what = "%s from an interactive cmd.exe" % name
        check(code == 0, "%s: cmd.exe ended with %d" % (what, code))
        after = shown.rfind("errorlevel=")
        if not check(after >= 0, "%s: the shell never echoed; it showed %r" % (what, shown)):
            continue
        level = shown[after:].split()[0]
        if waited:
            check(level == "errorlevel=42", "%s: %s, expected errorlevel=42; it showed %r" % (what, level, shown))
            check(0 <= shown.find("the probe speaks") < after, "%s: output not before the echo: %r" % (what, shown))
        else:
            check(level == "errorlevel=0", "%s: %s: the shell waited; it showed %r" % (what, level, shown))
        arguments = report_arguments(report)
        check(arguments is not None and arguments[1:] == ["first", "two words"], "%s: arguments %r" % (what, arguments))


def group_lua(a, name="lua"):
    """The Lua interpreter packed as a module (lua.exe) or as the program
    its sources make, packed as it is (lua_program.exe): the same rows for
    both."""
    lua = exe(a, name)

    def run(arguments, stdin=b""):
        result = subprocess.run([a.wine_run, lua] + arguments, input=stdin, capture_output=True, timeout=120)
        return (result.returncode, result.stdout.decode(errors="replace").replace("\r\n", "\n"),
                result.stderr.decode(errors="replace").replace("\r\n", "\n"))

    # (what, arguments, standard input, exit code, standard output, a piece of standard error)
    rows = [
        ("prints", ["-e", "print('hello from lua', 6 * 7)"], b"", 0, "hello from lua\t42\n", ""),
        ("a script from standard input, with arguments", ["-", "two words", "x"],
         b"print(#arg, arg[1], arg[2])\nprint(('%d'):format(2 ^ 10))\n", 0, "2\ttwo words\tx\n1024\n", ""),
        ("data from standard input", ["-e", "io.write((io.read('a'):gsub('%l', string.upper)))"],
         b"line one\nline two\n", 0, "LINE ONE\nLINE TWO\n", ""),
        ("an error", ["-e", "error('boom')"], b"", 1, "", "boom"),
        ("a syntax error in a script from standard input", ["-"], b"print(\n", 1, "", "stdin"),
        ("os.exit", ["-e", "io.write('bye') os.exit(7)"], b"", 7, "bye", ""),
        ("a missing script file", ["no-such-script.lua"], b"", 1, "", "no-such-script.lua"),
    ]
    for what, arguments, stdin, code, out, err in rows:
        got_code, got_out, got_err = run(arguments, stdin)
        check(got_code == code, "%s, %s: exit %d, expected %d; stderr %r" % (name, what, got_code, code, got_err))
        check(got_out == out, "%s, %s: stdout %r, expected %r" % (name, what, got_out, out))
        check(err in got_err, "%s, %s: stderr %r lacks %r" % (name, what, got_err, err))

    # The interpreter's own prompt on a terminal: a session typed in.
    code, shown = on_terminal([a.wine_run, lua], environment(),
                              [(">", "x = 6 * 7\r"), (">", "print('answer', x)\r"), (">", "os.exit(3)\r")])
    check(code == 3, "%s on a terminal: exit %d, expected 3; it showed %r" % (name, code, shown))
    check("Lua 5.4" in shown and "answer 42" in shown, "%s on a terminal showed %r" % (name, shown))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group")
    for name in ["wine-run", "e2e-bin", "pe-inspect", "scratch"]:
        parser.add_argument("--" + name, required=True)
    a = parser.parse_args()
    groups = {"image": group_image, "terminal": group_terminal, "lua": group_lua,
              "lua_program": lambda a: group_lua(a, "lua_program")}
    groups[a.group](a)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
