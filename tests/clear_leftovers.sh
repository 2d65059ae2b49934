#!/bin/bash
# Removes the work folders of test scripts and unit tests that were killed before they could
# clean up (see tests/harness.sh): each varnel-work.* / varnel-test-* folder in the temporary
# folders whose <folder>.owner file nobody holds locked any more. A folder whose owner file is
# held belongs to a live run, here or in another build, and is left alone; so is a folder
# without an owner file.
set -u
removed=0
for base in "${TMPDIR:-/tmp}" /tmp; do
  for owner in "$base"/varnel-work.*.owner "$base"/varnel-test-*.owner; do
    [ -f "$owner" ] || continue
    folder=${owner%.owner}
    # Taken at once, or someone alive holds it.
    flock -n -x "$owner" true 2>/dev/null || continue
    echo "removing $folder, left by a test that was killed"
    chmod -R u+rwx "$folder" 2>/dev/null
    rm -rf "$folder" 2>/dev/null
    # A folder that could not go whole (a file system still mounted in it) keeps its owner
    # file, so that the next clean-up tries again.
    if [ -e "$folder" ]; then
      echo "could not remove all of $folder"
      continue
    fi
    rm -f "$owner"
    removed=$((removed + 1))
  done
done
echo "$removed folders of killed tests removed"
exit 0
