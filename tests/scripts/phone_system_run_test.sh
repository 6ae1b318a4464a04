#!/usr/bin/env bash
# Runs "scripts/run --phone-system" as the README says (without setup and build) and away from any
# terminal: sees the fake phone system in its phone-system mode and the console with the profile
# "FakePhoneSystem" up, a line of the script's standard input reaching the fake, ends the script and
# checks that both have ended with it. The password goes to no file: neither the script's output nor
# the profile holds a password.
set -euo pipefail
root=$1
build=$2
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
# The script's standard input, as a terminal's lines would come.
mkfifo "$demo/input"
exec 3<>"$demo/input"
PULTRA_RUN_NO_BUILD=1 PULTRA_BUILD_DIR=$(realpath --relative-to="$root" "$build") PULTRA_RUN_DIR="$demo" \
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 setsid "$root/scripts/run" --phone-system \
  >"$demo/run.log" 2>&1 <&3 &
run=$!
fake_pattern='FakePhoneSystem --phone-system'
console_pattern='/Pultra FakePhoneSystem$'
up=0
for _ in $(seq 1 300); do
  if pgrep -P "$run" -f "$fake_pattern" >/dev/null && pgrep -P "$run" -f "$console_pattern" >/dev/null; then
    up=1
    break
  fi
  sleep 0.1
done
# No console is logged in, so the fake answers a broadcast line with its refusal.
typed=0
if [ "$up" = 1 ]; then
  echo "broadcast 00 02" >&3
  for _ in $(seq 1 100); do
    if grep -q 'broadcast: no console is logged in' "$demo/run.log"; then typed=1; break; fi
    sleep 0.1
  done
fi
fake=$(pgrep -P "$run" -f "$fake_pattern" || true)
console=$(pgrep -P "$run" -f "$console_pattern" || true)
kill -TERM "$run"
wait "$run" || true
exec 3>&-
[ "$up" = 1 ] || { echo "console and fake phone system did not both come up"; cat "$demo/run.log"; exit 1; }
[ "$typed" = 1 ] || { echo "the fake did not read the script's standard input"; cat "$demo/run.log"; exit 1; }
profile="$demo/Documents/Ovarn/Korvo/Pultra/Profiles/FakePhoneSystem.pfs"
grep -q 'User Name=Extn201' "$profile"
grep -q 'Enabled Instant Messaging=1' "$profile"
if grep -qi 'password=' "$profile"; then echo "the profile holds a password"; exit 1; fi
grep -q 'No terminal: the password is not shown.' "$demo/run.log"
for pid in $fake $console; do
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "process $pid left running"; kill -9 "$pid"; exit 1; fi
done
echo "both ended"
