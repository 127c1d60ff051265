#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. The
# layers, bottom-up (a folder may include its own folder and the layers
# below it, never a folder beside it on the same layer):
#   0 platform
#   1 imaging
#   2 base (with base/sql)
#   3 controls (widgets: only ui/ libraries, app/ and designer/ include it)
#   4 document
#   5 templates
#   6 render
#   7 pages
#   8 pages/composite (a layer of its own: the first two path parts decide)
#   9 print
#   10 orders
#   11 delivery
#   12 designer
#   13 app
# A folder's ui/ library sits just above its model: a "<folder>/ui/" header
# is for that ui/ library, its tests and the layers above the folder, never
# for the model (app/ and designer/ are widget code throughout). tests/ and
# bench/ may use every layer.
# It also fails when a model library (any library but a ui/ one, "_ui", and
# those of app/, designer/, controls/, tests/ and bench/) links Qt5::Widgets
# in its CMake: the model shows no widget, its ui/ library does.
set -euo pipefail
cd "$(dirname "$0")/.."

git grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -- '*.cpp' '*.h' '*.hpp' '*.cc' |
  awk '
    # The layer folder of a path: its first part, or its first two parts
    # when those name a layer of their own.
    function folder(path,    parts, n) {
      n = split(path, parts, "/")
      if (n > 2 && ((parts[1] "/" parts[2]) in layer)) return parts[1] "/" parts[2]
      return parts[1]
    }
    BEGIN {
      split("platform:0 imaging:1 base:2 controls:3 document:4 templates:5 render:6 pages:7 pages/composite:8 print:9 orders:10 delivery:11 designer:12 app:13", pairs, " ")
      for (i in pairs) { split(pairs[i], kv, ":"); layer[kv[1]] = kv[2] }
      bad = 0
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      header = rest; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
      top = folder(file)
      target = folder(header)
      if (!(top in layer) || !(target in layer)) next
      if (layer[target] > layer[top] || (layer[target] == layer[top] && target != top)) {
        printf "%s:%s: includes \"%s\" from a layer above or beside %s/\n", file, line, header, top
        bad = 1
      } else if (target == "controls" && top != "controls" && top != "app" && top != "designer" && file !~ /\/ui\//) {
        printf "%s:%s: model code includes the widget library header \"%s\"\n", file, line, header
        bad = 1
      } else if (header ~ /\/ui\// && target == top && top != "app" && top != "designer" && file !~ /\/ui\// && file !~ /\/tests\//) {
        printf "%s:%s: model code includes the widget header \"%s\"\n", file, line, header
        bad = 1
      }
    }
    END {
      if (bad) print "Upward includes found: move the code down or the include up (README, \"Where new code goes\")." > "/dev/stderr"
      exit bad
    }' || layering_bad=1

git ls-files -- '*CMakeLists.txt' '*.cmake' |
  xargs awk '
    FNR == 1 { command = ""; depth = 0 }
    command == "" && /^[[:space:]]*(quenvar_add_library|add_library|target_link_libraries)[[:space:]]*\(/ {
      command = ""; start = FNR; depth = 0
    }
    start == FNR || command != "" {
      text = $0; sub(/#.*/, "", text)
      command = command " " text
      depth += gsub(/\(/, "(", text) - gsub(/\)/, ")", text)
      if (depth > 0) next
      target = command; sub(/^[^(]*\([[:space:]]*/, "", target); sub(/[[:space:])].*/, "", target)
      widgets = command ~ /Qt5::Widgets/
      command = ""; start = 0
      if (!widgets || target ~ /_ui$/ || target ~ /^\$/ || FILENAME ~ /^(app|designer|controls|tests|bench)\//) next
      printf "%s:%d: the model library %s links Qt5::Widgets\n", FILENAME, FNR, target
      bad = 1
    }
    END {
      if (bad) print "A model library links widgets: move the widget code to its ui/ library." > "/dev/stderr"
      exit bad
    }' || layering_bad=1

exit "${layering_bad:-0}"
