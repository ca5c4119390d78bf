#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every source file names its licence: a line
#   // SPDX-License-Identifier: GPL-3.0-or-later   (C++)
#   # SPDX-License-Identifier: GPL-3.0-or-later    (CMake, make, shell)
# in its opening comment, among its first three lines (after a script's #! line).
# Usage: check-licence.sh SOURCE_DIR. Exit status: 0 every file has it, 1 some lack it.
set -uo pipefail

cd "$1" || exit 1
missing=0
while IFS= read -r -d '' f; do
  if ! head -n 3 "$f" | grep -qE '^(//|#) SPDX-License-Identifier: GPL-3\.0-or-later$'; then
    echo "no SPDX-License-Identifier: GPL-3.0-or-later line at the top of $f"
    missing=1
  fi
done < <(find src tests bench fuzz scripts cmake -type f \
           \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' -o -name '*.h.in' \
              -o -name '*.cmake' -o -name CMakeLists.txt -o -name '*.sh' \) -print0
         printf '%s\0' CMakeLists.txt Makefile .ci/run)
[ $missing = 0 ] && echo "every source file names its licence"
exit $missing
