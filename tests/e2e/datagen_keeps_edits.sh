#!/usr/bin/env bash
# The data folder is the makers': a run of the generator keeps every file
# that differs from what it last wrote there, and says so in one line per
# file; it writes a missing file again, and a file in place of a FIFO
# (without waiting on it); in a folder made before it kept a
# record, a file no newer than data/.stamp is an earlier run's and is
# written; --force writes everything. Runs without the music (the rule is
# the same for every file).
set -euo pipefail

build=${QUILLON_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}
gen="$build/quillon-datagen"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
data="$work/data"

"$gen" --no-music "$data" >/dev/null 2>"$work/err" || fail "the first run failed: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "the first run said: $(cat "$work/err")"
(cd "$data" && sha256sum --status -c .generated) || fail "the record does not match what was written"
cp -r "$data" "$work/fresh"

# The maker edits a picture and a scene and removes a camera path.
printf 'edited' >"$data/text/logo.jpg"
cat "$data/loading.jpg" >"$data/cubes/bgmap.jpg"
rm "$data/etoile-donuts/camera_line_droit2.spl"
# A FIFO where a scene was is no one's edit: the run neither waits on it nor keeps it.
rm "$data/etoile-donuts/etoile-donuts.3ds"
mkfifo "$data/etoile-donuts/etoile-donuts.3ds"
timeout 600 "$gen" --no-music "$data" >"$work/out" 2>"$work/err" ||
  fail "the run after the edits failed: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "a run off a terminal printed progress: $(cat "$work/out")"
[ "$(cat "$data/text/logo.jpg")" = edited ] || fail "the edited text plate was replaced"
cmp -s "$data/cubes/bgmap.jpg" "$data/loading.jpg" || fail "the edited background was replaced"
cmp -s "$data/etoile-donuts/camera_line_droit2.spl" "$work/fresh/etoile-donuts/camera_line_droit2.spl" ||
  fail "the removed camera path was not written again"
cmp -s "$data/etoile-donuts/etoile-donuts.3ds" "$work/fresh/etoile-donuts/etoile-donuts.3ds" ||
  fail "the scene was not written in the FIFO's place"
[ "$(wc -l <"$work/err")" -eq 2 ] || fail "not one line per kept file: $(cat "$work/err")"
grep -q "kept $data/text/logo.jpg: .*--force" "$work/err" || fail "the kept plate is not named: $(cat "$work/err")"
grep -q "kept $data/cubes/bgmap.jpg: " "$work/err" || fail "the kept background is not named: $(cat "$work/err")"
# A second run keeps them again (the record still holds what was generated).
"$gen" --no-music "$data" >/dev/null 2>"$work/err" || fail "the second run after the edits failed"
[ "$(cat "$data/text/logo.jpg")" = edited ] && [ "$(wc -l <"$work/err")" -eq 2 ] ||
  fail "a second run did not keep the edits: $(cat "$work/err")"

# A folder from before the record: older than the stamp is the generator's,
# newer is a maker's.
rm "$data/.generated"
printf 'old run' >"$data/text/demo.jpg"
touch -d '2 hours ago' "$data/text/demo.jpg"
touch -d '1 hour ago' "$data/.stamp"
"$gen" --no-music "$data" >/dev/null 2>"$work/err" || fail "the run without a record failed"
cmp -s "$data/text/demo.jpg" "$work/fresh/text/demo.jpg" || fail "an earlier run's plate was kept"
[ "$(cat "$data/text/logo.jpg")" = edited ] || fail "an edit made after the stamp was replaced"
grep -q "kept $data/text/logo.jpg: not written by quillon-datagen" "$work/err" || fail "$(cat "$work/err")"

"$gen" --no-music --force "$data" >/dev/null 2>"$work/err" || fail "--force failed: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "--force said: $(cat "$work/err")"
diff -r -x .stamp "$data" "$work/fresh" >/dev/null || fail "--force did not write every file as generated"
echo "ok"
