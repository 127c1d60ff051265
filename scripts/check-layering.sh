#!/usr/bin/env bash
# Fails when the code steps outside its layer. It reads every C/C++ file and
# every CMake file git would track (tracked ones and untracked ones it does
# not ignore) and refuses:
# - an include of a header from a layer above, or from a folder beside on the
#   same layer, in any spelling: "..." or <...>, "./" and "../" resolved, any
#   extension (.h, .hpp, .hxx, .inl, ...);
# - a computed include (#include MACRO), which hides what it includes;
# - a file in, or an include from, a top folder the table below does not list;
# - a widget header (a ui/ library, controls/, app/) included by model
#   code; test code may include them;
# - inside document/, an include from one room to another that the family
#   table does not allow, by header kind: another family is reached only
#   through its "...Ops.h";
# - an include of a header internal to a room (a name ending in "_p.h", or a
#   header in a detail/ folder) from outside that room: the room of a _p.h
#   is its own folder, of a detail/ header the folder holding detail/; nor
#   does a public header of the room include one;
# - an include of the SQL back-end that joins the stores (document/backend/)
#   from anywhere but the program's start-up (app/);
# - a CMake link between our libraries against the layer order, a model
#   library linking a widget library, a library linking test support;
# - in a library folder, the CMake forms that would hide such a link or
#   include: a variable naming one of our libraries, a link through a
#   variable or a generator expression, link_libraries(), and include
#   directories that reach a folder above or beside;
# - a model library linking a Qt module that brings the widget headers
#   (Qt5::Widgets, Qt::Widgets, Qt5::Svg, Qt5::PrintSupport, ...), but for the
#   one exception named below.
# Its self-test (scripts/tests/check-layering-test.sh) plants each form.
set -euo pipefail
cd "${QUENVAR_LAYERING_ROOT:-$(dirname "$0")/..}"

# The layers, bottom-up: a folder includes its own folder and the folders on
# lower layers. A folder nested in another (pages/pack, print/pdf, a ui/
# library, ...) is a layer of its own: every nested folder with a library of
# its own has a row, its number placing it among the others (a library its
# parent uses sits just below the parent, a ui/ library just above its
# model); a file belongs to its longest listed folder. Kind "widgets": the
# whole folder is widget code. Kind "any": test and benchmark code, which
# may use every layer. Kind "tools": build files only.
# A new top folder enters this table first. The top README lists these
# layers as a chain in the same order (the README check compares the two).
layers='
platform                    0
platform/spooler            0.2
imaging/svg                 0.5
imaging                     1
base                        2
base/sql                    2.3
base/net                    2.6
base/ui                     2.8 widgets
controls/sheets             2.9 widgets
controls                    3   widgets
document                    4
document/ui                 4.5 widgets
templates/file              4.8
templates                   5
templates/ui                5.5 widgets
render                      6
render/ui                   6.5 widgets
pages                       7
pages/pack                  8
pages/composite/arrangement 8.5
pages/composite             9
print/pdf                   9.5
print                       10
print/ui                    10.5 widgets
# orders/ is one library (quenvar_orders) gathered from its rooms, each room
# a layer of its own: identification and the queue statistics below the
# engine, the orders export above it.
orders/portal               10.8
orders/identify             10.85
orders/statistics           10.9
orders/engine               11
orders/export               11.2
orders                      11.3
orders/ui                   11.5 widgets
delivery/pending            11.9
delivery                    12
delivery/ui                 12.5 widgets
designer                    13
designer/ui                 13.3 widgets
app/ui                      13.5 widgets
app                         14  widgets
demo                        14.5
tests                       -   any
bench                       -   any
fuzz                        -   any
cmake                       -   tools
scripts                     -   tools
'

# Inside document/, what one room may include of another. A room is a
# folder of document/ ("." is document/ itself; a family's sub-folder, such
# as images/records, is a room of its own); a file includes anything of its
# own room. One rule a line: "from -> to [headers]", where from and to are
# rooms or "*" (every room) and headers are file-name patterns, by default
# "*Ops.h": another family is reached only through its interface, which
# brings the family's records and events with it. A store that needs
# another family includes its ...Ops.h; anything else enters here first.
document_families='
*                -> *
# The shared rooms: the store base and helpers, the shared model types.
*                -> sql              *
*                -> model            *
*                -> .                ObjectRef.h DocumentEvents.h
# The records and events of a family that other families carry or fire.
*                -> *                *Events.h
*                -> details          DetailFields.h
*                -> orders           OrderRecords.h
*                -> images           ObjectImages.h
fields           -> images           ImageRecord.h
# The document joins the families; the SQL back-end builds their stores;
# the context of the stores hands out the families of the back-end; the
# field sources answer from the document.
.                -> *                *
backend          -> *                *
sql              -> .                TheDocumentImpl.h
fields           -> .                *
# The scripts of the job database, which the core and the auxiliary store open.
job              -> schema           *
images/auxiliary -> schema           *
# Detail values are stored by every family the same way; a store whose
# job is gone throws JobDeletedError.
*                -> details          DetailValueStore.h DetailsValueSplit.h DetailParameter.h
*                -> job              JobDeleted.h
# The parts of the image store, each given the ones it uses.
images           -> images/auxiliary *
images           -> images/edits     *
images           -> images/matching  *
images           -> images/records   *
images/edits     -> images           *
images/edits     -> images/matching  *
images/edits     -> images/records   *
images/matching  -> images           *
images/matching  -> images/records   *
images/records   -> images           *
images/records   -> images/auxiliary *
images/resources -> images           *
images/resources -> images/auxiliary *
# The order tables are read and written by one unit alone; the stores that
# remove the orders of a job or an entity, or read order rows, call it.
*                -> orders           OrderTablesReads.h OrderTablesCustomers.h
*                -> orders           OrderTables.h
'

# Folders whose headers only the folders named after them include (besides
# the folder itself, tests and benchmarks). The SQL back-end compiles against
# every store: the start-up makes it; everything else reaches a job through
# the back-end interface (document/TheDocumentImpl.h) and makes one through
# document/JobBackend.h.
sealed='
document/backend  app
'

# Qt modules that bring the QtWidgets headers and library with them.
widget_modules='Widgets Svg PrintSupport OpenGL UiTools Help QuickWidgets Designer'

# The one model library allowed such a module: the SVG renderer's library
# links Qt5::Svg PRIVATE, so nothing that links it sees the widget headers.
widget_exception='quenvar_svg Qt5::Svg'

export layers document_families sealed widget_modules widget_exception
exec python3 - <<'PY'
import fnmatch, os, posixpath, re, subprocess, sys

def table(name):
    """The rows of a table, comments and blank lines left out."""
    for row in os.environ[name].split("\n"):
        row = row.split("#", 1)[0].split()
        if row:
            yield row

layer, kind = {}, {}
for f in table("layers"):
    layer[f[0]] = None if f[1] == "-" else float(f[1])
    kind[f[0]] = f[2] if len(f) > 2 else "model"
family_rules = []  # (from, to, header patterns)
for f in table("document_families"):
    family_rules.append((f[0], f[2], f[3:] or ["*Ops.h"]))
sealed = [(f[0], f[1:]) for f in table("sealed")]
widget_module = re.compile(r"^Qt[56]?::(%s)$" % "|".join(os.environ["widget_modules"].split()))
exception_target, exception_module = os.environ["widget_exception"].split()

listing = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                         check=True, capture_output=True).stdout.decode()
files = sorted({p for p in listing.split("\0") if p and os.path.isfile(p)})

problems = []
def fail(where, text):
    problems.append("%s: %s" % (where, text))

def folder(path):
    """The table's folder of a path (its longest listed folder), else its top folder."""
    parts = path.split("/")
    if len(parts) < 2:
        return None
    for n in range(len(parts) - 1, 0, -1):
        if "/".join(parts[:n]) in layer:
            return "/".join(parts[:n])
    return parts[0]

def dirs(path):
    return path.split("/")[:-1]

def is_test(path):
    return "tests" in dirs(path) or kind.get(folder(path)) == "any"

def is_widget(path):
    return "ui" in dirs(path) or kind.get(folder(path)) == "widgets"

rooms = {name for rule in family_rules for name in rule[:2] if name != "*"}
def room(path):
    """The room of a document/ path: its longest listed folder (a family's
    sub-folder such as images/records counts on its own), else its first
    folder below document/, else "." for document/ itself."""
    below = path.split("/")[1:-1]
    for n in range(len(below), 0, -1):
        if "/".join(below[:n]) in rooms:
            return "/".join(below[:n])
    return below[0] if below else "."

def family_allows(src, dst, header):
    name = posixpath.basename(header)
    return any(f in ("*", src) and t in ("*", dst) and any(fnmatch.fnmatchcase(name, h) for h in headers)
               for f, t, headers in family_rules)

def order_problem(src, dst):
    """Why folder src may not use folder dst, or None."""
    if src == dst or kind[src] == "any":
        return None
    if kind[dst] in ("any", "tools"):
        return "uses %s/, which only tests and benchmarks use" % dst
    if kind[src] == "tools":
        return None
    if layer[dst] > layer[src]:
        return "reaches up from %s/ to %s/" % (src, dst)
    if layer[dst] == layer[src]:
        return "reaches beside, from %s/ to %s/" % (src, dst)
    return None

# Includes.
source = re.compile(r"\.(c|cc|cpp|cxx|c\+\+|h|hh|hpp|hxx|h\+\+|inl|ipp|tpp|tcc|ixx|inc)$", re.I)
directive = re.compile(r"^\s*#\s*include(_next)?\b\s*(.*)$")
include = re.compile(r'^([<"])([^>"]+)[>"]')

def resolve(path, quote, name):
    """The repository file an include names, or None for a header not ours."""
    here = posixpath.dirname(path)
    tries = ([posixpath.join(here, name)] if quote == '"' else []) + [name]
    for t in tries:
        t = posixpath.normpath(t)
        if not t.startswith("../") and os.path.isfile(t):
            return t
    relative = name.startswith("./") or name.startswith("../")
    t = posixpath.normpath(posixpath.join(here, name) if relative else name)
    if t.startswith("../") or "/" not in t:
        return None
    top = t.split("/")[0]
    return t if top in layer or os.path.isdir(top) or relative else None

internal_name = re.compile(r"_p\.(h|hh|hpp|hxx|inl|ipp|tpp)$", re.I)
def internal_room(header):
    """The room a header is internal to (a _p.h header, or one in a detail/
    folder), or None for a header any layer above may include."""
    parts = header.split("/")
    if "detail" in parts[:-1]:
        return "/".join(parts[:parts.index("detail")])
    if internal_name.search(parts[-1]):
        return "/".join(parts[:-1])
    return None

for path in files:
    if not source.search(path):
        continue
    src = folder(path)
    if src is None:
        continue
    if src not in layer:
        fail(path, "is in %s/, a folder the layer table in scripts/check-layering.sh does not list" % src)
        continue
    with open(path, encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            d = directive.match(line)
            if not d:
                continue
            where = "%s:%d" % (path, number)
            m = include.match(d.group(2))
            if not m:
                fail(where, "a computed include (%s): name the header itself" % line.strip())
                continue
            header = resolve(path, m.group(1), m.group(2).strip())
            if header is None:
                continue
            shown = m.group(1) + m.group(2)
            dst = folder(header)
            if dst is None:
                continue
            if dst not in layer:
                fail(where, "includes %s from %s/, a folder the layer table does not list" % (shown, dst))
                continue
            # Tests use their own top folder's libraries and the test support.
            beside_tests = is_test(path) and (kind[dst] == "any" or dst.split("/")[0] == src.split("/")[0])
            why = None if beside_tests else order_problem(src, dst)
            if why:
                fail(where, "includes %s: %s" % (shown, why))
            elif is_widget(header) and not is_widget(path) and not is_test(path):
                fail(where, "model code includes the widget header %s" % shown)
            elif (src == dst == "document" and not is_test(path) and not is_widget(path)
                  and room(path) != room(header) and not family_allows(room(path), room(header), header)):
                fail(where, "includes %s: document/%s may not include %s (another family is reached through its "
                     "...Ops.h; the family table in scripts/check-layering.sh lists what else each room may use)"
                     % (shown, room(path), header))

            inner_room = internal_room(header)
            if inner_room is not None and not path.startswith(inner_room + "/"):
                fail(where, "includes %s, a header internal to %s/: only %s/ itself includes it (reach the room "
                     "through its public headers)" % (shown, inner_room, inner_room))
            elif (inner_room is not None and re.search(r"\.(h|hh|hpp|hxx)$", path, re.I)
                  and internal_room(path) is None and not is_test(path)):
                fail(where, "the public header includes %s, a header internal to %s/: what a public header "
                     "needs is public" % (shown, inner_room))

            for inner, users in sealed:
                if (header.startswith(inner + "/") and not path.startswith(inner + "/") and not is_test(path)
                        and not any(path.startswith(u + "/") for u in users)):
                    fail(where, "includes %s: only %s include %s/ (reach a job through "
                         "document/TheDocumentImpl.h, make one through document/JobBackend.h)"
                         % (shown, ", ".join(u + "/" for u in users), inner))

# CMake: targets, where they are made, and what they link.
def commands(path):
    """(name, arguments, line) of each command of a CMake file."""
    text = open(path, encoding="utf-8", errors="replace").read()
    text = re.sub(r"#\[(=*)\[.*?\]\1\]", "", text, flags=re.S)
    text = re.sub(r'#[^\n"]*', "", text)
    for m in re.finditer(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(", text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        args = re.findall(r'"[^"]*"|\$<[^\s]*>|[^\s()]+', text[m.end():i - 1])
        yield m.group(1).lower(), [a.strip('"') for a in args], text.count("\n", 0, m.start()) + 1

def source_folder(here, patterns, globs):
    """The folder of a target's sources (its own folder's when they spread)."""
    found = set()
    for a in patterns:
        for p in globs.get(a[2:-1], [a]) if a.startswith("${") else [a]:
            if re.search(r"\.(cpp|cc|cxx|c|h|hpp|ui|qrc)$", p) and not p.startswith("$"):
                found.add(folder(posixpath.normpath(posixpath.join(here, p))))
    return found.pop() if len(found) == 1 else None

cmake_files = [p for p in files if p.endswith("CMakeLists.txt") or p.endswith(".cmake")]
parsed = {p: list(commands(p)) for p in cmake_files}
targets = {}  # name -> (folder, widget, test, where)
links = []    # (target, scope, item, where)
for path in cmake_files:
    here = posixpath.dirname(path)
    src = folder(path) if here else None
    if src is not None and src not in layer:
        fail(path, "is in %s/, a folder the layer table in scripts/check-layering.sh does not list" % src)
        continue
    globs = {}
    for name, args, number in parsed[path]:
        where = "%s:%d" % (path, number)
        if name == "file" and len(args) > 2 and args[0] in ("GLOB", "GLOB_RECURSE"):
            globs[args[1]] = [a for a in args[2:] if a not in ("CONFIGURE_DEPENDS", "LIST_DIRECTORIES")]
        if args and args[0].startswith("$"):
            continue  # a helper function's own commands
        if name in ("quenvar_add_library", "add_library", "add_executable") and args:
            if name != "quenvar_add_library" and ({"IMPORTED", "ALIAS"} & set(args[1:3])):
                continue
            sources = [a for a in args[1:] if re.search(r"\.(cpp|cc|cxx|c|h|hpp)$", a)]
            test = bool(sources) and all("tests/" in posixpath.join(here, s) for s in sources)
            own = source_folder(here, args[1:], globs) or src
            placed = posixpath.join(here, "x")
            if own not in (None, src):
                placed = own + "/x"
            targets[args[0]] = (own, args[0].endswith("_ui") or is_widget(placed),
                                test or is_test(placed) or src is None, where)
            if name == "quenvar_add_library":
                scope = None
                for a in args[1:]:
                    if a in ("SOURCES", "PUBLIC_LIBS", "PRIVATE_LIBS"):
                        scope = a
                    elif scope in ("PUBLIC_LIBS", "PRIVATE_LIBS"):
                        links.append((args[0], scope.split("_")[0], a, where))
        elif name in ("quenvar_add_gtest", "quenvar_add_benchmark") and args:
            targets[args[0]] = (src, True, True, where)
        elif name == "target_link_libraries" and args:
            scope = "PUBLIC"
            for a in args[1:]:
                if a in ("PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE"):
                    scope = a
                else:
                    links.append((args[0], scope, a, where))

# The forms that hide a link or an include from the rules above, refused in
# every library folder (the build tools' own files, cmake/, may use them).
ours = {t for t, (f, _, test, _) in targets.items() if not test}
roots = {"PROJECT_SOURCE_DIR": ".", "CMAKE_SOURCE_DIR": ".", "Quenvar_SOURCE_DIR": "."}
for path in cmake_files:
    here = posixpath.dirname(path)
    src = folder(path) if here else None
    if src is None or src not in layer or kind[src] == "tools":
        continue
    for name, args, number in parsed[path]:
        where = "%s:%d" % (path, number)
        if name == "link_libraries":
            fail(where, "link_libraries() links every later target of the folder: name the links per target")
        elif name in ("set", "list", "string", "foreach", "option") and set(args) & ours:
            fail(where, "a CMake variable names our library %s: name it where it is linked"
                 % sorted(set(args) & ours)[0])
        elif name in ("include_directories", "target_include_directories"):
            for a in args[1 if name.startswith("target") else 0:]:
                if a in ("PUBLIC", "PRIVATE", "INTERFACE", "SYSTEM", "BEFORE", "AFTER"):
                    continue
                m = re.match(r"^\$\{(\w+)\}(.*)$", a)
                if m and m.group(1) in roots:
                    dir_ = posixpath.normpath(posixpath.join(roots[m.group(1)], m.group(2).lstrip("/")))
                elif m and m.group(1) in ("CMAKE_CURRENT_SOURCE_DIR", "CMAKE_CURRENT_LIST_DIR"):
                    dir_ = posixpath.normpath(posixpath.join(here, m.group(2).lstrip("/")))
                elif "$" not in a and not a.startswith("/"):
                    dir_ = posixpath.normpath(posixpath.join(here, a))
                else:
                    fail(where, "include directory %s: only the source root and folders of this layer" % a)
                    continue
                if dir_ == ".":
                    continue
                why = order_problem(src, folder(dir_ + "/x")) if folder(dir_ + "/x") in layer else None
                if why or dir_.startswith(".."):
                    fail(where, "include directory %s: %s" % (a, why or "outside the source tree"))

for name, scope, item, where in links:
    if name not in targets or name.startswith("$"):
        continue
    src, widget, test, _ = targets[name]
    if src is not None and kind.get(src) != "tools" and ("$<" in item or item.startswith("${")):
        fail(where, "%s links %s: a variable or generator expression hides what is linked; name the library"
             % (name, item))
        continue
    if test or src is None:
        continue
    if widget_module.match(item):
        if widget:
            continue
        if (name, item) == (exception_target, exception_module):
            if scope != "PRIVATE":
                fail(where, "%s links %s %s: only PRIVATE keeps the widget headers from its users"
                     % (name, scope, item))
            continue
        fail(where, "the model library %s links %s, which brings the widget headers: move the widget code "
             "to its ui/ library" % (name, item))
        continue
    if item not in targets:
        continue
    dst, dst_widget, dst_test, _ = targets[item]
    why = order_problem(src, dst) if dst is not None else None
    if dst_test:
        why = "links the test support %s" % item
    if why:
        fail(where, "%s links %s: %s" % (name, item, why))
    elif dst_widget and not widget:
        fail(where, "the model library %s links the widget library %s" % (name, item))

for p in problems:
    print(p)
if problems:
    print("Layering broken: move the code down or the use up (README, \"Where new code goes\"); "
          "a new folder enters the table in scripts/check-layering.sh first.", file=sys.stderr)
    sys.exit(1)
PY
