# What the Windows end-to-end runs share: a throwaway Wine prefix for the whole script, drive D:
# mapped onto a host folder, the exit code of a program started from a batch file, an install
# root held locked by another process, and msiexec run as a deployment tool runs it. Sourced
# after tree_checks.sh and tests/harness.sh; needs $work.

# new_wine_prefix [win32]: a fresh prefix in $work/prefix, without a display: 64-bit Windows
# (Wine's default, which runs 32-bit programs as 64-bit Windows does), or with win32 a 32-bit
# Windows, which has one Program Files and one registry view. The prefix's server is stopped and
# $work removed when the script ends (a server started without a display breaks a later run with
# one). A 64-bit prefix is a copy of the one made for the whole test run when there is one
# (VARNEL_WINE_TEMPLATE, see copy_wine_prefix); else, and for win32, it is made here.
new_wine_prefix() {
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY WINEARCH
  [ "${1:-}" = win32 ] && export WINEARCH=win32
  trap 'wineserver -k 2>/dev/null; remove_work_dir' EXIT
  if [ "${1:-}" != win32 ] && [ -n "${VARNEL_WINE_TEMPLATE:-}" ]; then
    copy_wine_prefix "$VARNEL_WINE_TEMPLATE" "$WINEPREFIX" || exit 1
  else
    make_wine_prefix "${1:-}" || exit 1
  fi
}

# make_wine_prefix [win32]: makes the prefix $WINEPREFIX of that kind (WINEARCH set as for it),
# its fonts mapped, its server stopped; $work holds wineboot's output. Says why and returns 1
# when it cannot.
make_wine_prefix() {
  if ! wineboot -i >"$work/boot.txt" 2>&1; then
    echo "FAIL: the Wine prefix could not be created"
    sed 's/^/  | /' "$work/boot.txt"
    return 1
  fi
  # A 64-bit prefix has the 32-bit Program Files beside the 64-bit one; a 32-bit prefix has not.
  local x86_folder="$WINEPREFIX/drive_c/Program Files (x86)"
  if [ "${1:-}" = win32 ] && [ -e "$x86_folder" ]; then
    echo "FAIL: the prefix is not a 32-bit Windows (is wine32 installed?)"
    return 1
  elif [ "${1:-}" != win32 ] && [ ! -d "$x86_folder" ]; then
    echo "FAIL: the prefix is not a 64-bit Windows"
    return 1
  fi
  map_windows_fonts
}

# copy_wine_prefix <template> <prefix>: a prefix of its own made from a 64-bit prefix made
# before (making one takes tens of seconds). The folders of Wine's own DLLs (over a gigabyte,
# which Wine only reads) are hard links where both lie on one file system, copies elsewhere;
# everything else, the registry among it, is copied.
copy_wine_prefix() {
  local template=$1 prefix=$2 big
  if [ ! -d "$template/drive_c/Program Files (x86)" ] || [ ! -f "$template/system.reg" ]; then
    echo "FAIL: $template is not a 64-bit Wine prefix (the fixture wine_prefix_made makes it)"
    return 1
  fi
  mkdir -p "$prefix" &&
    tar -C "$template" --exclude=./drive_c/windows/system32 --exclude=./drive_c/windows/syswow64 \
      --exclude=./drive_c/windows/winsxs -cf - . | tar -C "$prefix" -xf - || {
    echo "FAIL: the Wine prefix $template could not be copied"
    return 1
  }
  for big in system32 syswow64 winsxs; do
    [ -d "$template/drive_c/windows/$big" ] || continue
    cp -al "$template/drive_c/windows/$big" "$prefix/drive_c/windows/" 2>/dev/null ||
      cp -a "$template/drive_c/windows/$big" "$prefix/drive_c/windows/" || {
      echo "FAIL: the Wine prefix's $big could not be copied"
      return 1
    }
  done
}

# map_windows_fonts: the prefix's Arial is Liberation Sans (Arial's metrics: Debian's
# fonts-liberation2), its MS Sans Serif DejaVu Sans (the face fontconfig gives the Linux window
# for it). A prefix has neither font: Wine would draw Arial text in a wider face, which the
# progress window's label box cuts, and MS Sans Serif in a fallback face whose bold, cut to the
# gauge's ink, looks regular.
map_windows_fonts() {
  if ! fc-list | grep -q 'Liberation Sans' || ! fc-list | grep -q 'DejaVu Sans'; then
    echo "FAIL: Liberation Sans or DejaVu Sans is missing (fonts-liberation2, fonts-dejavu-core)"
    exit 1
  fi
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ \
    /d 'Liberation Sans' /f >/dev/null 2>&1 &&
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Sans Serif' /t REG_SZ \
      /d 'DejaVu Sans' /f >/dev/null 2>&1 &&
    wineserver -w || {
    echo "FAIL: the prefix's fonts could not be mapped"
    exit 1
  }
}

# map_d <folder>: drive D: is <folder> from now on.
map_d() {
  ln -sfn "$1" "$WINEPREFIX/dosdevices/d:"
}

# batch_status <output file>: the exit code a batch file echoed as "exit=N" (bash sees only the
# last 8 bits of a Windows exit code; the batch file reads it whole), 999 when there is none.
batch_status() {
  local status
  status=$(tr -d '\r' <"$1" | sed -n 's/^exit=//p' | tail -1)
  echo "${status:-999}"
}
# hold_root_lock <host folder of drive D:> <Windows install root>: the Win32 check program ($check)
# holds the installation lock of the root, in the background, until release_root_lock.
hold_root_lock() {
  HOLD_DRIVE=$1
  rm -f "$HOLD_DRIVE/stop"
  (cd "$HOLD_DRIVE" && wine "$check" --hold-lock "$2" 'd:\stop' >"$work/hold.txt" 2>&1) &
  HOLDER=$!
  for _ in $(seq 1 "$(scaled 200)"); do grep -q held "$work/hold.txt" 2>/dev/null && break; sleep 0.1; done
}
release_root_lock() {
  touch "$HOLD_DRIVE/stop"
  wait "$HOLDER"
}

# hold_file <host folder of drive D:> <Windows path of a file>: the Win32 check program ($check)
# holds the file open as a program showing it may (reading and writing shared, its deletion
# not), in the background, until release_file. Fails when the file could not be held.
hold_file() {
  HOLD_FILE_DRIVE=$1
  rm -f "$HOLD_FILE_DRIVE/stop-holding"
  (cd "$HOLD_FILE_DRIVE" && exec wine "$check" --hold-file "$2" 'd:\stop-holding' >"$work/hold-file.txt" 2>&1) &
  FILE_HOLDER=$!
  for _ in $(seq 1 "$(scaled 200)"); do grep -q held "$work/hold-file.txt" 2>/dev/null && break; sleep 0.1; done
  grep -q '^held' "$work/hold-file.txt"
}
release_file() {
  touch "$HOLD_FILE_DRIVE/stop-holding"
  wait "$FILE_HOLDER"
}

# pending_renames: the prefix's renames waiting for the next restart
# (PendingFileRenameOperations), one path a line.
pending_renames() {
  wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null |
    tr -d '\r' | sed -n 's/.*REG_MULTI_SZ *//p' | sed 's/\\0/\n/g' | grep .
}

# restart_windows: the prefix's machine restarts: every program of it ends (wineserver -k),
# and wineboot -r does what a restart does, the pending renames among it.
restart_windows() {
  wineserver -k 2>/dev/null
  wineboot -r >/dev/null 2>&1
  wineserver -w
}

# msiexec <log name> <arguments, as typed at a Windows prompt>: runs msiexec from a batch file
# in C:\windows\system32, with a verbose log in $work/<log name>.log; sets STATUS. msiexec is
# started with "start /wait" (it may return before the installation ends otherwise), and its
# exit code is read from the batch file's echo %ERRORLEVEL%: bash would see only the last 8
# bits of it.
msiexec() {
  local log=$1
  shift
  printf '@echo off\r\nstart "" /wait msiexec %s /l*v "%s"\r\necho exit=%%ERRORLEVEL%%\r\n' \
    "$*" "$(winepath -w "$work/$log.log")" >"$work/msiexec.bat"
  local attempt
  for attempt in 1 2; do
    (cd "$WINEPREFIX/drive_c/windows/system32" &&
      wine cmd /c "$(winepath -w "$work/msiexec.bat")" </dev/null >"$work/out.txt" 2>&1)
    STATUS=$(batch_status "$work/out.txt")
    # 9009 is cmd's "command not found": Wine's cmd now and then fails to start msiexec on a
    # busy machine, before msiexec has done anything. Once more then; msiexec's own codes are
    # never 9009.
    [ "$STATUS" = 9009 ] || break
    echo "note: cmd could not start msiexec (9009); starting it again"
  done
}

# build_msi <out> <wxs> <version> <file version> <arch>: a package of $exe and $icon (and the
# custom action DLL $actions, when set) built from <wxs> by cmake/Msi.cmake ($msi_cmake) as the
# build makes it; the build's output is shown when it fails.
build_msi() {
  cmake -DWIXL="$(command -v wixl)" -DMSIINFO="$(command -v msiinfo)" \
    -DMSIBUILD="$(command -v msibuild)" -DWXS="$2" -DEXE="$exe" -DICON="$icon" \
    -DACTIONS="${actions:-}" -DVERSION="$3" \
    -DFILE_VERSION="$4" -DARCH="$5" -DOUT="$1" -P "$msi_cmake" >"$work/build-msi.txt" 2>&1 || {
    sed 's/^/  | /' "$work/build-msi.txt"
    return 1
  }
}

# registry_root <32|64>: the install root remembered in that registry view, empty when none.
registry_root() {
  wine reg query 'HKLM\Software\Varnel\Instalador' /v InstallRoot "/reg:$1" 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *InstallRoot *REG_SZ *//p'
}
