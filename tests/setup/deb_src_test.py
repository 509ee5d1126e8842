#!/usr/bin/env python3
"""scripts/enable-deb-src.sh on APT configuration folders made here: the
deb-src entry it writes, or leaves out, for each kind of configured source.

Each case checks the written file byte by byte, and asks apt itself what the
folder then configures: exactly one deb-src target for bookworm's main
component, from the expected URI.
"""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from script_checks import check, failures  # noqa: E402

KEYRING = "/usr/share/keyrings/debian-archive-keyring.gpg"
OWN_LIST = "sources.list.d/ombrix-bookworm-src.list"
OWN_SOURCES = "sources.list.d/ombrix-bookworm-src.sources"

DEBIAN_DEFAULT = f"""Types: deb
URIs: http://mirror.invalid/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: {KEYRING}

Types: deb
URIs: http://mirror.invalid/debian-security
Suites: bookworm-security
Components: main
Signed-By: {KEYRING}
"""

INLINE_KEY = """# the company's proxy
types: deb
uris: http://proxy.invalid:3142/debian
# only amd64 here
Architectures: amd64
suites: bookworm
components: main non-free-firmware
signed-by:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 bQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPEpWvRkLbYfpFCeeLSL1OtK
 -----END PGP PUBLIC KEY BLOCK-----
"""


def written(source, text):
    return "# Source packages, for scripts/setup.sh; derived from %s.\n%s" % (source, text)


# name, configuration files (path below the folder: content), the file the
# script must leave (path, content from the folder's path) or None, the
# deb-src URI apt must then see, or "error" when the script must refuse.
CASES = [
    ("debian's default deb822 file",
     {"sources.list.d/debian.sources": DEBIAN_DEFAULT},
     (OWN_SOURCES, lambda d: written(d + "/sources.list.d/debian.sources",
                                      f"Types: deb-src\nURIs: http://mirror.invalid/debian\nSuites: bookworm\n"
                                      f"Components: main\nSigned-By: {KEYRING}\n")),
     "http://mirror.invalid/debian/"),
    ("deb822: disabled stanza skipped, field names in any case, inline key and options kept",
     {"sources.list.d/proxy.sources": "Enabled: no\nTypes: deb\nURIs: http://old.invalid/debian\n"
                                      "Suites: bookworm\nComponents: main\n\n" + INLINE_KEY},
     (OWN_SOURCES, lambda d: written(d + "/sources.list.d/proxy.sources",
                                      "Types: deb-src\nuris: http://proxy.invalid:3142/debian\nArchitectures: amd64\n"
                                      "Suites: bookworm\nComponents: main\n" + INLINE_KEY.split("\n", 7)[7])),
     "http://proxy.invalid:3142/debian/"),
    ("one-line entry with options and a comment; a commented-out deb-src does not count",
     {"sources.list": f"# deb-src http://mirror.invalid/debian bookworm main\n"
                      f"deb [arch=amd64 signed-by={KEYRING}] http://mirror.invalid/debian bookworm main contrib # ours\n"
                      f"deb http://mirror.invalid/debian-security bookworm-security main\n"},
     (OWN_LIST, lambda d: written(d + "/sources.list",
                                  f"deb-src [arch=amd64 signed-by={KEYRING}] http://mirror.invalid/debian bookworm main\n")),
     "http://mirror.invalid/debian/"),
    ("a vendor's bookworm suite without main is not Debian's",
     {"sources.list.d/00-vendor.list": "deb http://vendor.invalid/apt bookworm stable\n",
      "sources.list.d/debian.sources": DEBIAN_DEFAULT},
     (OWN_SOURCES, lambda d: written(d + "/sources.list.d/debian.sources",
                                      f"Types: deb-src\nURIs: http://mirror.invalid/debian\nSuites: bookworm\n"
                                      f"Components: main\nSigned-By: {KEYRING}\n")),
     "http://mirror.invalid/debian/"),
    ("a disabled deb-src stanza does not count",
     {"sources.list.d/debian.sources": DEBIAN_DEFAULT.replace("Types: deb\n", "Types: deb deb-src\nEnabled: no\n", 1)
      + "\nTypes: deb\nURIs: http://other.invalid/debian\nSuites: bookworm\nComponents: main\n"},
     (OWN_SOURCES, lambda d: written(d + "/sources.list.d/debian.sources",
                                      "Types: deb-src\nURIs: http://other.invalid/debian\nSuites: bookworm\n"
                                      "Components: main\n")),
     "http://other.invalid/debian/"),
    ("an earlier entry of its own, from another mirror, is replaced",
     {OWN_LIST: "deb-src http://gone.invalid/debian bookworm main\n",
      "sources.list": "deb http://mirror.invalid/debian bookworm main\n"},
     (OWN_LIST, lambda d: written(d + "/sources.list", "deb-src http://mirror.invalid/debian bookworm main\n")),
     "http://mirror.invalid/debian/"),
    ("deb-src already enabled in a one-line entry: nothing added, its own entry removed",
     {OWN_SOURCES: "Types: deb-src\nURIs: http://gone.invalid/debian\nSuites: bookworm\nComponents: main\n",
      "sources.list": "deb http://mirror.invalid/debian bookworm main\n"
                      "deb-src http://mirror.invalid/debian bookworm main\n"},
     None, "http://mirror.invalid/debian/"),
    ("deb-src already enabled in a deb822 stanza",
     {"sources.list.d/debian.sources": DEBIAN_DEFAULT.replace("Types: deb\n", "Types: deb deb-src\n", 1)},
     None, "http://mirror.invalid/debian/"),
    ("only other suites configured",
     {"sources.list.d/debian.sources": DEBIAN_DEFAULT.replace("bookworm bookworm-updates", "trixie"),
      "sources.list": "deb http://mirror.invalid/debian bookworm-updates main\n"},
     None, "error"),
    ("nothing configured", {}, None, "error"),
]


def apt_src_uris(apt_get, folder):
    """The URIs of the deb-src targets for bookworm main that apt reads from
    the folder, one per entry; None if apt refuses the configuration."""
    result = subprocess.run([apt_get, "indextargets", "--no-release-info", "-o", "Dir::Etc=" + folder,
                             "--format", "$(TARGET_OF) $(RELEASE) $(COMPONENT) $(REPO_URI) $(SOURCESENTRY)"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0 or "E:" in result.stdout or "W:" in result.stdout:
        print(result.stdout)
        return None
    lines = {line for line in result.stdout.splitlines() if line.startswith("deb-src bookworm main ")}
    return sorted(line.split()[3] for line in lines)


def run_case(options, index, name, files, expected_file, expected_uri):
    folder = os.path.join(options.work, "case%d" % index)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "sources.list.d"))
    for path, content in files.items():
        with open(os.path.join(folder, path), "w") as f:
            f.write(content)
    result = subprocess.run(["bash", options.script, folder], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)
    own = {path for path in (OWN_LIST, OWN_SOURCES) if os.path.exists(os.path.join(folder, path))}
    if expected_uri == "error":
        check(result.returncode == 1 and result.stderr.startswith("setup: error: no Debian bookworm source"),
              "%s: expected a setup error, got exit %d: %s" % (name, result.returncode, result.stderr))
        check(not own, "%s: wrote %s although it failed" % (name, sorted(own)))
        return
    check(result.returncode == 0, "%s: exit %d: %s" % (name, result.returncode, result.stderr))
    wanted = {expected_file[0]} if expected_file else set()
    check(own == wanted, "%s: left %s, expected %s" % (name, sorted(own), sorted(wanted)))
    if expected_file and own == wanted:
        with open(os.path.join(folder, expected_file[0])) as f:
            text = f.read()
        check(text == expected_file[1](folder), "%s: wrote\n%s" % (name, text))
    uris = apt_src_uris(options.apt_get, folder)
    check(uris == [expected_uri], "%s: apt sees deb-src entries %s, expected [%s]" % (name, uris, expected_uri))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--apt-get", required=True)
    parser.add_argument("--work", required=True)
    options = parser.parse_args()
    for index, case in enumerate(CASES):
        run_case(options, index, *case)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    shutil.rmtree(options.work, ignore_errors=True)
    print("%d cases passed" % len(CASES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
