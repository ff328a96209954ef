#!/usr/bin/env python3
"""Writes the data of the engine's glyph table (declared in engine/core/unicode_table.h) from the
Unicode Character Database.

One record per code point of the Basic Multilingual Plane: class flags, simple
case mappings, the mirrored glyph, and for the Arabic presentation forms their
base sequence and the candidate forms each base letter may be shaped into.
Characters assigned after --version are left out, so a newer database on the
build machine gives the same table as the version the engine was written for.
"""

import argparse
import os
import sys

BMP = 0x10000

# GlyphFlag bits, as engine/core/unicode_table.h declares them.
F_VALID = 1 << 0
F_ALPHABETIC = 1 << 1
F_LETTER = 1 << 2
F_NUMBER = 1 << 3
F_PUNCTUATION = 1 << 4
F_OPEN = 1 << 5
F_CLOSE = 1 << 6
F_SYMBOL = 1 << 7
F_SEPARATOR = 1 << 8
F_LOWERCASE = 1 << 9
F_UPPERCASE = 1 << 10
F_WHITE_SPACE = 1 << 11
F_TERMINAL = 1 << 12
F_SENTENCE_TERMINAL = 1 << 13
F_RIGHT_TO_LEFT = 1 << 14
F_ISOLATED = 1 << 16
F_INITIAL = 1 << 17
F_MEDIAL = 1 << 18
F_FINAL = 1 << 19
F_JOINS_NEXT = 1 << 20
F_JOINS_PREVIOUS = 1 << 21
F_TRANSPARENT = 1 << 22
F_JOIN_CAUSING = 1 << 23

FORM_FLAGS = {
    "<isolated>": F_ISOLATED,
    "<initial>": F_INITIAL,
    "<medial>": F_MEDIAL,
    "<final>": F_FINAL,
}
CATEGORY_FLAGS = {"L": F_LETTER, "N": F_NUMBER, "P": F_PUNCTUATION, "S": F_SYMBOL, "Z": F_SEPARATOR}
RTL_CLASSES = {"R", "AL", "RLE", "RLO", "RLI"}
JOINING_FLAGS = {
    "D": F_JOINS_NEXT | F_JOINS_PREVIOUS,
    "L": F_JOINS_NEXT,
    "R": F_JOINS_PREVIOUS,
    "T": F_TRANSPARENT,
    "C": F_JOIN_CAUSING,
}


def data_lines(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def code_range(text):
    if ".." in text:
        first, last = text.split("..")
        return range(int(first, 16), int(last, 16) + 1)
    return range(int(text, 16), int(text, 16) + 1)


def version_key(text):
    return tuple(int(part) for part in text.split("."))


def read_property_file(path, wanted):
    """Maps each wanted property name to the set of BMP code points having it."""
    found = {name: set() for name in wanted}
    for fields in data_lines(path):
        if fields[1] in found:
            found[fields[1]].update(cp for cp in code_range(fields[0]) if cp < BMP)
    return found


def build(ucd, version):
    limit = version_key(version)
    assigned_by_then = set()
    for fields in data_lines(os.path.join(ucd, "DerivedAge.txt")):
        if version_key(fields[1]) <= limit:
            assigned_by_then.update(cp for cp in code_range(fields[0]) if cp < BMP)

    records = [[0, cp, cp, cp, None] for cp in range(BMP)]  # flags, lower, upper, mirror, form
    range_start = None
    with open(os.path.join(ucd, "UnicodeData.txt"), encoding="utf-8") as f:
        rows = [line.rstrip("\n").split(";") for line in f if line.strip()]
    expanded = []
    for row in rows:
        cp = int(row[0], 16)
        if row[1].endswith(", First>"):
            range_start = cp
            continue
        if row[1].endswith(", Last>"):
            expanded.extend((c, row) for c in range(range_start, cp + 1))
            continue
        expanded.append((cp, row))

    for cp, row in expanded:
        if cp >= BMP or cp not in assigned_by_then:
            continue
        category, bidi, decomposition = row[2], row[4], row[5]
        record = records[cp]
        if category not in ("Cn", "Cs"):
            record[0] |= F_VALID
        record[0] |= CATEGORY_FLAGS.get(category[0], 0)
        if category == "Ps":
            record[0] |= F_OPEN
        if category == "Pe":
            record[0] |= F_CLOSE
        if bidi in RTL_CLASSES:
            record[0] |= F_RIGHT_TO_LEFT
        if row[12]:
            record[2] = int(row[12], 16)
        if row[13]:
            record[1] = int(row[13], 16)
        parts = decomposition.split()
        if parts and parts[0] in FORM_FLAGS:
            record[0] |= FORM_FLAGS[parts[0]]
            record[4] = [int(p, 16) for p in parts[1:]]

    def flag_set(cps, flag):
        for cp in cps:
            if cp in assigned_by_then:
                records[cp][0] |= flag

    core = read_property_file(os.path.join(ucd, "DerivedCoreProperties.txt"),
                              ["Alphabetic", "Lowercase", "Uppercase"])
    flag_set(core["Alphabetic"], F_ALPHABETIC)
    flag_set(core["Lowercase"], F_LOWERCASE)
    flag_set(core["Uppercase"], F_UPPERCASE)
    props = read_property_file(os.path.join(ucd, "PropList.txt"),
                               ["White_Space", "Terminal_Punctuation", "Sentence_Terminal"])
    flag_set(props["White_Space"], F_WHITE_SPACE)
    flag_set(props["Terminal_Punctuation"], F_TERMINAL)
    flag_set(props["Sentence_Terminal"], F_SENTENCE_TERMINAL)

    for fields in data_lines(os.path.join(ucd, "extracted", "DerivedJoiningType.txt")):
        flag = JOINING_FLAGS.get(fields[1], 0)
        flag_set((cp for cp in code_range(fields[0]) if cp < BMP), flag)

    for fields in data_lines(os.path.join(ucd, "BidiMirroring.txt")):
        cp, mirror = int(fields[0], 16), int(fields[1], 16)
        if cp < BMP and cp in assigned_by_then and mirror in assigned_by_then:
            records[cp][3] = mirror

    # Sequence table: every form's base sequence, then every candidate list.
    sequences = []
    form_of = {}
    for cp in range(BMP):
        base = records[cp][4]
        if base:
            form_of[cp] = (len(base), len(sequences))
            sequences.extend(base)
    starts = {}
    for cp in sorted(form_of):
        starts.setdefault(records[cp][4][0], []).append(cp)
    candidates_of = {}
    for first, forms in sorted(starts.items()):
        forms.sort(key=lambda form: -len(records[form][4]))  # stable: code point order within a length
        candidates_of[first] = (len(forms), len(sequences))
        sequences.extend(forms)
    if len(sequences) >= 0x10000 or max((n for n, _ in candidates_of.values()), default=0) > 0xFF:
        sys.exit("glyph table: sequence table does not fit its 16-bit indices")
    return records, form_of, candidates_of, sequences


def write(path, version, records, form_of, candidates_of, sequences):
    out = []
    out.append("// Generated by scripts/gen_glyph_table.py from the Unicode Character")
    out.append(f"// Database, characters assigned up to version {version}. Do not edit.")
    out.append('#include "engine/core/unicode_table.h"')
    out.append("")
    out.append("namespace Arvenne::Core::UnicodeTable {")
    out.append("")
    out.append(f"const uint32_t g_auiSequenceTable[{max(len(sequences), 1)}] = {{")
    for i in range(0, len(sequences), 12):
        out.append("  " + ", ".join(f"0x{cp:04X}" for cp in sequences[i:i + 12]) + ",")
    out.append("};")
    out.append(f"const uint32_t g_uiSequenceTableSize = {len(sequences)};")
    out.append("")
    out.append("const GlyphRecord g_axGlyphTable[c_uiGlyphCount] = {")
    for cp, (flags, lower, upper, mirror, _) in enumerate(records):
        form_len, form_index = form_of.get(cp, (0, 0))
        cand_count, cand_index = candidates_of.get(cp, (0, 0))
        out.append(f"  {{0x{flags:X},0x{lower:X},0x{upper:X},0x{mirror:X},"
                   f"{form_len},{form_index},{cand_count},{cand_index}}},")
    out.append("};")
    out.append("")
    out.append("}  // namespace Arvenne::Core::UnicodeTable")
    text = "\n".join(out) + "\n"
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--ucd", required=True, help="folder of the Unicode Character Database")
    parser.add_argument("--version", required=True, help="last Unicode version whose characters count")
    parser.add_argument("--out", required=True, help="C++ file to write")
    args = parser.parse_args()
    write(args.out, args.version, *build(args.ucd, args.version))


if __name__ == "__main__":
    main()
