#!/usr/bin/env bash
# Runs scripts/run as the README's first command does (without setup and build), sees the console
# and the fake phone system up, ends the script and checks that both have ended with it.
set -euo pipefail
root=$1
build=$2
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
PULTRA_RUN_NO_BUILD=1 PULTRA_BUILD_DIR=$(realpath --relative-to="$root" "$build") PULTRA_RUN_DIR="$demo" \
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$root/scripts/run" >"$demo/run.log" 2>&1 &
run=$!
up=0
for _ in $(seq 1 300); do
  if pgrep -P "$run" -f FakePhoneSystem >/dev/null && pgrep -P "$run" -f 'Pultra -demo Demo' >/dev/null; then
    up=1
    break
  fi
  sleep 0.1
done
fake=$(pgrep -P "$run" -f FakePhoneSystem || true)
console=$(pgrep -P "$run" -f 'Pultra -demo Demo' || true)
kill -TERM "$run"
wait "$run" || true
[ "$up" = 1 ] || { echo "console and fake phone system did not both come up"; cat "$demo/run.log"; exit 1; }
grep -q 'User Name=Extn201' "$demo/Documents/Ovarn/Korvo/Pultra/Profiles/Demo.pfs"
for pid in $fake $console; do
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "process $pid left running"; kill -9 "$pid"; exit 1; fi
done
echo "both ended"
