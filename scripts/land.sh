#!/usr/bin/env bash
# Developer tool: fast-forwards main to the current branch of a worktree, under a lock,
# after main has been merged into that branch and `make test` passed there.
set -euo pipefail
branch=$(git rev-parse --abbrev-ref HEAD)
main_tree=/work/main
exec 9>/work/.land.lock
flock 9
if ! git merge-base --is-ancestor main "$branch"; then
  echo "land: main has moved; run 'git merge main', test again, then land" >&2
  exit 1
fi
git -C "$main_tree" merge --ff-only "$branch"
echo "land: main is now $(git rev-parse --short main)"
