#!/usr/bin/env python3
"""Turns a diagnostics table (TSV) into a C++ header of constexpr rows.

Usage: gen_diagnostics.py TABLE.tsv OUT.h --namespace NS --prefix NAME
           [--translations TRANSLATIONS.tsv] [--descriptions DESCRIPTIONS.tsv]
           [--repeated-keys] [--expect FIGURE=COUNT ...]

TABLE.tsv: lines starting with '#' are comments; the first other line names
the columns code, key, severity, category, name, format. TRANSLATIONS.tsv has
the columns culture, key, format; DESCRIPTIONS.tsv the columns key,
description, each key of the table at most once and never with an empty
text. In texts, \\r, \\n, \\t and \\\\ are escapes.

Keys are unique unless --repeated-keys is given: then several rows (of
different codes) may share a key and its texts, and the X-macro, whose names
would repeat, is left out.

Each --expect states one figure of the table; the generator fails (and so the
build) when the table differs:
  rows=N              the number of rows
  severity:S=N        rows of default severity S
  category:C=N        rows of category C
  names=N             rows with a name of their own
  translations=N      translated rows (empty texts included)
  descriptions=N      rows with a description

The header defines, in namespace NS: a row struct NAMERow, the array NAMERows
in table order, NAMETranslations, and the X-macro QV_<NAME>_ROWS(X) calling
X(Key, index) once per row.
"""

import argparse
import re
import sys

COLUMNS = ["code", "key", "severity", "category", "name", "format"]
TRANSLATION_COLUMNS = ["culture", "key", "format"]
DESCRIPTION_COLUMNS = ["key", "description"]


def fail(message):
    sys.stderr.write("gen_diagnostics: " + message + "\n")
    sys.exit(1)


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        if i + 1 >= len(text):
            fail(where + ": a lone backslash ends the text")
        e = text[i + 1]
        mapped = {"r": "\r", "n": "\n", "t": "\t", "\\": "\\"}.get(e)
        if mapped is None:
            fail(where + ": unknown escape \\" + e)
        out.append(mapped)
        i += 2
    return "".join(out)


def read_table(path, columns):
    rows = []
    header_seen = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            where = "%s:%d" % (path, number)
            if not header_seen:
                if cells != columns:
                    fail(where + ": the columns must be " + ", ".join(columns))
                header_seen = True
                continue
            if len(cells) != len(columns):
                fail(where + ": %d cells, %d expected" % (len(cells), len(columns)))
            rows.append((where, dict(zip(columns, cells))))
    if not header_seen:
        fail(path + ": no header line")
    return rows


def cxx_text(text):
    """A u"" literal; anything outside printable ASCII as a universal character name."""
    out = ['u"']
    for ch in text:
        o = ord(ch)
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif 0x20 <= o < 0x7F:
            out.append(ch)
        elif o < 0xA0:
            out.append("\\x%02x" % o + '" u"')
        elif o <= 0xFFFF:
            out.append("\\u%04x" % o)
        else:
            out.append("\\U%08x" % o)
    out.append('"')
    return "".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("table")
    parser.add_argument("output")
    parser.add_argument("--namespace", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--translations")
    parser.add_argument("--descriptions")
    parser.add_argument("--repeated-keys", action="store_true")
    parser.add_argument("--expect", action="append", default=[])
    args = parser.parse_args()

    rows = []
    keys = set()
    codes = set()
    for where, cells in read_table(args.table, COLUMNS):
        try:
            code = int(cells["code"])
            severity = int(cells["severity"])
            category = int(cells["category"])
        except ValueError:
            fail(where + ": code, severity and category are integers")
        key = cells["key"]
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", key):
            fail(where + ": the key must be an identifier")
        if key in keys and not args.repeated_keys:
            fail(where + ": key %s repeated" % key)
        if code in codes:
            fail(where + ": code %d repeated" % code)
        if severity not in (-1, 0, 1, 2, 3):
            fail(where + ": severity must be -1 to 3")
        if not 0 <= code <= 9999:
            fail(where + ": code must have at most four digits")
        keys.add(key)
        codes.add(code)
        rows.append(
            {
                "code": code,
                "key": key,
                "severity": severity,
                "category": category,
                "name": unescape(cells["name"], where),
                "format": unescape(cells["format"], where),
            }
        )

    translations = []
    if args.translations:
        for where, cells in read_table(args.translations, TRANSLATION_COLUMNS):
            if cells["key"] not in keys:
                fail(where + ": unknown key " + cells["key"])
            if not re.fullmatch(r"[a-z]{2,3}(-[A-Za-z0-9]+)*", cells["culture"]):
                fail(where + ": bad culture name " + cells["culture"])
            translations.append((cells["culture"], cells["key"], unescape(cells["format"], where)))

    descriptions = {}
    if args.descriptions:
        for where, cells in read_table(args.descriptions, DESCRIPTION_COLUMNS):
            key = cells["key"]
            if key not in keys:
                fail(where + ": unknown key " + key)
            if key in descriptions:
                fail(where + ": key %s described twice" % key)
            text = unescape(cells["description"], where)
            if not text.strip():
                fail(where + ": empty description of " + key)
            descriptions[key] = text
    for r in rows:
        r["description"] = descriptions.get(r["key"], "")

    figures = {
        "rows": len(rows),
        "names": sum(1 for r in rows if r["name"]),
        "translations": len(translations),
        "descriptions": len(descriptions),
    }
    for r in rows:
        for column in ("severity", "category"):
            figure = "%s:%d" % (column, r[column])
            figures[figure] = figures.get(figure, 0) + 1
    wrong = []
    for expectation in args.expect:
        figure, _, count = expectation.partition("=")
        if not count.isdigit():
            fail("bad --expect " + expectation)
        if figures.get(figure, 0) != int(count):
            wrong.append("%s is %d, expected %s" % (figure, figures.get(figure, 0), count))
    if wrong:
        fail(args.table + ": " + "; ".join(wrong))

    p = args.prefix
    lines = [
        "// Generated by tools/diagnostics/gen_diagnostics.py from %s; do not edit." % args.table.split("/")[-1],
        "#pragma once",
        "",
        "#include <cstdint>",
        "#include <string_view>",
        "",
        "namespace %s {" % args.namespace,
        "",
        "struct %sRow {" % p,
        "    int32_t Code;",
        "    std::u16string_view Key;",
        "    int32_t Severity;",
        "    int32_t Category;",
        "    /// Empty when the diagnostic has no name of its own.",
        "    std::u16string_view Name;",
        "    std::u16string_view Format;",
        "    /// \"PHP\" and the code in at least four digits.",
        "    std::u16string_view CodeText;",
        "    /// Empty when the diagnostic has no description.",
        "    std::u16string_view Description;",
        "};",
        "",
        "struct %sTranslation {" % p,
        "    std::u16string_view Culture;",
        "    std::u16string_view Key;",
        "    std::u16string_view Format;",
        "};",
        "",
        "inline constexpr %sRow %sRows[] = {" % (p, p),
    ]
    for r in rows:
        lines.append(
            "    {%d, %s, %d, %d, %s, %s, %s, %s},"
            % (
                r["code"],
                cxx_text(r["key"]),
                r["severity"],
                r["category"],
                cxx_text(r["name"]),
                cxx_text(r["format"]),
                cxx_text("PHP%04d" % r["code"]),
                cxx_text(r["description"]),
            )
        )
    lines.append("};")
    lines.append("inline constexpr int32_t %sRowCount = %d;" % (p, len(rows)))
    lines.append("")
    # A zero-length array is ill-formed, so an empty list keeps one blank entry
    # that the count leaves out.
    lines.append("inline constexpr %sTranslation %sTranslations[] = {" % (p, p))
    for culture, key, text in translations:
        lines.append("    {%s, %s, %s}," % (cxx_text(culture), cxx_text(key), cxx_text(text)))
    if not translations:
        lines.append("    {},")
    lines.append("};")
    lines.append("inline constexpr int32_t %sTranslationCount = %d;" % (p, len(translations)))
    lines.append("")
    lines.append("} // namespace %s" % args.namespace)
    lines.append("")
    if not args.repeated_keys:
        lines.append("#define QV_%s_ROWS(X) \\" % re.sub(r"(?<!^)(?=[A-Z])", "_", p).upper())
        for index, r in enumerate(rows):
            lines.append("    X(%s, %d)%s" % (r["key"], index, " \\" if index + 1 < len(rows) else ""))
        lines.append("")

    text = "\n".join(lines)
    try:
        with open(args.output, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
