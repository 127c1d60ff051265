#!/usr/bin/python3
"""Sets options in the program's profile (the QSettings INI file
$XDG_CONFIG_HOME/Brevamont/Quenvar.ini), leaving every other line as it is:

  set_options.py SECTION:KEY=VALUE ... [--portal-password-file FILE]
                 [--lab-printer QUEUE]

With --lab-printer, QUEUE becomes the printer, with the Print setup a lab
uses whose queue offers a paper of each product's size (the demo's): each
page on the smallest defined paper that holds it ("Pick the best from
defined sizes"), so that every product prints whole.

With --portal-password-file, the password in FILE becomes the portal's
remembered password: the program keeps those in Quenvar-passwords.json
beside the INI file (readable by the user alone), never in the INI file.

KEY is written as the INI spells it ("SQL\\DbName"); VALUE must be a plain
text (no comma, quote, semicolon or backslash), as the demo's are.
"""
import json
import os
import re
import sys

# The Print setup of the lab's printer (section "Print").
LAB_PRINT_SETUP = {"PickBestSize": "1"}


def replace_file(path, text, mode=0o600):
    """Writes the file whole under a temporary name and renames it; a file
    that holds the text already is not touched."""
    if os.path.exists(path):
        with open(path, encoding="utf-8") as file:
            if file.read() == text:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".tmp"
    descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)
    with os.fdopen(descriptor, "w", encoding="utf-8") as file:
        file.write(text)
    os.replace(temporary, path)


def remember_portal_password(ini_path, password):
    path = os.path.join(os.path.dirname(ini_path), "Quenvar-passwords.json")
    stored = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as file:
            try:
                stored = json.load(file)
            except ValueError:
                stored = {}
    stored["YxoPortalPassword"] = password
    replace_file(path, json.dumps(stored, separators=(",", ":")))


def main():
    config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.path.expanduser("~"), ".config")
    path = os.path.join(config, "Brevamont", "Quenvar.ini")
    wanted = {}
    arguments = sys.argv[1:]
    if "--portal-password-file" in arguments:
        at = arguments.index("--portal-password-file")
        with open(arguments[at + 1], encoding="utf-8") as file:
            remember_portal_password(path, file.read().strip())
        del arguments[at:at + 2]
    if "--lab-printer" in arguments:
        at = arguments.index("--lab-printer")
        print_setup = dict(LAB_PRINT_SETUP, **{"Printer\\Name": arguments[at + 1]})
        arguments[at:at + 2] = ["Print:%s=%s" % item for item in print_setup.items()]
    for argument in arguments:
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
    replace_file(path, text, 0o644)
    return 0


if __name__ == "__main__":
    sys.exit(main())
