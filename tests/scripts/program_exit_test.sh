#!/usr/bin/env bash
# Starts the real Pultra program from a clean profile, takes the operator's steps through the test
# driver plugin (tests/support/driver) and checks that the program ends with status 0:
#   cancel-login  Cancel in the first login dialog
#   login-exit    the demo as scripts/run starts it, logged in, then File > Exit
set -euo pipefail
root=$1
build=$2
steps=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$build/test-plugins" QT_QPA_GENERIC_PLUGINS=pultradriver
# A sanitizer's report ends the program with a status of its own.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}:abort_on_error=1 UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}:halt_on_error=1
status=0
case $steps in
  cancel-login)
    export PULTRA_DRIVER_STEPS=cancel
    export PULTRA_DOCUMENTS_DIR="$dir/Documents" PULTRA_REGISTRY_DIR="$dir/Registry" PULTRA_KEY_DIR="$dir/Keys"
    mkdir -p "$PULTRA_DOCUMENTS_DIR" "$PULTRA_REGISTRY_DIR" "$PULTRA_KEY_DIR"
    timeout 90 "$build/Pultra" >"$dir/run.log" 2>&1 </dev/null || status=$?
    expected='PULTRA-DRIVER done cancel'
    ;;
  login-exit)
    # The demo takes any password; the address is the profile's.
    export PULTRA_DRIVER_STEPS=$'login\tExtn201\tdemo\t127.0.0.1;exit\tTFormDemoEngine'
    PULTRA_RUN_NO_BUILD=1 PULTRA_BUILD_DIR=$(realpath --relative-to="$root" "$build") PULTRA_RUN_DIR="$dir" \
      timeout 90 "$root/scripts/run" >"$dir/run.log" 2>&1 </dev/null || status=$?
    expected='PULTRA-DRIVER done exit'
    ;;
  *) echo "unknown steps: $steps"; exit 2 ;;
esac
cat "$dir/run.log"
grep -q "$expected" "$dir/run.log" || { echo "the driver never took its last step"; exit 1; }
[ "$status" = 0 ] || { echo "Pultra ended with status $status"; exit 1; }
echo "ended with status 0"
