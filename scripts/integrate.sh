#!/usr/bin/env bash
# Lands the current worktree branch on main: rebase on main, build and test
# everything, then fast-forward main. Run from a worktree whose changes are
# all committed. Retries when main moved meanwhile.
set -euo pipefail
bdir=${1:-build-$(basename "$(git rev-parse --show-toplevel)")}
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "commit your changes first" >&2; exit 1
fi
for attempt in 1 2 3 4 5; do
  git rebase -q main
  cmake -S . -B "$bdir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$bdir" -j 4
  ctest --test-dir "$bdir" --output-on-failure -j 4 --timeout 600
  if git push -q . HEAD:main 2>/dev/null; then
    echo "landed on main: $(git log --oneline -1)"; exit 0
  fi
  echo "main moved; retrying"
done
echo "could not land after 5 attempts" >&2; exit 1
