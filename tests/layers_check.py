"""Fails when a launcher folder includes a header of a folder above it.

The layers, bottom first: base, paths, payload, folders, process,
launcher. A file may include headers of its own folder and of the folders
below it."""
import pathlib
import re
import sys

LAYERS = ["base", "paths", "payload", "folders", "process", "launcher"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/[^"]+"', re.M)


def upward_includes(root):
    found = []
    for level, folder in enumerate(LAYERS):
        for source in sorted((root / folder).glob("*.[ch]*")):
            for included in INCLUDE.findall(source.read_text(encoding="utf-8")):
                if included in LAYERS and LAYERS.index(included) > level:
                    found.append(f"{source.relative_to(root)} includes {included}/ (a layer above {folder}/)")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    missing = [folder for folder in LAYERS if not (root / folder).is_dir()]
    if missing:
        print("layers: missing folders: " + ", ".join(missing))
        return 1
    found = upward_includes(root)
    for line in found:
        print("layers: " + line)
    print(f"layers: {len(found)} upward include(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
