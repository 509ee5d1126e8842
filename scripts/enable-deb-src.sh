#!/usr/bin/env bash
# Makes Debian bookworm's source packages reachable for `apt-get source`
# through the machine's own Debian source (its mirror or proxy, keyring and
# options), whatever that is:
#
#     bash scripts/enable-deb-src.sh [APT_CONFIG_FOLDER]     (default /etc/apt)
#
# Reads the one-line entries of sources.list and sources.list.d/*.list and
# the deb822 stanzas of sources.list.d/*.sources. When no enabled deb-src
# entry covers bookworm's main component, writes one, derived from the first
# enabled deb entry that does, in that entry's format, to
# sources.list.d/ombrix-bookworm-src.list or .sources; otherwise removes that
# file, so nothing is listed twice. Fails with "setup: error: ..." when no
# Debian bookworm source is configured.
set -euo pipefail
apt_dir=${1:-/etc/apt}
parts_dir=$apt_dir/sources.list.d
own_name=ombrix-bookworm-src
suite=bookworm
component=main

src_enabled=0   # an enabled deb-src entry covers the suite already
derived=""      # the deb-src entry, from the first matching deb entry
derived_format=""
derived_from=""

has_word() {
  local words word
  read -r -d '' -a words <<<"$2" || true
  for word in "${words[@]}"; do [ "$word" = "$1" ] && return 0; done
  return 1
}

# Notes one enabled entry: its types, suites and components, and the entry
# rewritten as a deb-src entry for the suite and component alone.
note_entry() {
  local types=$1 suites=$2 components=$3 rewritten=$4 format=$5 file=$6
  has_word "$suite" "$suites" && has_word "$component" "$components" || return 0
  if has_word deb-src "$types"; then src_enabled=1; fi
  if has_word deb "$types" && [ -z "$derived" ]; then
    derived=$rewritten derived_format=$format derived_from=$file
  fi
}

# One-line format: "deb [OPTIONS] URI SUITE COMPONENT...", # to end of line a comment.
read_one_line_entries() {
  local file=$1 line words
  local entry='^[[:space:]]*(deb|deb-src)[[:space:]]+(\[[^]]*\])?[[:space:]]*(.*)$'
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%%#*}
    [[ $line =~ $entry ]] || continue
    local type=${BASH_REMATCH[1]} options=${BASH_REMATCH[2]}
    read -r -a words <<<"${BASH_REMATCH[3]}"
    [ ${#words[@]} -ge 3 ] || continue
    note_entry "$type" "${words[1]}" "${words[*]:2}" \
      "deb-src ${options:+$options }${words[0]} $suite $component"$'\n' list "$file"
  done <"$file"
}

# Notes the stanza read_deb822_entries has gathered, unless it is disabled,
# and clears that function's stanza variables for the next one.
end_stanza() {
  if [ -n "$rewritten" ] && ! [[ ${enabled,,} =~ ^[[:space:]]*no[[:space:]]*$ ]]; then
    note_entry "$types" "$suites" "$components" "$rewritten" sources "$file"
  fi
  field="" types="" suites="" components="" enabled="" rewritten="" copying=0
}

# deb822 format: stanzas of "Field: value" lines, continued on lines that
# start with a blank, separated by empty lines; lines starting with # are
# comments. Field names are case-insensitive. The rewritten stanza keeps
# every field but Types, Suites, Components and Enabled as written.
read_deb822_entries() {
  local file=$1 line field="" types="" suites="" components="" enabled="" rewritten="" copying=0
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line =~ ^[[:space:]]*$ ]]; then end_stanza; continue; fi
    [[ $line == '#'* ]] && continue
    if [[ $line =~ ^[[:space:]] ]]; then
      case $field in
        types) types+=" $line" ;;
        suites) suites+=" $line" ;;
        components) components+=" $line" ;;
      esac
      [ "$copying" = 0 ] || rewritten+="$line"$'\n'
      continue
    fi
    field=${line%%:*} field=${field,,}
    local value=${line#*:}
    copying=0
    case $field in
      types) types=$value rewritten+="Types: deb-src"$'\n' ;;
      suites) suites=$value rewritten+="Suites: $suite"$'\n' ;;
      components) components=$value rewritten+="Components: $component"$'\n' ;;
      enabled) enabled=$value ;;
      *) rewritten+="$line"$'\n' copying=1 ;;
    esac
  done <"$file"
  end_stanza
}

configured_files=()
[ ! -f "$apt_dir/sources.list" ] || configured_files+=("$apt_dir/sources.list")
shopt -s nullglob
for file in "$parts_dir"/*; do
  case ${file##*/} in
    "$own_name".*) ;;
    *.list | *.sources) configured_files+=("$file") ;;
  esac
done
for file in "${configured_files[@]}"; do
  case $file in
    *.sources) read_deb822_entries "$file" ;;
    *) read_one_line_entries "$file" ;;
  esac
done

rm -f "$parts_dir/$own_name.list" "$parts_dir/$own_name.sources"
[ "$src_enabled" = 0 ] || exit 0
if [ -z "$derived" ]; then
  echo "setup: error: no Debian $suite source is configured: no enabled deb entry for suite $suite," \
       "component $component in $apt_dir/sources.list or $parts_dir/ (one is needed for apt-get source)" >&2
  exit 1
fi
mkdir -p "$parts_dir"
echo "setup: enabling Debian $suite source packages from $derived_from"
printf '# Source packages, for scripts/setup.sh; derived from %s.\n%s' "$derived_from" "$derived" \
  >"$parts_dir/$own_name.$derived_format"
