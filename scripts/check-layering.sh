#!/usr/bin/env bash
# Fails when the code steps outside its layer. It reads every C/C++ file and
# every CMake file git would track (tracked ones and untracked ones it does
# not ignore) and refuses:
# - an include of a header from a layer above, or from a folder beside on the
#   same layer, in any spelling: "..." or <...>, "./" and "../" resolved, any
#   extension (.h, .hpp, .hxx, .inl, ...);
# - a file in, or an include from, a top folder the table below does not list;
# - a widget header (a ui/ library, controls/, app/) included by model code;
#   test code may include them;
# - inside document/, an include from one family folder to another that the
#   family table does not list;
# - a CMake link between our libraries against the layer order, a model
#   library linking a widget library, a library linking test support;
# - a model library linking a Qt module that brings the widget headers
#   (Qt5::Widgets, Qt::Widgets, Qt5::Svg, Qt5::PrintSupport, ...), but for the
#   one exception named below.
# Its self-test (scripts/tests/check-layering-test.sh) plants each form.
set -euo pipefail
cd "${QUENVAR_LAYERING_ROOT:-$(dirname "$0")/..}"

# The layers, bottom-up: a folder includes its own folder and the folders on
# lower layers. A folder nested in another (pages/pack, pages/composite) is a
# layer of its own. Kind "widgets": the whole folder is widget code. Kind
# "any": test and benchmark code, which may use every layer. Kind "tools":
# build files only.
# A new top folder enters this table first.
layers='
platform        0
imaging         1
base            2
controls        3   widgets
document        4
templates       5
render          6
pages           7
pages/pack      8
pages/composite 9
print           10
orders          11
delivery        12
designer        13
app             14  widgets
tests           -   any
bench           -   any
cmake           -   tools
scripts         -   tools
'

# Inside document/, the includes allowed from one family folder to another
# ("." is document/ itself; a family's sub-folder, such as images/records, is
# a folder of its own). One pair a line: "from -> to".
document_families='
.          -> composites
.          -> details
.          -> families
.          -> fields
.          -> folders
.          -> images
.          -> images/resources
.          -> job
.          -> orders
.          -> queues
.          -> subjects
composites -> .
composites -> folders
composites -> sql
composites -> subjects
details    -> .
details    -> sql
details    -> subjects
families   -> .
families   -> details
families   -> folders
families   -> images
families   -> job
families   -> orders
families   -> queues
families   -> sql
fields     -> .
fields     -> details
fields     -> images
fields     -> orders
folders    -> .
folders    -> composites
folders    -> details
folders    -> families
folders    -> fields
folders    -> images
folders    -> job
folders    -> orders
folders    -> sql
folders    -> subjects
images     -> .
images     -> composites
images     -> details
images     -> families
images     -> folders
images     -> images/auxiliary
images     -> images/edits
images     -> images/matching
images     -> images/records
images     -> job
images     -> schema
images     -> sql
images     -> subjects
images/auxiliary -> schema
images/auxiliary -> sql
images/edits -> details
images/edits -> images
images/edits -> images/matching
images/edits -> images/records
images/edits -> job
images/edits -> sql
images/matching -> images
images/matching -> images/records
images/matching -> queues
images/matching -> sql
images/records -> details
images/records -> images
images/records -> images/auxiliary
images/records -> sql
images/resources -> .
images/resources -> images
images/resources -> images/auxiliary
images/resources -> sql
job        -> .
job        -> details
job        -> images
job        -> images/auxiliary
job        -> images/resources
job        -> orders
job        -> queues
job        -> schema
job        -> sql
job        -> subjects
orders     -> .
orders     -> details
orders     -> families
orders     -> folders
orders     -> queues
orders     -> sql
orders     -> subjects
queues     -> .
queues     -> details
queues     -> families
queues     -> images
queues     -> job
queues     -> orders
queues     -> sql
queues     -> subjects
sql        -> .
sql        -> composites
sql        -> details
sql        -> families
sql        -> folders
sql        -> images
sql        -> images/auxiliary
sql        -> images/resources
sql        -> job
sql        -> orders
sql        -> queues
sql        -> schema
sql        -> subjects
subjects   -> .
subjects   -> composites
subjects   -> details
subjects   -> families
subjects   -> fields
subjects   -> folders
subjects   -> images
subjects   -> job
subjects   -> orders
subjects   -> queues
subjects   -> sql
'

# Qt modules that bring the QtWidgets headers and library with them.
widget_modules='Widgets Svg PrintSupport OpenGL UiTools Help QuickWidgets Designer'

# The one model library allowed such a module: the SVG renderer's library
# links Qt5::Svg PRIVATE, so nothing that links it sees the widget headers.
widget_exception='quenvar_svg Qt5::Svg'

export layers document_families widget_modules widget_exception
exec python3 - <<'PY'
import os, posixpath, re, subprocess, sys

layer, kind = {}, {}
for row in os.environ["layers"].split("\n"):
    f = row.split()
    if not f:
        continue
    layer[f[0]] = None if f[1] == "-" else int(f[1])
    kind[f[0]] = f[2] if len(f) > 2 else "model"
allowed_family = set()
for row in os.environ["document_families"].split("\n"):
    f = row.split()
    if f:
        allowed_family.add((f[0], f[2]))
widget_module = re.compile(r"^Qt[56]?::(%s)$" % "|".join(os.environ["widget_modules"].split()))
exception_target, exception_module = os.environ["widget_exception"].split()

listing = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                         check=True, capture_output=True).stdout.decode()
files = sorted({p for p in listing.split("\0") if p and os.path.isfile(p)})

problems = []
def fail(where, text):
    problems.append("%s: %s" % (where, text))

def folder(path):
    """The table's folder of a path (its longest listed prefix), else its top folder."""
    parts = path.split("/")
    if len(parts) < 2:
        return None
    for n in (2, 1):
        if len(parts) > n and "/".join(parts[:n]) in layer:
            return "/".join(parts[:n])
    return parts[0]

def dirs(path):
    return path.split("/")[:-1]

def is_test(path):
    return "tests" in dirs(path) or kind.get(folder(path)) == "any"

def is_widget(path):
    return "ui" in dirs(path) or kind.get(folder(path)) == "widgets"

rooms = {name for pair in allowed_family for name in pair}
def family(path):
    """The family folder of a document/ path: its longest listed folder
    (a family's sub-folder such as images/records counts on its own)."""
    below = path.split("/")[1:-1]
    for n in (2, 1):
        if len(below) >= n and "/".join(below[:n]) in rooms:
            return "/".join(below[:n])
    return below[0] if below else "."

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
include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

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
            m = include.match(line)
            if not m:
                continue
            header = resolve(path, m.group(1), m.group(2).strip())
            if header is None:
                continue
            where, shown = "%s:%d" % (path, number), m.group(1) + m.group(2)
            dst = folder(header)
            if dst is None:
                continue
            if dst not in layer:
                fail(where, "includes %s from %s/, a folder the layer table does not list" % (shown, dst))
                continue
            why = None if is_test(path) and kind[dst] == "any" else order_problem(src, dst)
            if why:
                fail(where, "includes %s: %s" % (shown, why))
            elif is_widget(header) and not is_widget(path) and not is_test(path):
                fail(where, "model code includes the widget header %s" % shown)
            elif (src == dst == "document" and not is_test(path) and not is_widget(path)
                  and family(path) != family(header) and (family(path), family(header)) not in allowed_family):
                fail(where, "includes %s: document/%s may not include document/%s (the family table in "
                     "scripts/check-layering.sh lists the allowed pairs)" % (shown, family(path), family(header)))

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
        args = re.findall(r'"[^"]*"|[^\s()]+', text[m.end():i - 1])
        yield m.group(1), [a.strip('"') for a in args], text.count("\n", 0, m.start()) + 1

cmake_files = [p for p in files if p.endswith("CMakeLists.txt") or p.endswith(".cmake")]
targets = {}  # name -> (folder, widget, test, where)
links = []    # (target, scope, item, where)
for path in cmake_files:
    here = posixpath.dirname(path)
    src = folder(path) if here else None
    if src is not None and src not in layer:
        fail(path, "is in %s/, a folder the layer table in scripts/check-layering.sh does not list" % src)
        continue
    for name, args, number in commands(path):
        where = "%s:%d" % (path, number)
        if args and args[0].startswith("$"):
            continue  # a helper function's own commands
        if name in ("quenvar_add_library", "add_library", "add_executable") and args:
            if name != "quenvar_add_library" and ({"IMPORTED", "ALIAS"} & set(args[1:3])):
                continue
            sources = [a for a in args[1:] if re.search(r"\.(cpp|cc|cxx|c|h|hpp)$", a)]
            test = bool(sources) and all("tests/" in posixpath.join(here, s) for s in sources)
            placed = posixpath.join(here, "x")
            targets[args[0]] = (src, args[0].endswith("_ui") or is_widget(placed),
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

for name, scope, item, where in links:
    if name not in targets or name.startswith("$"):
        continue
    src, widget, test, _ = targets[name]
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
