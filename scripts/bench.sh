#!/usr/bin/env bash
# `make bench`: every benchmark under the build's bench/ folder, one after another,
# each printing its figures beside their goals. A benchmark that fails (a wait that
# ran out, a device that did not answer) is named and the run fails at the end;
# each is also bounded from outside, in case it cannot even say so.
#   scripts/bench.sh [build] [--quick]   --quick: a few rounds on small devices (CI)
set -euo pipefail
build=build
quick=()
for arg in "$@"; do
  case "$arg" in
    --quick) quick=(--quick) ;;
    *) build=$arg ;;
  esac
done
limit=$([[ ${#quick[@]} -gt 0 ]] && echo 180 || echo 1800)  # seconds per benchmark
shopt -s nullglob
ran=0
failed=()
for b in "$build"/bench/velmora-bench-*; do
  [[ -x "$b" ]] || continue
  name=$(basename "$b")
  echo "== $name${quick:+ (quick)}"
  start=$SECONDS
  if timeout --kill-after=10 "$limit" "$b" "${quick[@]}"; then
    echo "   ($name: $((SECONDS - start)) s)"
  else
    status=$?
    [[ $status -eq 124 || $status -eq 137 ]] && echo "$name: FAILED: still running after $limit s" >&2
    failed+=("$name")
  fi
  ran=1
done
if [[ $ran -eq 0 ]]; then
  echo "bench: no benchmarks built yet" >&2
  exit 1
fi
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "bench: failed: ${failed[*]}" >&2
  exit 1
fi
