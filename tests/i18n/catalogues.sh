#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every catalogue po/LINGUAS names is complete for the template the build
# extracted: it compiles under msgfmt --check, has no fuzzy or untranslated
# entry once merged with the template, and keeps the placeholders (msgfmt
# compares the printf-style ones of every entry the template marks c-format,
# and the template must mark every entry that holds one).
# The manual page's and manual's catalogues (po/doc/, read by po4a) have no
# printf placeholders; what they must keep is their markup: every
# B<...>/I<...> of the page, every <tag> of the manual and every @NAME@ the
# build fills in, as many of each as the source has.
# Usage: catalogues.sh PO_DIR TEMPLATE [LINGUAS]  (LINGUAS: PO_DIR/LINGUAS by default)
set -euo pipefail
po_dir=$1 template=$2 linguas=${3:-$1/LINGUAS}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

# An entry with a "%" that xgettext did not mark would escape the format check.
unmarked=$(msgcat --no-wrap "$template" |
  awk '/^#,/ { flags = $0 } /^msgid / { if ($0 ~ /%[-+ #0-9.]*[sdiuxXcf]/ && flags !~ /c-format/) print; flags = "" }')
[[ -z "$unmarked" ]] || fail "entries with placeholders not marked c-format: $unmarked"

languages=$(grep -v '^#' "$linguas" | xargs)
[[ -n "$languages" ]] || fail "LINGUAS names no language"
for language in $languages; do
  po=$po_dir/$language.po
  if [[ ! -f "$po" ]]; then
    fail "$language: $po is missing"
    continue
  fi
  msgfmt --check --check-format -o /dev/null "$po" 2>"$work/msgfmt" || fail "$language: msgfmt --check: $(cat "$work/msgfmt")"
  msgmerge --quiet --no-fuzzy-matching --no-wrap -o "$work/$language.po" "$po" "$template"
  untranslated=$(msgattrib --untranslated --no-obsolete --no-wrap "$work/$language.po" | grep -c '^msgid ' || true)
  fuzzy=$(msgattrib --only-fuzzy --no-obsolete --no-wrap "$work/$language.po" | grep -c '^msgid ' || true)
  # msgattrib prints the header entry too when it prints anything.
  (( untranslated <= 1 )) || fail "$language: $((untranslated - 1)) untranslated: $(msgattrib --untranslated --no-obsolete --no-wrap "$work/$language.po" | grep '^msgid ' | tail -n +2 | head -5 | tr '\n' ' ')"
  (( fuzzy <= 1 )) || fail "$language: $((fuzzy - 1)) fuzzy"
  # The merged catalogue must also compile: a placeholder lost in a template
  # change shows here.
  msgfmt --check --check-format -o /dev/null "$work/$language.po" 2>"$work/msgfmt" || fail "$language: merged: $(cat "$work/msgfmt")"
  # Markup kept: the sorted list of markup pieces of each translated entry
  # is its source's.
  lost=$(msgcat --no-wrap "$work/$language.po" | awk '
    function pieces(text,   out, rest, piece) {
      out = ""; rest = text
      while (match(rest, /[BIR]<|<\/?[a-z]+[ >]|@[A-Z_]+@/)) {
        piece = substr(rest, RSTART, RLENGTH); sub(/ $/, ">", piece)
        out = out "\n" piece; rest = substr(rest, RSTART + RLENGTH)
      }
      return out
    }
    function sorted(list,   n, a, i, j, t, out) {
      n = split(list, a, "\n"); out = ""
      for (i = 2; i <= n; i++) for (j = i; j > 2 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      for (i = 2; i <= n; i++) out = out " " a[i]
      return out
    }
    /^msgid "/ { id = substr($0, 8, length($0) - 8) }
    /^msgstr "/ { str = substr($0, 9, length($0) - 9)
      if (str != "" && id != "" && sorted(pieces(id)) != sorted(pieces(str))) print substr(id, 1, 60) }')
  [[ -z "$lost" ]] || fail "$language: markup not kept in: $lost"
done
exit $status
