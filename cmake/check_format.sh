#!/bin/bash
# Fails on any source file that clang-format would change; `clang-format -i FILE` mends one.
set -eu
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' '*.inc' ':!:resources/generated/*')
else
  mapfile -t files < <(find . -path ./build -prune -o -path ./resources/generated -prune -o \
                         \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.inc' \) -print)
fi
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} source files formatted"
