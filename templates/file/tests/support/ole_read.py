"""Reads a compound file with olefile, an independent reader, for the tests.

  ole_read.py FILE list          one line per stream: path<TAB>size<TAB>md5
  ole_read.py FILE read PATH     the stream's bytes as hex
  ole_read.py FILE header        "@Header": magic, version, kind, GUID, counter
"""
import hashlib
import struct
import sys
import uuid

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
        elif command == "header":
            data = ole.openstream("@Header").read()
            version, kind, flags = struct.unpack_from("<Hii", data, 5)
            guid = uuid.UUID(bytes_le=data[15:31])
            (counter,) = struct.unpack_from("<i", data, 31)
            print(data[:5].decode("ascii"), version, kind, "{%s}" % str(guid).upper(), counter)
        else:
            sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
