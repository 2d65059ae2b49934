#!/bin/bash
# Both builds decode with one zstd: the native build's library (Debian's libzstd-dev) and the
# Windows build's (compiled from Debian's source of the same version) name the same release,
# decode the native encoder's frames to the same bytes, and refuse a damaged or cut frame with
# the same reason.
# Usage: zstd_both_builds.sh <native zstd_check> <zstd_check.exe>
set -u
. "$(dirname "$0")/tree_checks.sh"
. "$(dirname "$0")/wine_prefix.sh"

for tool in wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (Debian packages wine and wine64)"; exit 1; }
done
native=$(realpath "$1")
[ -f "$2" ] || { echo "FAIL: $2 does not exist (build the windows preset first)"; exit 1; }
exe=$(realpath "$2")

. "$(dirname "$0")/../harness.sh"
new_work_dir
new_wine_prefix
cd "$work" || exit 1

native_version=$("$native" version)
wine_version=$(wine "$exe" version </dev/null 2>/dev/null | tr -d '\r')
[[ "$native_version" =~ ^zstd\ [0-9]+\.[0-9]+\.[0-9]+\ \(Debian\ .+\)$ ]] &&
  pass "the native build links $native_version" ||
  fail "the native build's version line: '$native_version'"
# The same zstd release; the Debian revision may be an earlier one where the archive does not
# carry the installed revision's source (the set-up never takes the installed library back).
if [ "$wine_version" = "$native_version" ]; then
  pass "the Windows build has the same zstd"
elif [ "${wine_version%% (*}" = "${native_version%% (*}" ]; then
  pass "the Windows build has the same zstd release: '$wine_version', the native one '$native_version'"
else
  fail "the Windows build has '$wine_version', the native one '$native_version'"
fi

# Data with a long-distance match: 1 MiB of noise, 9 MiB of text, the noise again (9 MiB back,
# past level 19's window of 8 MiB, so only long-distance matching finds it).
head -c 1048576 /dev/urandom >noise
{ cat noise; seq 1 1300000 | head -c 9437184; cat noise; } >data
if "$native" pack data data.zst; then
  pass "the native encoder packs $(stat -c %s data) bytes into $(stat -c %s data.zst)"
else
  fail "the native encoder failed"
fi
[ "$(stat -c %s data.zst)" -lt $(( $(stat -c %s data) - 1048576 )) ] &&
  pass "the repeated noise is found ten megabytes back" ||
  fail "the frame does not use the long-distance match: $(stat -c %s data.zst) bytes"

"$native" unpack data.zst native.out && cmp -s data native.out &&
  pass "the native build decodes it" || fail "the native build does not give the data back"
wine "$exe" unpack data.zst wine.out </dev/null >wine.txt 2>&1 && cmp -s data wine.out &&
  pass "the Windows build decodes it" ||
  fail "the Windows build does not give the data back: $(tr -d '\r' <wine.txt)"

# A flipped byte inside the frame and a frame cut short: refused by both, for the same reason.
cp data.zst damaged.zst
middle=$(( $(stat -c %s data.zst) / 2 ))
byte=$(od -An -tu1 -j "$middle" -N1 data.zst)
printf "\\$(printf %03o $(( byte ^ 255 )))" | dd of=damaged.zst bs=1 seek="$middle" conv=notrunc status=none
head -c $(( $(stat -c %s data.zst) - 100 )) data.zst >cut.zst
for bad in damaged cut; do
  "$native" unpack $bad.zst $bad.native >native.txt 2>&1
  native_status=$?
  wine "$exe" unpack $bad.zst $bad.wine </dev/null >wine.txt 2>&1
  wine_status=$?
  native_said=$(cat native.txt)
  wine_said=$(tr -d '\r' <wine.txt)
  [ $native_status -eq 1 ] && [ $wine_status -eq 1 ] && [ -n "$native_said" ] &&
    [ "$native_said" = "$wine_said" ] &&
    pass "a $bad frame is refused by both: $native_said" ||
    fail "a $bad frame: native $native_status '$native_said', Windows $wine_status '$wine_said'"
done

exit $FAILED
