#!/usr/bin/env bash
# Installing as a normal user, in a fresh copy of the checkout (its files as
# a clone has them) that belongs to that user, on a machine where every
# package is installed but Debian's source packages are not listed (the
# test's own APT configuration: the machine's, its deb-src entries left
# out):
#   1. scripts/install.sh as the user stops before changing anything, with
#      one line naming what root must run;
#   2. root runs exactly that: it enables the source lists and refreshes
#      apt's lists (apt-get only records the call here), and writes nothing
#      into the user's checkout;
#   3. scripts/install.sh as the user again fetches the sources itself
#      (apt-get source, the one apt command a user's run makes), builds and
#      installs into the user's prefix, and the installed packer packs with
#      its installed kit.
# Then, with one package reported missing, install.sh prints one line
# naming it and stops with status 1 before changing anything.
#
#   install_as_user.sh SOURCE MODULE.dll SCRATCH
#
# Runs as root, to become nobody and to be root for step 2.
set -euo pipefail
source_dir=$(realpath "$1") module=$(realpath "$2") scratch=$(realpath -m "$3")
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "runs as root, to run install.sh as another user"
user=nobody

rm -rf "$scratch" && mkdir -p "$scratch/bin" "$scratch/root-bin" "$scratch/home" "$scratch/missing-bin"
checkout=$scratch/checkout
mkdir "$checkout"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
    (cd "$checkout" && tar -xf -)
# apt as the user gets it: apt-get source passes, anything else is recorded
# and refused; root's apt-get only records.
cat > "$scratch/bin/apt-get" <<WRAP
#!/bin/sh
echo "apt-get \$*" >> "$scratch/apt-calls"
[ "\$1" = source ] && exec /usr/bin/apt-get "\$@"
exit 100
WRAP
printf '#!/bin/sh\necho "apt $*" >> "%s/apt-calls"\nexit 100\n' "$scratch" > "$scratch/bin/apt"
printf '#!/bin/sh\necho "apt-get $*" >> "%s/root-apt-calls"\nexit 0\n' "$scratch" > "$scratch/root-bin/apt-get"
# dpkg-query as it answers when ninja-build is not installed.
cat > "$scratch/missing-bin/dpkg-query" <<'QUERY'
#!/bin/sh
for word in "$@"; do [ "$word" = ninja-build ] && exit 1; done
exec /usr/bin/dpkg-query "$@"
QUERY
chmod +x "$scratch"/bin/* "$scratch"/root-bin/* "$scratch"/missing-bin/*
# The machine's APT configuration without its deb-src entries.
cp -a "$(apt-config shell d Dir::Etc/d | sed -n "s/^d='\(.*\)'$/\1/p")" "$scratch/apt-etc"
rm -f "$scratch"/apt-etc/sources.list.d/ombrix-bookworm-src.*
grep -rlE '^[[:space:]]*(deb-src|Types:.*deb-src)' "$scratch/apt-etc" >/dev/null &&
    fail "the machine's own APT configuration lists source packages besides the project's file"
echo "Dir::Etc \"$scratch/apt-etc\";" > "$scratch/apt.conf"
chown "$user" "$scratch"
chown -R "$user" "$scratch/checkout" "$scratch/home"
chmod -R a+rX "$scratch"

as_user() {
    local path=$1
    shift
    setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
        env -i HOME="$scratch/home" PATH="$path:/usr/bin:/bin" APT_CONFIG="$scratch/apt.conf" "$@"
}
tree_state() { (cd "$checkout" && find . -printf '%p %u %s\n' | sort); }

# 1. The user, before root has done anything.
before=$(tree_state)
set +e
said=$(as_user "$scratch/bin" bash "$checkout/scripts/install.sh" "$scratch/prefix" 2>&1 >/dev/null)
status=$?
set -e
expected="setup: Debian's source packages are not listed; as root: bash $checkout/scripts/setup.sh --build"
[ "$status" = 1 ] && [ "$said" = "$expected" ] || fail "the user's first install.sh ended with $status: $said"
[ "$(tree_state)" = "$before" ] && [ ! -e "$scratch/prefix" ] && [ ! -e "$scratch/apt-calls" ] ||
    fail "the user's first install.sh changed something"

# 2. Root runs what it was told, in the user's checkout.
root_step=${said#*as root: }
out=$(env -i PATH="$scratch/root-bin:/usr/sbin:/usr/bin:/sbin:/bin" APT_CONFIG="$scratch/apt.conf" \
          bash -c "$root_step" 2>&1) || fail "root's $root_step: $out"
grep -q "^setup: packages and source lists ready; this checkout is $user's" <<<"$out" || fail "root's step said: $out"
[ -s "$scratch/apt-etc/sources.list.d/ombrix-bookworm-src.sources" ] ||
    fail "root's step enabled no source list in $scratch/apt-etc: $out"
[ "$(cat "$scratch/root-apt-calls" 2>/dev/null)" = "apt-get update -qq" ] ||
    fail "root's step ran apt as: $(cat "$scratch/root-apt-calls" 2>/dev/null)"
[ "$(tree_state)" = "$before" ] ||
    fail "root's step wrote into the user's checkout: $(diff <(echo "$before") <(tree_state))"

# 3. The user again: fetches the sources, builds and installs.
out=$(as_user "$scratch/bin" bash "$checkout/scripts/install.sh" "$scratch/prefix" 2>&1) ||
    fail "the user's second install.sh: $out"
grep -q "^install: ombrix-pack .* in $scratch/prefix$" <<<"$out" || fail "the user's second install.sh said: $out"
[ "$(sort -u "$scratch/apt-calls")" = "apt-get source -qq libzstd" ] ||
    fail "the user's install.sh ran apt as: $(cat "$scratch/apt-calls")"
[ -z "$(find "$checkout" ! -user "$user" -print -quit)" ] || fail "the checkout holds files not the user's"
packed=$(as_user "$scratch/bin" "$scratch/prefix/bin/ombrix-pack" -l 1 -o "$scratch/home/app.exe" "$module" 2>&1) ||
    fail "the installed packer: $packed"
doc=$scratch/prefix/share/doc/ombrix-onefile
[ -s "$scratch/prefix/share/man/man1/ombrix-pack.1" ] && [ -s "$doc/copyright" ] &&
    [ -s "$doc/THIRD-PARTY-NOTICES.txt" ] ||
    fail "the install lacks the manual page, the copyright file or the notices"

# A package missing: one line, nothing changed.
before=$(tree_state)
rm -f "$scratch/apt-calls"
set +e
err=$(as_user "$scratch/missing-bin:$scratch/bin" bash "$checkout/scripts/install.sh" "$scratch/other" 2>&1 >/dev/null)
status=$?
set -e
[ "$status" = 1 ] || fail "with ninja-build missing, install.sh ended with $status: $err"
[ "$err" = "setup: missing packages; as root: apt-get install ninja-build" ] ||
    fail "with ninja-build missing, install.sh said: $err"
[ ! -e "$scratch/other" ] && [ ! -e "$scratch/apt-calls" ] && [ "$(tree_state)" = "$before" ] ||
    fail "with ninja-build missing, install.sh changed something"
rm -rf "$checkout/build"
echo "install as a user: passed"
