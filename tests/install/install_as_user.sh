#!/usr/bin/env bash
# scripts/install.sh run by a user who is not root, on a machine that has
# every package it needs: it builds and installs into the user's prefix
# without touching apt (apt-get and apt first in PATH only record that they
# were called), and the installed packer packs with its installed kit. Then,
# with one package reported missing, it prints one line naming it and stops
# with status 1 before changing anything.
#
#   install_as_user.sh SOURCE MODULE.dll SCRATCH
#
# Runs as root, to become nobody; install.sh's own build trees
# (build/install-host, build/install-windows) are handed to that user.
set -euo pipefail
source_dir=$(realpath "$1") module=$(realpath "$2") scratch=$(realpath -m "$3")
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "runs as root, to run install.sh as another user"
user=nobody

rm -rf "$scratch" && mkdir -p "$scratch/bin" "$scratch/home" "$scratch/missing-bin"
for tool in apt-get apt; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/apt-calls"\nexit 100\n' "$tool" "$scratch" > "$scratch/bin/$tool"
done
# dpkg-query as it answers when ninja-build is not installed.
cat > "$scratch/missing-bin/dpkg-query" <<'QUERY'
#!/bin/sh
for word in "$@"; do [ "$word" = ninja-build ] && exit 1; done
exec /usr/bin/dpkg-query "$@"
QUERY
chmod +x "$scratch"/bin/* "$scratch"/missing-bin/*
mkdir -p "$source_dir/build/install-host" "$source_dir/build/install-windows"
chown -R "$user" "$scratch" "$source_dir/build/install-host" "$source_dir/build/install-windows"

as_user() {
    local path=$1
    shift
    setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
        env -i HOME="$scratch/home" PATH="$path:/usr/bin:/bin" "$@"
}

out=$(as_user "$scratch/bin" bash "$source_dir/scripts/install.sh" "$scratch/prefix" 2>&1) ||
    fail "install.sh as $user: $out"
[ ! -e "$scratch/apt-calls" ] || fail "install.sh ran apt: $(cat "$scratch/apt-calls")"
grep -q "^install: ombrix-pack .* in $scratch/prefix$" <<<"$out" || fail "install.sh said: $out"
packed=$(as_user "$scratch/bin" "$scratch/prefix/bin/ombrix-pack" -l 1 -o "$scratch/home/app.exe" "$module" 2>&1) ||
    fail "the installed packer: $packed"
[ -s "$scratch/prefix/share/man/man1/ombrix-pack.1" ] && [ -s "$scratch/prefix/share/doc/ombrix-onefile/copyright" ] ||
    fail "the install lacks the manual page or the copyright file"

set +e
err=$(as_user "$scratch/missing-bin:$scratch/bin" bash "$source_dir/scripts/install.sh" "$scratch/other" 2>&1 >/dev/null)
status=$?
set -e
[ "$status" = 1 ] || fail "with ninja-build missing, install.sh ended with $status: $err"
[ "$err" = "setup: missing packages; as root: apt-get install ninja-build" ] ||
    fail "with ninja-build missing, install.sh said: $err"
[ ! -e "$scratch/other" ] && [ ! -e "$scratch/apt-calls" ] || fail "with ninja-build missing, install.sh changed something"
echo "install as a user: passed"
