"""Reads a compound file with olefile, an independent reader, for the tests.

  ole_read.py FILE list          one line per stream: path<TAB>size<TAB>md5
  ole_read.py FILE read PATH     the stream's bytes as hex
"""
import hashlib
import sys

import olefile


def main():
    path, command = sys.argv[1], sys.argv[2]
    with olefile.OleFileIO(path) as ole:
        if command == "list":
            for entry in sorted(ole.listdir(streams=True, storages=False)):
                name = "/".join(entry)
                data = ole.openstream(entry).read()
                print("%s\t%d\t%s" % (name, len(data), hashlib.md5(data).hexdigest()))
        elif command == "read":
            print(ole.openstream(sys.argv[3].split("/")).read().hex())
        else:
            sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
