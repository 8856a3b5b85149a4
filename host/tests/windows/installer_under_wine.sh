#!/usr/bin/env bash
# The Windows installer under Wine, checked from outside: what it says without the WebView2
# Runtime, its files, shortcut and registry entries after a silent install, the installed program
# running (beside the test-only WebView2 stand-in), an upgrade over the running program, the
# uninstaller with and without the user's settings, and that an installer run as administrator
# never starts the program (which would then run as administrator too).
# Arguments: the installer, the stand-in's WebView2Loader.dll, the version, run_limited.exe. Runs
# on a display and in a Wine prefix of its own (scripts/test-windows-installer).
# Wine gives every process an administrator's full token, as "Run as administrator" does on
# Windows: what an ordinary user runs is run here through run_limited.exe.
set -uo pipefail
installer=$1 standin=$2 version=$3 limited=$4
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
ok() { echo "ok: $*"; }
check() {
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}
# Waits up to two minutes for the command to succeed.
eventually() {
  local what=$1
  shift
  for _ in $(seq 1 240); do
    if "$@"; then
      ok "$what"
      return 0
    fi
    sleep 0.5
  done
  fail "$what (timed out)"
  return 1
}

wineboot --init >/dev/null 2>&1
wineserver -w

folder() { winepath -u "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
local_dir=$(folder LOCALAPPDATA)
roaming=$(folder APPDATA)
instdir="$local_dir/Programs/Marlowen"
shortcut="$roaming/Microsoft/Windows/Start Menu/Programs/Marlowen.lnk"
settings="$roaming/dev.ostravel.marlowen/settings.json"
log="$local_dir/dev.ostravel.marlowen/logs/marlowen.log"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\dev.ostravel.marlowen'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
approved_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'
runtime_key='HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'

reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }
has_value() { [ -n "$(reg_value "$1" "$2")" ]; }
# The Unix processes of the installed program, named by the path it was started with: a Unix
# one from here, a Windows one from the installer.
program_pids() { pgrep -f 'Programs[/\\]Marlowen[/\\]marlowen\.exe' | sort; }
window_named() { xdotool search --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
not() { ! "$@"; }
as_user() {
  local program=$1
  shift
  wine "$limited" "$(winepath -w "$program" 2>/dev/null)" "$@"
}

echo "-- without the WebView2 Runtime the installer says so before anything else"
wine "$installer" >/dev/null 2>&1 &
if eventually "the WebView2 message" has_window 'Marlowen needs the WebView2 Runtime'; then
  # "No": setup goes on without opening the page.
  xdotool key --window "$(window_named 'Marlowen needs the WebView2 Runtime')" n 2>/dev/null
  eventually "setup goes on after the message" has_window "Marlowen $version Setup"
fi
wineserver -k
wine reg add "$runtime_key" /v pv /t REG_SZ /d 120.0.2210.91 /f >/dev/null 2>&1
wine "$installer" >/dev/null 2>&1 &
eventually "with the runtime the wizard comes up" has_window "Marlowen $version Setup"
check "with the runtime there is no message" not has_window 'Marlowen needs the WebView2 Runtime'
wineserver -k
wine reg delete "$runtime_key" /f >/dev/null 2>&1
check "nothing was installed by the wizards left open" test ! -e "$instdir"

echo "-- silent install"
check "the installer ends well" wine "$installer" /S
for file in marlowen.exe marlowen.ico uninstall.exe; do
  check "installed $file" test -f "$instdir/$file"
done
check "the Start-menu shortcut" test -f "$shortcut"
check "the shortcut starts the installed program" \
  grep -qa 'Programs\\Marlowen\\marlowen.exe' "$shortcut"
check "DisplayName" test "$(reg_value "$uninstall_key" DisplayName)" = Marlowen
check "DisplayVersion" test "$(reg_value "$uninstall_key" DisplayVersion)" = "$version"
check "Publisher" test "$(reg_value "$uninstall_key" Publisher)" = Ostravel
check "DisplayIcon" test "$(reg_value "$uninstall_key" DisplayIcon)" = \
  "$(winepath -w "$instdir/marlowen.ico" 2>/dev/null)"
uninstaller="\"$(winepath -w "$instdir/uninstall.exe" 2>/dev/null)\""
check "UninstallString" test "$(reg_value "$uninstall_key" UninstallString)" = "$uninstaller"
check "QuietUninstallString" \
  test "$(reg_value "$uninstall_key" QuietUninstallString)" = "$uninstaller /S"
size_kb=$(($(reg_value "$uninstall_key" EstimatedSize)))
exe_kb=$(($(stat -c %s "$instdir/marlowen.exe") / 1024))
check "EstimatedSize ($size_kb KiB) covers the program ($exe_kb KiB)" \
  test "$size_kb" -ge "$exe_kb" -a "$size_kb" -lt $((exe_kb + 1024))

echo "-- the installed program"
check "--version" test "$(wine "$instdir/marlowen.exe" --version 2>/dev/null | tr -d '\r')" = \
  "Marlowen $version"
wine "$instdir/marlowen.exe" --no-such-option >/dev/null 2>&1
check "an unknown option ends with status 2" test $? -eq 2
cp "$standin" "$instdir/WebView2Loader.dll"
record=$(mktemp -d)
mkdir -p "$record/inbox"
MARLOWEN_WV2_STANDIN_DIR=$(winepath -w "$record" 2>/dev/null)
export MARLOWEN_WV2_STANDIN_DIR
wine "$instdir/marlowen.exe" >/dev/null 2>&1 &
launcher=$!
eventually "its start line names $version" grep -qs " start $version trusted=true" "$log"
eventually "its first run writes the settings" test -f "$settings"
eventually "its welcome page is loaded" grep -qs '"kind":"navigate".*welcome.html' "$record/log.jsonl"
first=$(program_pids)
check "it runs" test -n "$first"
wine "$instdir/marlowen.exe" --help >/dev/null 2>&1
check "--help leaves the running program alone" test -n "$first" -a "$(program_pids)" = "$first"

# The user's own: a setting, and start at login switched on (with Windows' record of it).
printf '{\n  "theme": "dark"\n}' >"$settings"
kept=$(sha256sum "$settings")
wine reg add "$run_key" /v Marlowen /t REG_SZ /d "\"$(winepath -w "$instdir/marlowen.exe")\"" \
  /f >/dev/null 2>&1
wine reg add "$approved_key" /v Marlowen /t REG_BINARY /d 020000000000000000000000 /f \
  >/dev/null 2>&1

echo "-- upgrade over the running program"
check "the installer ends well" as_user "$installer" /S
check "the old program was closed" test -z "$(comm -12 <(echo "$first") <(program_pids))"
# Asked, it ends as its Quit entry ends it (status 0); the installer's last resort would be 1.
if kill -0 "$launcher" 2>/dev/null; then
  fail "the old program still runs"
else
  wait "$launcher"
  check "the old program ended in order" test $? -eq 0
fi
eventually "the new program runs in its place" test -n "$(program_pids)"
check "settings kept" test "$(sha256sum "$settings")" = "$kept"
check "start at login kept" has_value "$run_key" Marlowen

echo "-- upgrade as administrator over the running program"
second=$(program_pids)
check "the installer ends well" wine "$installer" /S
check "the running program was closed" test -z "$(comm -12 <(echo "$second") <(program_pids))"
sleep 5
check "it is not started again as administrator" test -z "$(program_pids)"

echo "-- silent uninstall, settings kept"
wine "$instdir/uninstall.exe" /S >/dev/null 2>&1
eventually "the uninstall entry is gone" not has_key "$uninstall_key"
eventually "the uninstaller is gone" test ! -e "$instdir/uninstall.exe"
check "the program is gone" test ! -e "$instdir/marlowen.exe" -a ! -e "$instdir/marlowen.ico"
check "the program was closed" test -z "$(program_pids)"
check "a file the user put beside it stays" test -f "$instdir/WebView2Loader.dll"
check "the shortcut is gone" test ! -e "$shortcut"
check "start at login is gone" not has_value "$run_key" Marlowen
check "its approval record is gone" not has_value "$approved_key" Marlowen
check "settings kept" test "$(sha256sum "$settings")" = "$kept"
check "log kept" test -f "$log"

echo "-- silent uninstall with the settings"
rm -f "$instdir/WebView2Loader.dll"
check "the installer ends well" wine "$installer" /S
wine "$instdir/uninstall.exe" /S /REMOVESETTINGS >/dev/null 2>&1
eventually "the uninstall entry is gone" not has_key "$uninstall_key"
eventually "the program's folder is gone" test ! -e "$instdir"
check "the settings are gone" test ! -e "$roaming/dev.ostravel.marlowen"
check "the log and web data are gone" test ! -e "$local_dir/dev.ostravel.marlowen"
check "the shortcut is gone" test ! -e "$shortcut"

echo "-- the wizard's Finish starts the program as the user, never as administrator"
wine reg add "$runtime_key" /v pv /t REG_SZ /d 120.0.2210.91 /f >/dev/null 2>&1
# Goes through the wizard with Enter: welcome, folder, then Finish once the files are in.
wizard() {
  local window
  eventually "$1: the wizard comes up" has_window "Marlowen $version Setup" || return
  window=$(window_named "Marlowen $version Setup")
  sleep 1
  xdotool key --window "$window" Return 2>/dev/null
  sleep 1.5
  xdotool key --window "$window" Return 2>/dev/null
  eventually "$1: installed" test -f "$instdir/uninstall.exe"
  sleep 2
  xdotool key --window "$window" Return 2>/dev/null
  eventually "$1: the wizard is closed" not has_window "Marlowen $version Setup"
}
mkdir -p "$instdir"
cp "$standin" "$instdir/WebView2Loader.dll"
wine "$installer" >/dev/null 2>&1 &
wizard "as administrator"
sleep 5
check "as administrator, Finish starts nothing" test -z "$(program_pids)"
as_user "$installer" >/dev/null 2>&1 &
wizard "as the user"
eventually "as the user, Finish starts the program" test -n "$(program_pids)"
wineserver -k

rm -rf "$record"
exit $status
