#!/usr/bin/env bash
# Checks the layering of src/ that the build alone cannot see, and prints
# the folder-to-folder include arrows:
#   - SQL text, database handles and the record store stay in src/records
#     and src/platform;
#   - logic parts (every subsystem folder outside its widgets/ subfolder)
#     include no widgets or printing header, however spelled;
#   - nothing outside src/app includes src/app.
# Exit status 1 when a rule is broken; each offending line is printed.
#
#   bash scripts/check-layers.sh [--arrows]
set -uo pipefail
cd "$(dirname "$0")/../src"
status=0
report() {
  local rule=$1 found=$2
  if [ -n "$found" ]; then
    echo "broken: $rule"
    echo "$found" | sed 's/^/  /'
    status=1
  fi
}

sources=$(find . -name '*.cpp' -o -name '*.h' | sed 's#^\./##' | sort)
outside_store=$(echo "$sources" | grep -vE '^(records|platform)/')
report "SQL and database handles only in records and platform" \
  "$(echo "$outside_store" | xargs grep -nE '"(SELECT|INSERT|UPDATE|DELETE|CREATE|DROP|ALTER|PRAGMA) |sqlite3|\bCondition\b|quoteField|handle\(\)|RecordStore|record_store\.h|\bstore\(\)' /dev/null)"

logic=$(echo "$sources" | grep -vE '^(app|tool)/|/widgets/')
report "no widgets or printing include in a logic part" \
  "$(echo "$logic" | xargs grep -nE '^#include <(QtWidgets|QtPrintSupport)/|^#include <Q(Widget|Application|Dialog|Label|PushButton|Printer|Menu|Action|MessageBox|FileDialog)\b' /dev/null)"

report "src/app included only by src/app" \
  "$(echo "$sources" | grep -v '^app/' | xargs grep -nE '^#include "app/' /dev/null)"

if [ "${1:-}" = "--arrows" ]; then
  for f in $sources; do
    from=${f%%/*}
    grep -oE '^#include "[a-z_]+/' "$f" | sed -E 's/#include "//; s#/##' | while read -r to; do
      [ "$from" != "$to" ] && echo "$from -> $to"
    done
  done | sort | uniq -c | awk '{printf "%-12s -> %-12s %s\n", $2, $4, $1}'
fi
exit $status
