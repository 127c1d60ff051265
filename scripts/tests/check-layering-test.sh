#!/usr/bin/env bash
# The layering check against planted lines: a copy of the tree (with its own
# git repository, so tracked, untracked and ignored files behave as here)
# passes as it is, and fails once each form of stepping around the layers is
# planted in it, one at a time. A planted file ignored by .gitignore passes.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$here"
# Only what the check reads: sources, CMake files, the ignore rules, itself.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do
    case "$f" in
      *.c | *.cc | *.cpp | *.cxx | *.h | *.hh | *.hpp | *.hxx | *.inl | *.ipp | *.tpp | *.cmake | \
        *CMakeLists.txt | .gitignore | scripts/check-layering.sh) [ -f "$f" ] && printf '%s\0' "$f" ;;
    esac
  done |
  tar --null -T - -cf - | tar -xf - -C "$dir"
cd "$dir"
git init -q
git add -A
git -c user.name=check -c user.email=check@localhost commit -qm tree

failures=0
# The listing is read whole: a reader that stops early would fail the pipe.
first() { git ls-files | grep -E "$1" | sed -n 1p; }
templates_header=$(first '^templates/[^/]+\.h$')
base_ui_header=$(first '^base/ui/[^/]+\.h$')
document_ui_header=$(first '^document/ui/[^/]+\.h$')
controls_header=$(first '^controls/.+\.h$')
orders_header=$(first '^orders/.+\.h$')
base_header=$(first '^base/[^/]+\.h$')
document_source=$(first '^document/[^/]+\.cpp$')
family_source=$(first '^document/[^/]+/[^/]+\.cpp$')
base_source=$(first '^base/[^/]+\.cpp$')
render_source=$(first '^render/[^/]+\.cpp$')
print_source=$(first '^print/.+\.cpp$')
designer_source=$(first '^designer/[^/]+\.cpp$')
designer_ui_header=$(first '^designer/ui/[^/]+\.h$')

reset() { git reset -q --hard && git clean -qfdx; }

# expect_fail DESCRIPTION EXPECTED-TEXT: the planted tree must fail, naming the text.
expect_fail() {
  local out
  if out=$(bash scripts/check-layering.sh 2>&1); then
    echo "FAILED: $1 (passed)"
    failures=$((failures + 1))
  elif ! grep -qF -- "$2" <<<"$out"; then
    echo "FAILED: $1 (no \"$2\" in: $out)"
    failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
  reset
}
plant() { printf '%s\n' "$2" >>"$1"; } # plant FILE LINE

if out=$(bash scripts/check-layering.sh 2>&1); then echo "ok: the tree as it is"; else
  echo "FAILED: the tree as it is: $out"
  failures=$((failures + 1))
fi

plant "$document_source" "#include <$templates_header>"
expect_fail "an upward include in angle brackets" "$document_source:"

plant "$base_source" "#include \"./ui/${base_ui_header#base/ui/}\""
expect_fail "a \"./\" include of base/ui/ from base/" "reaches up from base/ to base/ui/"

plant "$family_source" "#include \"../../$templates_header\""
expect_fail "a \"../\" include upward" "reaches up from document/ to templates/"

plant "$document_source" "#include \"$base_ui_header\""
expect_fail "model code including base/ui/" "model code includes the widget header"

plant "$render_source" "#include \"$document_ui_header\""
expect_fail "model code including another folder's ui/ library" "model code includes the widget header"

plant "$document_source" "#include \"$controls_header\""
expect_fail "model code including controls/" "model code includes the widget header \"controls/"

plant "$designer_source" "#include \"$designer_ui_header\""
expect_fail "the designer's model including its widgets" "reaches up from designer/ to designer/ui/"

mkdir -p shop && plant shop/Shop.cpp "#include \"$base_header\""
expect_fail "a file in an unknown top folder" "shop/, a folder the layer table"

mkdir -p shop && plant shop/Shop.h "#pragma once"
plant "$document_source" "#include \"shop/Shop.h\""
expect_fail "an include from an unknown top folder" "shop/, a folder the layer table does not list"

plant document/Planted.inl "#include \"$templates_header\""
git add document/Planted.inl
expect_fail "an upward include in an .inl file" "document/Planted.inl:1"

plant document/Planted.hxx "#include \"$templates_header\""
git add document/Planted.hxx
expect_fail "an upward include in an .hxx file" "document/Planted.hxx:1"

plant document/Untracked.cpp "#include \"$templates_header\""
expect_fail "an upward include in an untracked file" "document/Untracked.cpp:1"

plant "$document_source" "  #  include   \"$templates_header\""
expect_fail "an upward include spelled with spaces" "reaches up from document/ to templates/"

plant "$print_source" "#include \"$orders_header\""
expect_fail "print/ including orders/ (orders sits above print)" "reaches up from print/ to orders/"

# Another family only through its interface: its store is not for others.
plant document/orders/Planted.cpp "#include \"document/folders/FolderStore.h\""
expect_fail "a family including another family's store header" \
  "document/orders may not include document/folders/FolderStore.h"

# A store reaches the back-end only through the host it is given.
plant document/job/Planted.cpp "#include \"document/TheDocumentImpl.h\""
expect_fail "the job family including the back-end interface" \
  "document/job may not include document/TheDocumentImpl.h"

# A family's sub-folder counts as a room of its own in the family table.
plant document/images/auxiliary/Planted.cpp "#include \"document/images/edits/ImageEdits.h\""
expect_fail "an image sub-folder including one the table does not list" \
  "document/images/auxiliary may not include document/images/edits"

# The SQL back-end that joins the stores is the start-up's alone.
plant orders/engine/Planted.cpp "#include \"document/backend/TheDocumentSQL.h\""
expect_fail "the engine including the SQL back-end" "only app/ include document/backend/"

plant document/CMakeLists.txt "target_link_libraries(quenvar_document PRIVATE Qt::Widgets)"
expect_fail "a model library linking Qt::Widgets" "quenvar_document links Qt::Widgets"

plant imaging/CMakeLists.txt "quenvar_add_library(quenvar_planted
  SOURCES Planted.cpp
  PRIVATE_LIBS Qt5::Widgets)"
expect_fail "a model library made with Qt5::Widgets" "quenvar_planted links Qt5::Widgets"

plant base/CMakeLists.txt "target_link_libraries(quenvar_base PRIVATE Qt5::Svg)"
expect_fail "a model library pulling the widgets through Qt5::Svg" "quenvar_base links Qt5::Svg"

sed -i 's/PRIVATE_LIBS Qt5::Svg/PUBLIC_LIBS Qt5::Svg/' imaging/svg/CMakeLists.txt
expect_fail "the SVG library handing Qt5::Svg on to its users" "only PRIVATE keeps the widget headers"

plant templates/CMakeLists.txt "target_link_libraries(quenvar_templates PRIVATE quenvar_document_ui)"
expect_fail "a model library linking a _ui library" "the model library quenvar_templates links the widget library"

plant document/CMakeLists.txt "target_link_libraries(quenvar_document PUBLIC quenvar_templates)"
expect_fail "an upward link, quenvar_document to quenvar_templates" "quenvar_document links quenvar_templates"

plant document/CMakeLists.txt "target_link_libraries(quenvar_document PRIVATE quenvar_testsupport)"
expect_fail "a library linking the test support" "links the test support quenvar_testsupport"

printf '#define PLANTED "%s"\n#include PLANTED\n' "$templates_header" >>"$document_source"
expect_fail "a computed include" "a computed include"

# Each nested library is a layer of its own: one its parent uses sits below
# the parent, one that uses its parent above it.
while read -r from to; do
  plant "$from/Planted.cpp" "#include \"$(first "^$to/[^/]+\\.h\$")\""
  expect_fail "$from including $to" "reaches up from $from/ to $to/"
done <<'NESTED'
print/pdf print
pages/composite/arrangement pages/composite
templates/file templates
orders/portal orders/engine
orders/identify orders/engine
orders/statistics orders/engine
orders/engine orders/export
imaging/svg imaging
base base/net
base base/sql
document document/ui
NESTED

# A room's internal headers (a _p.h name, a detail/ folder) are its own: not
# for the room beside or above, nor for the room's public headers.
internal_header=$(first '^orders/engine/[^/]+_p\.h$')
plant orders/export/Planted.cpp "#include \"$internal_header\""
expect_fail "orders/export including an internal header of orders/engine" \
  "a header internal to orders/engine/"

mkdir -p orders/engine/detail && plant orders/engine/detail/Planted.h "#pragma once"
plant orders/ui/Planted.cpp "#include \"orders/engine/detail/Planted.h\""
expect_fail "orders/ui including a detail/ header of orders/engine" "a header internal to orders/engine/"

plant "$(first '^orders/engine/Quenvar\.h$')" "#include \"$internal_header\""
expect_fail "a public header of orders/engine including its internal header" \
  "the public header includes \"$internal_header,"

# The CMake forms that would hide a link or an include.
plant document/CMakeLists.txt "set(PLANTED_LIBS quenvar_templates)"
expect_fail "a CMake variable naming one of our libraries" "a CMake variable names our library quenvar_templates"

plant document/CMakeLists.txt "target_link_libraries(quenvar_document PRIVATE \${PLANTED_LIBS})"
expect_fail "a link through a variable" "quenvar_document links \${PLANTED_LIBS}: a variable"

plant document/CMakeLists.txt "target_link_libraries(quenvar_document PRIVATE \$<\$<CONFIG:Debug>:quenvar_templates>)"
expect_fail "a link through a generator expression" "quenvar_document links \$<"

plant document/CMakeLists.txt "link_libraries(quenvar_templates)"
expect_fail "link_libraries()" "link_libraries() links every later target"

plant document/CMakeLists.txt "target_include_directories(quenvar_document PRIVATE \${PROJECT_SOURCE_DIR}/templates)"
expect_fail "an include directory of a layer above" "reaches up from document/ to templates/"

plant document/CMakeLists.txt "include_directories(../templates)"
expect_fail "a relative include directory of a layer above" "include directory ../templates: reaches up"

mkdir -p build-planted && plant build-planted/Ignored.cpp "#include \"$templates_header\""
if out=$(bash scripts/check-layering.sh 2>&1); then echo "ok: an ignored file is not read"; else
  echo "FAILED: an ignored file is not read: $out"
  failures=$((failures + 1))
fi
reset

[ "$failures" -eq 0 ] || { echo "$failures planted forms were not caught"; exit 1; }
