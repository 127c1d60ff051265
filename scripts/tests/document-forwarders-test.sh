#!/usr/bin/env bash
# Every forwarder of the open job (a public inline member of CTheDocument in
# document/TheDocument.h that hands the call on to the back-end) has a caller
# outside the document's own implementation and the tests: a forwarder whose
# last caller went goes with it. The document's implementation is the files
# that define members of CTheDocument; inside document/, only a file that
# includes TheDocument.h can call it (the stores answer to the same names).
set -euo pipefail
cd "$(dirname "$0")/../.."
exec python3 - <<'PY'
import re, subprocess, sys

header = "document/TheDocument.h"
text = open(header, encoding="utf-8").read()
start = text.index("\nclass CTheDocument ")
body = text[start:text.index("\n};", start)]
public = body.split("\nprivate:", 1)[0].split("\nprotected:", 1)[0]
member = re.compile(r"(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?(?:override\s*)?\{([^{}]*)\}")
forwarders = sorted({m.group(1) for m in member.finditer(public) if re.search(r"\bBackend\(\)", m.group(2))})
if not forwarders:
    sys.exit("no forwarders found in %s: the reader of this test no longer matches the header" % header)

files = subprocess.run(["git", "ls-files", "-z", "--", "*.cpp", "*.h"], check=True,
                       capture_output=True).stdout.decode().split("\0")
definition = re.compile(r"^[A-Za-z].*\bCTheDocument::~?\w+\([^;]*$", re.M)
texts = {}
for path in filter(None, files):
    if "tests" in path.split("/") or path.split("/")[0] in ("bench", "fuzz") or path == header:
        continue
    source = re.sub(r"//[^\n]*", "", open(path, encoding="utf-8", errors="replace").read())
    if path.startswith("document/") and (definition.search(source) or '"document/TheDocument.h"' not in source):
        continue
    texts[path] = source

missing = [name for name in forwarders
           if not any(re.search(r"(\.|->)\s*%s\s*\(" % name, source) for source in texts.values())]
for name in missing:
    print("CTheDocument::%s has no caller outside the document and the tests: remove it "
          "(or make it private when the document's own code uses it)" % name)
print("%d forwarders, %d without a caller" % (len(forwarders), len(missing)))
sys.exit(1 if missing else 0)
PY
