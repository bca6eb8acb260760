"""The tables of the other languages, one file per language in assets/languages/ named by
its code ("fr.txt"): the texts the labels show ([labels], after their English words), the
lines the voices say ([voices], after the voice file's name), what the voice reads where it
cannot read a line itself ([said]) and the voice that says them ([voice]).

The format is plain: "[section]" lines, "key = text" lines (split at the first " = "),
blank lines and "#" comments. A table that lacks a key the game needs, or names one it does
not know, stops the build with the file, the line and the key."""
import os

FOLDER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "languages")
SECTIONS = ("voice", "labels", "voices", "said")


class TableError(ValueError):
    pass


def read(path):
    table = {s: {} for s in SECTIONS}
    section = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            where = "%s:%d" % (os.path.relpath(path, os.path.dirname(FOLDER)), number)
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
                if section not in SECTIONS:
                    raise TableError("%s: no section [%s]; the sections are %s"
                                     % (where, section, ", ".join(SECTIONS)))
                continue
            if section is None or " = " not in line:
                raise TableError("%s: expected \"key = text\" under a [section], not %r" % (where, line))
            key, text = line.split(" = ", 1)
            if key in table[section]:
                raise TableError("%s: %r is given twice in [%s]" % (where, key, section))
            if not text.strip():
                raise TableError("%s: %r has no text" % (where, key))
            table[section][key] = text
    return table


def load():
    """Every language's table, by code."""
    out = {}
    for name in sorted(os.listdir(FOLDER)):
        if name.endswith(".txt"):
            out[name[:-4]] = read(os.path.join(FOLDER, name))
    return out


def require(code, table, section, keys):
    """The table's texts of one section for exactly these keys, in their order."""
    have = table[section]
    missing = [k for k in keys if k not in have]
    unknown = [k for k in have if k not in keys]
    if missing or unknown:
        raise TableError("languages/%s.txt [%s]: %s" % (code, section, "; ".join(
            (["missing " + ", ".join(repr(k) for k in missing)] if missing else []) +
            (["not the game's " + ", ".join(repr(k) for k in unknown)] if unknown else []))))
    return {k: have[k] for k in keys}
