"""Fails when a folder includes a header of a folder above it.

The launcher's layers, bottom first: base, paths, payload, folders,
process, then launcher and runner side by side on top (the launcher's
entry, and the runner module's, neither of which includes the other).
The packer's, below tools/ombrix-pack, bottom first:
common, host, inputs, archive, image, outputs, cli. A file may include
headers of its own folder and of the folders below it; the packer may also
include the launcher's headers (it uses their pure code), never the other
way round, and every source of the packer lies in one of its folders."""
import pathlib
import re
import sys

LAUNCHER = ["base", "paths", "payload", "folders", "process", "launcher", "runner"]
# The level of each launcher folder: the two entries share the top.
LEVEL = {folder: min(index, 5) for index, folder in enumerate(LAUNCHER)}
PACKER_ROOT = pathlib.Path("tools/ombrix-pack")
PACKER = ["common", "host", "inputs", "archive", "image", "outputs", "cli"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(folder):
    return sorted(p for p in folder.glob("*") if p.suffix in (".h", ".cpp"))


def included(source):
    return INCLUDE.findall(source.read_text(encoding="utf-8"))


def launcher_upward(root):
    found = []
    for folder in LAUNCHER:
        for source in sources(root / folder):
            for path in included(source):
                top = path.split("/")[0]
                if top in LAUNCHER and top != folder and LEVEL[top] >= LEVEL[folder]:
                    found.append(f"{source.relative_to(root)} includes {top}/ (a layer above {folder}/, or beside it)")
                elif top in ("ombrix-pack", "tools"):
                    found.append(f"{source.relative_to(root)} includes {path} (a tool, above the launcher)")
    return found


def packer_upward(root):
    found = []
    for level, folder in enumerate(PACKER):
        for source in sources(root / PACKER_ROOT / folder):
            for path in included(source):
                parts = path.split("/")
                if parts[0] == "ombrix-pack" and len(parts) > 2 and parts[1] in PACKER:
                    if PACKER.index(parts[1]) > level:
                        found.append(f"{source.relative_to(root)} includes {parts[1]}/ (a layer above {folder}/)")
                elif parts[0] == "ombrix-pack":
                    found.append(f"{source.relative_to(root)} includes {path}, in none of the packer's folders")
    for source in sources(root / PACKER_ROOT):
        found.append(f"{source.relative_to(root)} lies in none of the packer's folders")
    for source in sources(root / "tools/pe"):
        for path in included(source):
            if path.split("/")[0] == "ombrix-pack":
                found.append(f"{source.relative_to(root)} includes {path} (the packer, above the PE reader)")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    folders = [root / f for f in LAUNCHER] + [root / PACKER_ROOT / f for f in PACKER]
    missing = [str(f.relative_to(root)) for f in folders if not f.is_dir()]
    if missing:
        print("layers: missing folders: " + ", ".join(missing))
        return 1
    found = launcher_upward(root) + packer_upward(root)
    for line in found:
        print("layers: " + line)
    print(f"layers: {len(found)} upward include(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
