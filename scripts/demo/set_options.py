#!/usr/bin/python3
"""Sets options in the program's profile (the QSettings INI file
$XDG_CONFIG_HOME/Brevamont/Quenvar.ini), leaving every other line as it is:

  set_options.py SECTION:KEY=VALUE ...

KEY is written as the INI spells it ("SQL\\DbName"); VALUE must be a plain
text (no comma, quote, semicolon or backslash), as the demo's are.
"""
import os
import re
import sys


def main():
    config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.path.expanduser("~"), ".config")
    path = os.path.join(config, "Brevamont", "Quenvar.ini")
    wanted = {}
    for argument in sys.argv[1:]:
        section, rest = argument.split(":", 1)
        key, value = rest.split("=", 1)
        if re.search(r'[,;"\\\n]', value):
            sys.exit("not a plain value: " + value)
        wanted.setdefault(section, {})[key] = value
    lines = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as file:
            lines = file.read().splitlines()
    section = None
    out = []
    for line in lines:
        header = re.match(r"^\[(.*)\]$", line)
        if header:
            if section in wanted:  # keys the section lacked go at its end
                out.extend("%s=%s" % item for item in wanted.pop(section).items())
            section = header.group(1)
        elif section in wanted and "=" in line:
            key = line.split("=", 1)[0]
            if key in wanted[section]:
                line = "%s=%s" % (key, wanted[section].pop(key))
        out.append(line)
    if section in wanted:
        out.extend("%s=%s" % item for item in wanted.pop(section).items())
    for name, keys in wanted.items():
        out += ["", "[%s]" % name] + ["%s=%s" % item for item in keys.items()]
    text = "\n".join(out).lstrip("\n") + "\n"
    if lines and text == "\n".join(lines) + "\n":
        return 0  # already so: the file is not touched
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "w", encoding="utf-8") as file:
        file.write(text)
    os.replace(path + ".tmp", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
