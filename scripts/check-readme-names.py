#!/usr/bin/env python3
"""Every file and every class or function a README names in backticks exists.

    check-readme-names.py [ROOT]      checks every README.md under ROOT (the
                                      source tree by default); exit 1 and one
                                      line per stale name when one is missing

Which backticked tokens are checked (inline code spans only; fenced and
indented code blocks are shell lines and are skipped):

  skipped   a token with whitespace, a quote, `=`, `$`, `*`, `<`, `>`, `~`, `…`,
            a backslash or a single `:` (shell lines, SQL, settings keys and
            values, placeholders, references such as SQL:name:KEY); a token
            starting with `-` (options) or with `build` followed by `/` or `-`
            (the build folders' output); a bare extension (`.cpp`); a URL; a
            git ref (`origin/…`); a name in a namespace not ours (std::,
            Qt5::, GTest::). A file the program or a test writes at run time
            is not in the tree: write its name in double quotes, not
            backticks.
  path      a token with a `/` or ending in a file extension (.h, .cpp, .py,
            .sh, .md, .txt, .cmake, .sql, .supp, .sha256, .xml, .qrc, .ini,
            .json, .js, .conf, .pem, .png, .svg): the file or folder exists
            relative to the README's folder or to ROOT (a source's name
            without its extension counts as the file), or a file or folder
            below the README's folder ends with it (a path given from a
            sub-room, `ui/EditWaitDialog` for ui/EditWaitDialog.h included);
            a lone folder name (`ui/`, `tests/`) is a kind of folder: one of
            that name anywhere in the tree will do
  name      a C++ name: `A::B` or `A::B()` (B declared in a file that declares
            the class, struct, namespace or enum A, or `A::B` written out in a
            .h/.cpp), `F()`, or an identifier with an upper-case letter that
            is not all capitals (`CTheDocument`, `Refresh`, `kStatusPrinted`):
            the word occurs in a .h or .cpp under ROOT
  anything else (lower-case words, ALL_CAPS macros and environment variables,
  CMake targets, test names) is not checked.

The layer chain: the top README's chain of rooms (backticked folders joined
by arrows, bottom first) lists the layers of scripts/check-layering.sh's
table, each folder with a layer number, in the order of their numbers; a
layer missing from either, or out of order, fails. A tree without the
script has no chain to compare.
"""
import os
import re
import sys

SKIP_CHARS = set(" \t\n\"'=$*<>~…\\")
EXTENSIONS = ("h", "cpp", "py", "sh", "md", "txt", "cmake", "sql", "supp", "sha256",
              "xml", "qrc", "ini", "json", "js", "conf", "pem", "png", "svg")
FOREIGN_NAMESPACES = ("std", "Qt", "Qt5", "GTest", "testing", "benchmark")
IDENT = r"[A-Za-z_~][A-Za-z0-9_]*"
NAME_RE = re.compile(rf"^{IDENT}(::{IDENT})*(\(\))?$")


def walk(root):
    """Files and folders of the tree (relative, '/'-separated), and its sources."""
    entries, sources = set(), []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root).replace(os.sep, "/")
        rel = "" if rel == "." else rel
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "node_modules"
                   and not (rel == "" and d.startswith("build"))]
        for d in dirs:
            entries.add(f"{rel}/{d}".lstrip("/"))
        for f in files:
            path = f"{rel}/{f}".lstrip("/")
            entries.add(path)
            entries.add(os.path.splitext(path)[0])
            if f.endswith((".h", ".cpp")):
                sources.append(path)
    return entries, sources


def kind(token):
    if token.startswith(("-", "http://", "https://", "origin/")) or re.match(r"^(build[-/]|\.\w+$)", token):
        return None
    if any(c in SKIP_CHARS for c in token) or re.search(r"(?<!:):(?!:)", token):
        return None
    if NAME_RE.match(token) and token.split("::")[0] in FOREIGN_NAMESPACES:
        return None
    if "/" in token or re.search(r"\.(%s)$" % "|".join(EXTENSIONS), token):
        return "path"
    if NAME_RE.match(token):
        bare = token[:-2] if token.endswith("()") else token
        if "::" in bare or token.endswith("()"):
            return "name"
        if re.search(r"[A-Z]", bare) and re.search(r"[a-z]", bare):
            return "name"
    return None


def code_spans(text):
    """(line number, token) of each inline code span outside code blocks."""
    lines = text.split("\n")
    kept, fenced, indented, previous_blank = [], False, False, True
    for line in lines:
        if line.lstrip().startswith("```"):
            fenced = not fenced
            kept.append("")
            continue
        if fenced:
            kept.append("")
            continue
        blank = not line.strip()
        if not blank and (line.startswith("    ") or line.startswith("\t")) and (previous_blank or indented):
            indented = True
            kept.append("")
            continue
        if not blank:
            indented = False
        previous_blank = blank
        kept.append(line)
    body = "\n".join(kept)
    for m in re.finditer(r"`([^`]+)`", body):
        yield body.count("\n", 0, m.start()) + 1, m.group(1).strip()


class Tree:
    def __init__(self, root):
        self.root = root
        self.entries, files = walk(root)
        self.texts = {}
        self.words = set()
        for path in files:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
            self.texts[path] = text
            self.words.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", text))

    def path_exists(self, folder, token):
        if re.match(r"^[^/]+/$", token):  # a kind of folder (`ui/`): one of that name anywhere
            folder = ""
        token = token.rstrip("/")
        if token.startswith("./"):
            token = token[2:]
        for candidate in (f"{folder}/{token}".lstrip("/"), token):
            if os.path.exists(os.path.join(self.root, os.path.normpath(candidate))):
                return True
        if token in self.entries or f"{folder}/{token}".lstrip("/") in self.entries:
            return True
        below = f"{folder}/" if folder else ""
        return any(e.startswith(below) and e.endswith("/" + token) for e in self.entries)

    def name_exists(self, token):
        parts = (token[:-2] if token.endswith("()") else token).split("::")
        if len(parts) == 1:
            return parts[0] in self.words
        owner, member = parts[-2], parts[-1]
        written_out = re.compile(rf"\b{re.escape(owner)}::{re.escape(member)}\b")
        declares = re.compile(rf"\b(class|struct|namespace|enum|enum\s+class)\s+{re.escape(owner)}\b")
        has_member = re.compile(rf"\b{re.escape(member)}\b")
        return any(written_out.search(t) or (declares.search(t) and has_member.search(t))
                   for t in self.texts.values() if owner in t and member in t)


def layering_chain(root):
    """The folders of the layering check's table in layer order, or None."""
    try:
        with open(os.path.join(root, "scripts", "check-layering.sh"), encoding="utf-8") as f:
            script = f.read()
    except FileNotFoundError:
        return None
    table = re.search(r"^layers='\n(.*?)^'", script, re.S | re.M)
    if not table:
        return []
    rows = []
    for line in table.group(1).split("\n"):
        fields = line.split("#", 1)[0].split()
        if len(fields) >= 2 and re.match(r"^\d+(\.\d+)?$", fields[1]):
            rows.append((float(fields[1]), fields[0]))
    return [folder for _, folder in sorted(rows, key=lambda row: row[0])]


def readme_chain(text):
    """(line number, folders) of the first chain `a/` → `b/` → ... in the text."""
    chains = re.finditer(r"`[^`\s]+`(?:\s*[→,]\s*`[^`\s]+`)+", text)
    chain = next((c for c in chains if "→" in c.group(0)), None)
    if not chain:
        return 0, []
    folders = [f.rstrip("/") for f in re.findall(r"`([^`]+)`", chain.group(0))]
    return text.count("\n", 0, chain.start()) + 1, folders


def check_chain(root):
    """One line per difference between the top README's chain and the script's layers."""
    layers = layering_chain(root)
    if layers is None:
        return []
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        line, chain = readme_chain(f.read())
    if chain == layers:
        return []
    if not chain:
        return ["README.md: no layer chain (`a/` → `b/` → ...) to compare with scripts/check-layering.sh"]
    problems = [f"README.md:{line}: the layer chain lacks `{f}/`, a layer of scripts/check-layering.sh"
                for f in layers if f not in chain]
    problems += [f"README.md:{line}: the layer chain names `{f}/`, which scripts/check-layering.sh does not list"
                 for f in chain if f not in layers]
    if not problems:
        problems = [f"README.md:{line}: the layer chain's order differs from scripts/check-layering.sh's: "
                    + " → ".join(layers)]
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    tree = Tree(root)
    stale = 0
    readmes = sorted(e for e in tree.entries if os.path.basename(e) == "README.md")
    for readme in readmes:
        folder = os.path.dirname(readme)
        with open(os.path.join(root, readme), encoding="utf-8") as f:
            text = f.read()
        for line, token in code_spans(text):
            what = kind(token)
            if what == "path" and not tree.path_exists(folder, token):
                print(f"{readme}:{line}: `{token}`: no such file or folder")
                stale += 1
            elif what == "name" and not tree.name_exists(token):
                print(f"{readme}:{line}: `{token}`: no class or function of that name in a .h or .cpp")
                stale += 1
    for problem in check_chain(root):
        print(problem)
        stale += 1
    if stale:
        print(f"{stale} stale name(s) in the READMEs: correct the README or the name.", file=sys.stderr)
        return 1
    print(f"{len(readmes)} READMEs: every named file and class exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
