#!/usr/bin/env bash
# The demo lab's command (demo/README.md):
#   bash scripts/demo.sh        make (or reuse) the lab and start its servers
#   bash scripts/demo.sh stop   stop the lab's servers and its printer queue
# The lab itself is demo/lab.sh.
exec bash "$(cd "$(dirname "$0")/.." && pwd)/demo/lab.sh" "$@"
