"""Fails when a file of the launcher reaches a file or folder by its path
other than through paths/long_path_calls.h, the one place that hands the
system each path's \\\\?\\ form. What the launcher creates, opens, lists,
renames or removes could otherwise stop at the 260 units of a plain path on
a Windows whose long-path setting is off (the default), where Wine takes
any length. The calls are the system's, by name, in any spelling of their
A, W or Ex forms; comments don't count."""
import pathlib
import re
import sys

LAUNCHER = ["base", "paths", "payload", "folders", "process", "launcher", "runner"]
THE_ONE_PLACE = "paths/long_path_calls.cpp"
CALLS = re.compile(r"\b(CreateFile[AW2]?|CreateDirectory(Ex)?[AW]?|DeleteFile[AW]?|RemoveDirectory[AW]?|"
                   r"[GS]etFileAttributes(Ex)?[AW]?|FindFirstFile(Ex)?[AW]?|MoveFile(Ex|WithProgress)?[AW]?|"
                   r"CopyFile(Ex|2)?[AW]?|ReplaceFile[AW]?|CreateHardLink[AW]?|CreateSymbolicLink[AW]?)\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def calls_outside(root):
    found = []
    for folder in LAUNCHER:
        for source in sorted((root / folder).glob("*")):
            relative = source.relative_to(root).as_posix()
            if source.suffix not in (".h", ".cpp") or relative == THE_ONE_PLACE:
                continue
            text = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group()), source.read_text(encoding="utf-8"))
            for match in CALLS.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                found.append(f"{relative}:{line}: {match.group(1)} by a path of its own, not through "
                             f"paths/long_path_calls.h")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = calls_outside(root)
    for line in found:
        print("long paths: " + line)
    print(f"long paths: {len(found)} call(s) outside {THE_ONE_PLACE}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
