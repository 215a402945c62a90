#!/usr/bin/env bash
# Checks the layering of src/ that the build alone cannot see, and prints
# the folder-to-folder include arrows:
#   - SQL text, database handles and the record store stay in src/records
#     and src/platform;
#   - no Qt Widgets or PrintSupport header, however spelled, outside a
#     widgets/ folder, src/app and src/tool; the header names come from the
#     installed Qt, so a new class cannot slip past a hand-kept list;
#   - nothing outside src/app includes src/app: every other folder of src/
#     is a library the program builds on (tests and benchmarks, outside
#     src/, may include it);
#   - no backend conditional (the engine asked for, a cast to one store
#     class) outside src/platform: the engines differ behind the store;
#   - src/app, the program, is under a third of all window code (src/app
#     and every widgets/ folder): the window parts live with their
#     subsystems.
# Exit status 1 when a rule is broken; each offending line is printed.
#
#   bash scripts/check-layers.sh [--arrows] [--window-lines]
#     --arrows        print the folder-to-folder include arrows
#     --window-lines  print the line counts of src/app and of all window code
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

arrows=0
window_lines=0
for arg in "$@"; do
  case $arg in
    --arrows) arrows=1 ;;
    --window-lines) window_lines=1 ;;
    *) echo "check-layers: unknown option $arg" >&2; exit 2 ;;
  esac
done

sources=$(find . -name '*.cpp' -o -name '*.h' | sed 's#^\./##' | sort)
outside_store=$(echo "$sources" | grep -vE '^(records|platform)/')
report "SQL and database handles only in records and platform" \
  "$(echo "$outside_store" | xargs grep -nE '"(SELECT|INSERT|UPDATE|DELETE|CREATE|DROP|ALTER|PRAGMA) |sqlite3|\bCondition\b|quoteField|handle\(\)|RecordStore|record_store\.h|\bstore\(\)' /dev/null)"

# The engines differ only behind the store: outside src/platform no code
# asks which engine it has (an engine enum, a cast to one store class).
report "no backend conditional outside src/platform" \
  "$(echo "$sources" | grep -v '^platform/' | xargs grep -nE 'Engine::|\.engine\(\)|->engine\(\)|onServer\(|_cast<(const )?(RecordStore|ServerStore)\b' /dev/null)"

# Every header of the two modules, by file name. A bare name that QtGui or
# QtCore also ships (Qt 6 keeps qaction.h and a few more in QtWidgets for
# old code) resolves to the Gui one in a logic part, so it is left out; it
# is still caught when spelled with the module folder.
qt=/usr/include/x86_64-linux-gnu/qt6
qt_names() { find "$@" -maxdepth 1 -type f -printf '%f\n' 2>/dev/null | sort -u; }
widget_headers=$(comm -23 <(qt_names "$qt/QtWidgets" "$qt/QtPrintSupport") <(qt_names "$qt/QtGui" "$qt/QtCore"))
if [ -z "$widget_headers" ]; then
  echo "broken: no Qt Widgets headers found in $qt/QtWidgets"
  status=1
fi
# One alternation of the names, dots escaped.
widget_names=$(echo "$widget_headers" | sed 's/\./\\./g' | paste -sd '|')
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
outside_widgets=$(echo "$sources" | grep -vE '^(app|tool)/|/widgets/')
report "no Qt Widgets or PrintSupport include outside widgets/, src/app and src/tool" \
  "$(echo "$outside_widgets" | xargs grep -nE "$include((QtWidgets|QtPrintSupport)(/[^>\"]*)?|($widget_names))[>\"]" /dev/null)"

# "app/...", "src/app/...", "../app/...", in quotes or angle brackets.
report "src/app included only by src/app" \
  "$(echo "$sources" | grep -v '^app/' | xargs grep -nE "$include([.]{1,2}/)*(src/)?app/" /dev/null)"

count_lines() { cat "$@" /dev/null | wc -l; }
app_lines=$(count_lines $(echo "$sources" | grep '^app/'))
window_total=$(count_lines $(echo "$sources" | grep -E '^app/|/widgets/'))
if [ "$window_lines" = 1 ]; then
  echo "src/app: $app_lines lines"
  echo "window code (src/app and every widgets/ folder): $window_total lines"
fi
if [ $((3 * app_lines)) -ge "$window_total" ]; then
  echo "broken: src/app is not under a third of all window code"
  echo "  src/app $app_lines lines of $window_total"
  status=1
fi

if [ "$arrows" = 1 ]; then
  for f in $sources; do
    from=${f%%/*}
    grep -oE '^#include "[a-z_]+/' "$f" | sed -E 's/#include "//; s#/##' | while read -r to; do
      [ "$from" != "$to" ] && echo "$from -> $to"
    done
  done | sort | uniq -c | awk '{printf "%-12s -> %-12s %s\n", $2, $4, $1}'
fi
exit $status
