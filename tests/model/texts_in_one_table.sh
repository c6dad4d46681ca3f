#!/bin/sh
# Every Chinese text lives in the table of texts, beside its English, so that a
# language switch cannot miss one. Prints the sources that hold one elsewhere.
# Usage: texts_in_one_table.sh SOURCE_DIR
src=${1:?source folder}
# Bytes E4..E9 lead the UTF-8 of the CJK ideographs; no locale needed.
found=$(LC_ALL=C grep -rlP '[\xE4-\xE9][\x80-\xBF][\x80-\xBF]' "$src" --include='*.cpp' --include='*.h' |
        grep -v '/model/texts\.\(h\|cpp\)$')
if [ -n "$found" ]; then
  echo "Chinese text outside src/model/texts.*:"
  echo "$found"
  exit 1
fi
echo "every Chinese text is in the table of texts"
