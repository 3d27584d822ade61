#!/usr/bin/env python3
"""Mutation testing of VRQ's portable decision code.

Makes small edits (mutants) to the sources of src/base, src/app, src/monitor,
src/detect, src/notify and src/panel (never the *_win files), one at a time,
each in a scratch copy of the tree outside the repository; rebuilds the native
tests there without sanitizers and runs them, stopping at the first failure. A
mutant that every test survives is a rule no test holds, unless it changes
nothing observable: such equivalent mutants are listed, with their reason, in
equivalent.txt beside this script and are not run again.

    tools/mutants/mutants.py                       # everything, 4 workers
    tools/mutants/mutants.py --path src/monitor    # one folder (or one file)
    tools/mutants/mutants.py --sample 100 --seed 7 # a random hundred
    tools/mutants/mutants.py --list                # the mutants, not run

The report (default build/mutants/report.txt) gives the score per folder and
every survivor as a line that can be copied into equivalent.txt.
"""

import argparse
import concurrent.futures
import datetime
import hashlib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
DECISION_FOLDERS = ["src/base", "src/app", "src/monitor", "src/detect", "src/notify", "src/panel"]
EQUIVALENT_LIST = os.path.join(HERE, "equivalent.txt")

# ---------------------------------------------------------------------------
# Reading C++: which characters are code, comment, string, character literal
# or preprocessor line. Enough for the project's clang-formatted sources.

CODE, COMMENT, STRING, CHAR, PREPROC = range(5)
STRING_START = re.compile(r'(?:u8|u|U|L)?(R?)"')


def classify(text):
    """One kind per character of text."""
    kinds = [CODE] * len(text)
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            at_line_start = True
            i += 1
            continue
        if at_line_start and c in " \t":
            i += 1
            continue
        if at_line_start and c == "#":
            j = i
            while j < n and not (text[j] == "\n" and text[j - 1] != "\\"):
                j += 1
            kinds[i:j] = [PREPROC] * (j - i)
            i = j
            continue
        at_line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            kinds[i:j] = [COMMENT] * (j - i)
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            kinds[i:j] = [COMMENT] * (j - i)
            i = j
            continue
        prev = text[i - 1] if i > 0 else " "
        match = STRING_START.match(text, i)
        if match and not (prev.isalnum() or prev == "_"):
            j = match.end()
            if match.group(1):  # raw string R"delim( ... )delim"
                open_paren = text.index("(", j)
                closing = ")" + text[j:open_paren] + '"'
                j = text.index(closing, open_paren) + len(closing)
            else:
                while text[j] != '"':
                    j += 2 if text[j] == "\\" else 1
                j += 1
            kinds[i:j] = [STRING] * (j - i)
            i = j
            continue
        char_match = re.compile(r"(?:u8|u|U|L)?'").match(text, i)
        if char_match and not (prev.isalnum() or prev == "_"):
            j = char_match.end()
            while text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            j += 1
            kinds[i:j] = [CHAR] * (j - i)
            i = j
            continue
        i += 1
    return kinds


# ---------------------------------------------------------------------------
# Mutants.


@dataclass
class Mutant:
    path: str  # relative to the repository
    line: int  # first line touched, 1-based
    op: str
    edit: str  # what changes, stable while the line stays as it is
    source: str  # that line, stripped
    start: int  # the characters start:end of the file become replacement
    end: int
    replacement: str
    status: str = ""
    detail: str = ""
    seconds: float = 0.0

    def key(self):
        return (self.path, self.edit, self.source)

    def folder(self):
        return os.path.dirname(self.path)

    def ident(self):
        digest = hashlib.sha1("\t".join(self.key()).encode()).hexdigest()[:10]
        return digest


class Source:
    def __init__(self, path, text):
        self.path = path
        self.text = text
        self.kinds = classify(text)
        self.line_starts = [0] + [m.end() for m in re.finditer("\n", text)]

    def line_of(self, offset):
        lo, hi = 0, len(self.line_starts) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if self.line_starts[mid] <= offset:
                lo = mid
            else:
                hi = mid - 1
        return lo + 1

    def line_text(self, number):
        start = self.line_starts[number - 1]
        end = self.text.find("\n", start)
        return self.text[start : len(self.text) if end < 0 else end]

    def column(self, offset):
        """Column within the stripped line: survives re-indentation."""
        number = self.line_of(offset)
        raw = self.line_text(number)
        return offset - self.line_starts[number - 1] - (len(raw) - len(raw.lstrip()))

    def is_code(self, start, end):
        return all(k == CODE for k in self.kinds[start:end])

    def mutant(self, op, start, end, replacement, edit):
        number = self.line_of(start)
        return Mutant(self.path, number, op, edit, self.line_text(number).strip(), start, end, replacement)

    def matching_paren(self, open_index):
        depth = 0
        for i in range(open_index, len(self.text)):
            if self.kinds[i] != CODE:
                continue
            if self.text[i] == "(":
                depth += 1
            elif self.text[i] == ")":
                depth -= 1
                if depth == 0:
                    return i
        return -1


SWAPS = {
    "rel": {"<": "<=", "<=": "<", ">": ">=", ">=": ">"},
    "eq": {"==": "!=", "!=": "=="},
    "bool": {"&&": "||", "||": "&&"},
}
BINARY = re.compile(r" (<=|>=|==|!=|&&|\|\||<|>) ")
NUMBER = re.compile(r"(?<![\w.'])(0[xX][0-9a-fA-F]+|\d+)([uUlL]*)(?![\w.'])")
NEGATION = re.compile(r"!(?!=)")
CONDITION = re.compile(r"\bif \(")
JUMP_ONLY = re.compile(r"^(return|break|continue);$")
DECLARATION = re.compile(
    r"^(?:const|constexpr|static|auto|using|typedef|enum|struct|class|namespace|extern|inline|template|"
    r"unsigned|int|bool|char|wchar_t|double|float|std::)\b"
    r"|^[A-Za-z_]\w*(?:::\w+)*(?:<[^;]*>)?\s*[&*]?\s+[&*]?\w+\s*(?:=|;|\(|\{|\[)"
)


def moved_by_one(literal, delta):
    if literal.lower().startswith("0x"):
        value = int(literal, 16) + delta
        return None if value < 0 else ("0x%X" if literal[1] == "x" else "0X%X") % value
    value = int(literal) + delta
    return None if value < 0 else str(value)


def operator_mutants(src):
    for match in BINARY.finditer(src.text):
        op_text = match.group(1)
        start, end = match.start(1), match.end(1)
        if not src.is_code(start, end):
            continue
        family = next(name for name, table in SWAPS.items() if op_text in table)
        replacement = SWAPS[family][op_text]
        yield src.mutant(family, start, end, replacement, f"@{src.column(start)} '{op_text}' -> '{replacement}'")
    for match in NEGATION.finditer(src.text):
        start = match.start()
        if src.is_code(start, start + 1) and src.text[start + 1 : start + 2] not in ("", " "):
            yield src.mutant("bool", start, start + 1, "", f"@{src.column(start)} '!' removed")


def constant_mutants(src):
    for match in NUMBER.finditer(src.text):
        start, end = match.span(1)
        if not src.is_code(start, end) or ".reserve(" in src.line_text(src.line_of(start)):
            continue
        for delta in (1, -1):
            moved = moved_by_one(match.group(1), delta)
            if moved is not None:
                yield src.mutant("const", start, end, moved, f"@{src.column(start)} '{match.group(1)}' -> '{moved}'")


def condition_mutants(src):
    for match in CONDITION.finditer(src.text):
        open_paren = match.end() - 1
        if not src.is_code(match.start(), match.end()):
            continue
        close = src.matching_paren(open_paren)
        if close < 0:
            continue
        inner = src.text[open_paren + 1 : close]
        if ";" in inner or re.match(r"\s*(const |auto |std::)", inner):
            continue  # an if with a declaration: forcing it would not compile
        column = src.column(match.start())
        rest = src.text[close + 1 : src.text.find("\n", close)].strip()
        jump = re.match(r"(return|continue|break)\b", rest)
        for forced in ("true", "false"):
            if forced == "false" and jump:
                yield src.mutant("return", open_paren + 1, close, forced, f"@{column} early {jump.group(1)} removed")
            else:
                yield src.mutant("cond", open_paren + 1, close, forced, f"@{column} condition -> {forced}")


def statement_mutants(src):
    """Whole statements on lines of their own: calls, assignments, jumps."""
    lines = src.text.split("\n")

    def code_of(number):
        begin = src.line_starts[number]
        raw = lines[number]
        return "".join(ch for ch, kind in zip(raw, src.kinds[begin : begin + len(raw)]) if kind == CODE).strip()

    previous_end = "{"
    for number in range(len(lines)):
        code = code_of(number)
        if not code:
            continue
        begins = previous_end in (";", "{", "}") and not re.match(r"(case |default:|public:|private:|}|{)", code)
        previous_end = code[-1]
        if not begins:
            continue
        # The statement's last line: where its parentheses close on a ';', within a few lines.
        depth, last = 0, None
        for j in range(number, min(number + 6, len(lines))):
            part = code_of(j)
            depth += part.count("(") - part.count(")")
            if "{" in part or "}" in part or depth < 0:
                break
            if depth == 0 and part.endswith(";"):
                last = j
                break
        if last is None:
            continue
        first = src.line_starts[number] + len(lines[number]) - len(lines[number].lstrip())
        end = src.line_starts[last] + len(lines[last])
        if JUMP_ONLY.match(code):
            yield src.mutant("return", first, end, "", f"'{code}' removed")
            continue
        # Reserving capacity changes no result, and a static_assert none at run
        # time: neither is worth a build.
        if DECLARATION.match(code) or re.match(r"(return|if|for|while|static_assert)\b", code) or ".reserve(" in code:
            continue
        yield src.mutant("stmt", first, end, "", f"statement removed ({last - number + 1} lines)")


ESCAPE = re.compile(r"\\(?:x[0-9a-fA-F]+|u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|[0-7]{1,3}|.)|.", re.S)


def string_mutants(src):
    """Each string literal (the first piece of a concatenation) gains a '~' in
    its middle: a phrase then never matches, a message no longer reads as itself."""
    i, n = 0, len(src.text)
    last_code = ""
    while i < n:
        kind = src.kinds[i]
        if kind == STRING:
            j = i
            while j < n and src.kinds[j] == STRING:
                j += 1
            literal = src.text[i:j]
            quote = literal.index('"')
            raw = literal[quote - 1 : quote] == "R"
            continuation = last_code == '"'
            context = src.text[src.line_starts[src.line_of(i) - 1] : i]
            if not raw and not continuation and "static_assert" not in context and 'extern "' not in context:
                units = [m.end() for m in ESCAPE.finditer(literal, quote + 1, len(literal) - 1)]
                at = i + (units[(len(units) - 1) // 2] if units else quote + 1)
                shown = literal if len(literal) <= 40 else literal[:37] + '..."'
                yield src.mutant("string", at, at, "~", f"@{src.column(i)} {shown} gains '~' at {at - i}")
            last_code = '"'
            i = j
            continue
        if kind == CODE and not src.text[i].isspace():
            last_code = src.text[i]
        i += 1


OPENERS, CLOSERS = "([{", ")]}"
# Where an expression of && and || ends on either side at its own depth: a
# statement's or a list's punctuation, a conditional operator, an assignment.
EXPRESSION_END = re.compile(r"[;,?:{}]|(?<![=!<>])=(?!=)")


def code_at(src, i):
    return src.kinds[i] == CODE


def ends_expression(src, i):
    """An EXPRESSION_END at i, not a colon of "::"."""
    if not EXPRESSION_END.match(src.text, i):
        return False
    return not (src.text[i] == ":" and ":" in (src.text[i - 1 : i], src.text[i + 1 : i + 2]))


def expression_edge(src, at, step):
    """Where the expression around `at` ends in the direction step (-1 or 1):
    at the first unmatched bracket or the first end (EXPRESSION_END) at its depth."""
    deeper, shallower = (CLOSERS, OPENERS) if step < 0 else (OPENERS, CLOSERS)
    depth, edge = 0, at
    while edge > 0 if step < 0 else edge < len(src.text):
        i = edge - 1 if step < 0 else edge
        c = src.text[i]
        if code_at(src, i):
            if c in deeper:
                depth += 1
            elif c in shallower:
                if depth == 0:
                    break
                depth -= 1
            elif depth == 0 and ends_expression(src, i):
                break
        edge += step
    return edge


def expression_bounds(src, at):
    """The span of the expression around the operator at `at`."""
    start, end = expression_edge(src, at, -1), expression_edge(src, at, 1)
    # Not the keyword that leads the expression, nor the white space around it.
    lead = re.match(r"\s*(?:return\b\s*)?", src.text[start:end])
    start += lead.end()
    while end > start and src.text[end - 1].isspace():
        end -= 1
    return start, end


def split_at(src, start, end, operator):
    """The operands of `operator` at the expression's own depth, as spans."""
    depth, pieces, piece_start, i = 0, [], start, start
    while i < end:
        c = src.text[i]
        if code_at(src, i):
            if c in OPENERS:
                depth += 1
            elif c in CLOSERS:
                depth -= 1
            elif depth == 0 and src.text.startswith(f" {operator} ", i):
                pieces.append((piece_start, i))
                piece_start = i + len(operator) + 2
                i = piece_start
                continue
        i += 1
    pieces.append((piece_start, end))
    return pieces


def operand_mutants(src):
    """One operand of a chain of && or || dropped: a guard that loses one of
    its conditions. || binds looser than &&: the operands of each || are
    dropped whole, and each && chain inside one of them loses its operands."""
    seen = set()
    for match in BINARY.finditer(src.text):
        if match.group(1) not in ("&&", "||") or not src.is_code(match.start(1), match.end(1)):
            continue
        if "static_assert" in src.line_text(src.line_of(match.start())):
            continue
        bounds = expression_bounds(src, match.start(1))
        if bounds in seen:
            continue
        seen.add(bounds)
        chains = [("||", [bounds])]
        chains += [("&&", [piece]) for piece in split_at(src, *bounds, "||")]
        for operator, (span,) in chains:
            operands = split_at(src, *span, operator)
            if len(operands) < 2:
                continue
            for k, (a, b) in enumerate(operands):
                # The first operand goes with the operator after it, any other with the one before.
                cut = (a, operands[1][0]) if k == 0 else (operands[k - 1][1], b)
                shown = " ".join(src.text[a:b].split())
                shown = shown if len(shown) <= 40 else shown[:37] + "..."
                yield src.mutant("operand", cut[0], cut[1], "",
                                 f"@{src.column(span[0])} '{operator}' operand {k + 1} '{shown}' dropped")


# A brace that opens a list rather than a block follows one of these.
LIST_OPENS_AFTER = re.compile(r"(?:[=(,{:]|\breturn|[\w>])\s*$")
BLOCK_WORDS = {"else", "do", "try", "const", "override", "noexcept", "mutable", "final", "namespace"}
BLOCK_HEADS = re.compile(r"^\s*(?:template\s*<.*>\s*)?(?:struct|class|enum|union|namespace)\b")


def list_entries(src, open_brace, close_brace):
    """The spans of the entries of a braced list, at its own depth."""
    depth, entries, entry_start = 0, [], open_brace + 1
    for i in range(open_brace + 1, close_brace):
        if not code_at(src, i):
            continue
        c = src.text[i]
        if c in OPENERS:
            depth += 1
        elif c in CLOSERS:
            depth -= 1
        elif c == "," and depth == 0:
            entries.append((entry_start, i))
            entry_start = i + 1
    entries.append((entry_start, close_brace))
    spans = []
    for a, b in entries:
        text = src.text[a:b]
        if not text.strip():
            continue  # the empty tail after a last comma
        spans.append((a + len(text) - len(text.lstrip()), b - (len(text) - len(text.rstrip()))))
    return spans


def matching(src, open_index):
    depth = 0
    for i in range(open_index, len(src.text)):
        if not code_at(src, i):
            continue
        if src.text[i] in OPENERS:
            depth += 1
        elif src.text[i] in CLOSERS:
            depth -= 1
            if depth == 0:
                return i
    return -1


def entry_kind(text):
    """What an entry of a list is, so that only entries of one kind trade
    places: the others would not build."""
    if re.match(r'(?:u8|u|U|L)?R?"', text):
        return "string"
    if re.match(r"(?:u8|u|U|L)?'", text):
        return "char"
    if re.match(r"[-+]?(?:0[xX])?[0-9]", text):
        return "number"
    if text.startswith("{"):
        return "list"
    return "name"


def braced_lists(src):
    """(open, close) of every brace that opens a list rather than a block."""
    lists = []
    for brace in (i for i, c in enumerate(src.text) if c == "{" and code_at(src, i)):
        before = src.text[src.line_starts[src.line_of(brace) - 1] : brace]
        word = re.search(r"(\w+)\s*$", before)
        if not LIST_OPENS_AFTER.search(before) or (word and word.group(1) in BLOCK_WORDS):
            continue
        if BLOCK_HEADS.match(before) or re.search(r"\)\s*$", before) or "static_assert" in before:
            continue
        close = matching(src, brace)
        if close > 0:
            lists.append((brace, close))
    return lists


LONG_LIST = 12


def swap_mutants(src):
    """Two neighbouring entries of a braced list swapped, when they are of one
    kind: an order the rule depends on (a table read by position, a list tried
    first to last). A list of up to 12 entries is tried pair by pair; a longer
    one (a table of phrases or letters, mostly read as a set) at its first and
    last pair only, and of the lists inside it only those of those entries."""
    lists = braced_lists(src)
    entries_of = {span: list_entries(src, *span) for span in lists}
    for span in lists:
        parents = [p for p in lists if p[0] < span[0] and span[1] < p[1]]
        if parents:
            parent = max(parents)  # the innermost
            siblings = entries_of[parent]
            if len(siblings) > LONG_LIST:
                edges = siblings[:2] + siblings[-2:]
                if not any(a <= span[0] and span[1] < b for a, b in edges):
                    continue
        entries = entries_of[span]
        pairs = list(range(len(entries) - 1))
        if len(entries) > LONG_LIST:
            pairs = [0, len(entries) - 2]
        for k in pairs:
            (a, b), (c, d) = entries[k], entries[k + 1]
            first, second = src.text[a:b], src.text[c:d]
            if first == second or ";" in first + second or entry_kind(first) != entry_kind(second):
                continue
            shown = [" ".join(t.split()) for t in (first, second)]
            shown = [t if len(t) <= 24 else t[:21] + "..." for t in shown]
            yield src.mutant("swap", a, d, second + src.text[b:c] + first,
                             f"@{src.column(a)} '{shown[0]}' and '{shown[1]}' swapped")


CASE_LABEL = re.compile(r"\bcase\b(?:::|[^:;])+:(?!:)")


def case_mutants(src):
    """A case label moved to the neighbouring arm (the next one; the last
    arm's labels to the one before): a value handled by the wrong rule."""
    for match in re.finditer(r"\bswitch \(", src.text):
        if not src.is_code(match.start(), match.end()):
            continue
        close_paren = src.matching_paren(match.end() - 1)
        body = src.text.find("{", close_paren)
        end = matching(src, body)
        if body < 0 or end < 0:
            continue
        # The labels at the switch's own depth, grouped in arms.
        arms, depth, i, last_label_end = [], 0, body + 1, None
        while i < end:
            if not code_at(src, i):
                i += 1
                continue
            c = src.text[i]
            if c in OPENERS:
                depth += 1
            elif c in CLOSERS:
                depth -= 1
            elif depth == 0 and src.text.startswith("default:", i):
                # Its label stays, but another may join it.
                if last_label_end is None or src.text[last_label_end:i].strip():
                    arms.append((i, []))
                last_label_end = i + len("default:")
                i = last_label_end
                continue
            elif depth == 0 and (label := CASE_LABEL.match(src.text, i)) and (i == 0 or not src.text[i - 1].isalnum()):
                if last_label_end is None or src.text[last_label_end:i].strip():
                    arms.append((i, []))
                arms[-1][1].append((label.start(), label.end()))
                last_label_end = label.end()
                i = label.end()
                continue
            elif not c.isspace():
                last_label_end = None
            i += 1
        for n, (_, labels) in enumerate(arms):
            target = n + 1 if n + 1 < len(arms) else n - 1
            if target < 0:
                continue
            for a, b in labels:
                label = src.text[a:b]
                line_start = src.line_starts[src.line_of(a) - 1]
                line_end = src.text.find("\n", b)
                alone = not src.text[line_start:a].strip() and not src.text[b:line_end].strip()
                # What goes: the whole line of a label alone on it, else the label and the space after it.
                cut_a, cut_b = (line_start, line_end + 1) if alone else (a, b + len(src.text[b:]) - len(src.text[b:].lstrip(" ")))
                where = arms[target][0]
                if where > a:
                    replacement = src.text[cut_b:where] + label + " "
                    start, stop = cut_a, where
                else:
                    replacement = label + " " + src.text[where:cut_a]
                    start, stop = where, cut_b
                toward = "next" if target > n else "previous"
                yield src.mutant("case", start, stop, replacement, f"'{label}' moved to the {toward} arm")


# Functions that give a text of the same kind as the one they take: wrapped
# around another call's text, each changes what the rule reads.
WIDE_WRAPPERS = ["TrimText", "LowerCaseText"]
NARROW_WRAPPERS = ["FoldAsciiLower"]
TEXT_HEADER = '#include "base/text.h"'
TEXT_RETURNING = re.compile(r"^(?:inline\s+)?std::(w?string)\s+(\w+)\(", re.M)


def text_functions():
    """{function name: 'wstring' or 'string'} from the decision code's headers."""
    found = {}
    for folder in DECISION_FOLDERS:
        for root, _, names in os.walk(os.path.join(REPO, folder)):
            for name in names:
                if name.endswith(".h") and not name.endswith("_win.h"):
                    with open(os.path.join(root, name), encoding="utf-8") as f:
                        for match in TEXT_RETURNING.finditer(f.read()):
                            found[match.group(2)] = match.group(1)
    for name in ("ReadControlText",):  # os/controls.h: the boxes' texts
        found[name] = "wstring"
    return found


def wrap_mutants(src, functions=None):
    """A sibling text function wrapped around the text a call gives, for
    example trimming or lowering a text the rule keeps as read."""
    if TEXT_HEADER not in src.text and not src.path.endswith("base/text.cpp"):
        return
    functions = text_functions() if functions is None else functions
    call = re.compile(r"(?<![\w:.>])((?:os::)?(" + "|".join(map(re.escape, sorted(functions))) + r"))\(")
    for match in call.finditer(src.text):
        start = match.start(1)
        if not src.is_code(start, match.end()):
            continue
        before = src.text[src.line_starts[src.line_of(start) - 1] : start]
        if re.search(r"(?:\w|[&*>])\s+$", before) and not re.search(r"\breturn\s+$", before):
            continue  # a declaration or definition of the function, not a call
        close = src.matching_paren(match.end() - 1)
        if close < 0:
            continue
        wrappers = WIDE_WRAPPERS if functions[match.group(2)] == "wstring" else NARROW_WRAPPERS
        for wrapper in wrappers:
            if wrapper == match.group(2) or re.search(re.escape(wrapper) + r"\(\s*$", before):
                continue  # wrapped twice the same way changes nothing
            yield src.mutant("wrap", start, close + 1, f"{wrapper}({src.text[start:close + 1]})",
                             f"@{src.column(start)} {match.group(1)}(...) wrapped in {wrapper}")


CALL_STATEMENT = re.compile(r"^(?:[A-Za-z_][\w:]*(?:\.|->))*[A-Za-z_][\w:]*\(.*\);$")


def effect_mutants(src):
    """A call with side effects that follows a rule, made before it too: the
    rule's check then no longer guards what the call does."""
    lines = src.text.split("\n")

    def code_of(number):
        begin = src.line_starts[number]
        raw = lines[number]
        return "".join(ch for ch, kind in zip(raw, src.kinds[begin : begin + len(raw)]) if kind == CODE).strip()

    def indent(number):
        return len(lines[number]) - len(lines[number].lstrip())

    for number, raw in enumerate(lines):
        code = code_of(number)
        if not code.startswith("if (") or code_of(number - 1).endswith(("else", ")")) if number else False:
            continue
        level = indent(number)
        for later in range(number + 1, min(number + 40, len(lines))):
            text = code_of(later)
            if not text:
                continue
            if indent(later) < level:
                break
            if indent(later) > level or text.startswith(("}", "else", "if (")) or re.match(r"(case |default:)", text):
                continue
            if DECLARATION.match(text) or text.startswith(("return", "for", "while", "switch")):
                break  # what follows may use a name declared here: copying it up would not build
            if CALL_STATEMENT.match(text) and text.count("(") == text.count(")") and ".reserve(" not in text:
                at = src.line_starts[number] + level
                statement = lines[later].strip()
                shown = statement if len(statement) <= 40 else statement[:37] + "..."
                yield src.mutant("effect", at, at, statement + "\n" + " " * level,
                                 f"'{shown}' made before the rule")
            break


GENERATORS = [operator_mutants, constant_mutants, condition_mutants, statement_mutants, string_mutants,
              operand_mutants, swap_mutants, case_mutants, wrap_mutants, effect_mutants]
OPERATORS = ["rel", "eq", "bool", "const", "cond", "return", "stmt", "string", "operand", "swap", "case", "wrap",
             "effect"]


def mutants_of(path, text=None):
    if text is None:
        with open(os.path.join(REPO, path), encoding="utf-8") as f:
            text = f.read()
    src = Source(path, text)
    found = []
    for generator in GENERATORS:
        found.extend(generator(src))
    found.sort(key=lambda m: (m.start, m.op, m.edit))
    # Identical lines (two "return;") are told apart by their order in the file.
    seen = {}
    for m in found:
        seen[m.key()] = seen.get(m.key(), 0) + 1
        if seen[m.key()] > 1:
            m.edit += f" #{seen[m.key()]}"
    return found


def keys_at(commit, path):
    """The keys of the edits of path as it was at commit (none if it was not there)."""
    shown = subprocess.run(["git", "-C", REPO, "show", f"{commit}:{path}"], capture_output=True)
    if shown.returncode != 0:
        return set()
    return {m.key() for m in mutants_of(path, shown.stdout.decode("utf-8"))}


def decision_files(paths):
    files = []
    for path in paths:
        full = os.path.join(REPO, path)
        candidates = [path] if os.path.isfile(full) else [
            os.path.relpath(os.path.join(root, name), REPO)
            for root, _, names in os.walk(full)
            for name in names
        ]
        for candidate in sorted(candidates):
            name = os.path.basename(candidate)
            if not name.endswith((".cpp", ".h")) or re.search(r"_win\.(cpp|h)$", name):
                continue
            if not any(candidate.startswith(folder + "/") for folder in DECISION_FOLDERS):
                sys.exit(f"{candidate}: not in the decision code ({', '.join(DECISION_FOLDERS)})")
            files.append(candidate)
    return sorted(set(files))


def read_equivalents():
    """(path, edit, source) -> reason; a '*' edit covers every edit of that
    source line, and a '*' edit and source the whole file."""
    listed = {}
    if not os.path.exists(EQUIVALENT_LIST):
        return listed
    with open(EQUIVALENT_LIST, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 4 or not fields[3].strip():
                sys.exit(f"{EQUIVALENT_LIST}:{number}: want path, edit, source line and reason, tab-separated")
            listed[tuple(fields[:3])] = fields[3]
    return listed


def equivalent_reason(mutant, listed):
    return (listed.get(mutant.key()) or listed.get((mutant.path, "*", mutant.source))
            or listed.get((mutant.path, "*", "*")))


# ---------------------------------------------------------------------------
# Scratch trees: a copy of the repository's files and a native build without
# sanitizers, one per worker.


def repo_files():
    out = subprocess.run(
        ["git", "-C", REPO, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        check=True, capture_output=True,
    ).stdout
    return [p for p in out.decode().split("\0") if p and os.path.isfile(os.path.join(REPO, p))]


def sync_copy(files, destination):
    """Copies only what differs, so that the build there stays current."""
    for path in files:
        source = os.path.join(REPO, path)
        target = os.path.join(destination, path)
        with open(source, "rb") as f:
            data = f.read()
        if os.path.exists(target):
            with open(target, "rb") as f:
                if f.read() == data:
                    continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
        shutil.copymode(source, target)


def run(command, cwd=None, timeout=None, env=None):
    """(exit code or None on time-out, output)."""
    process = subprocess.Popen(
        command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True
    )
    try:
        output, _ = process.communicate(timeout=timeout)
        return process.returncode, output.decode(errors="replace")
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        return None, output.decode(errors="replace")


class Worker:
    TARGETS = ["vrq_unit_tests", "vrq_scan", "vrq_panel_tests"]

    def __init__(self, root, jobs):
        self.tree = os.path.join(root, "tree")
        self.build = os.path.join(root, "build")
        # The tests' temporary folders, emptied after every run: a test killed
        # on its time-out leaves its folder behind.
        self.temp = os.path.join(root, "tmp")
        self.env = dict(os.environ, TMPDIR=self.temp)
        self.jobs = jobs
        self.current = None  # the file holding a mutant now, and its original bytes
        self.slow_tests = []
        self.timeout = 300

    def prepare(self, files):
        sync_copy(files, self.tree)
        httplib = os.path.join(REPO, "build/native/_deps/cpp-httplib")
        if os.path.isdir(httplib) and not os.path.isdir(os.path.join(self.build, "_deps/cpp-httplib")):
            shutil.copytree(httplib, os.path.join(self.build, "_deps/cpp-httplib"), symlinks=True)
        # Configured every time, so that a changed setting takes effect. The
        # library's own checks stand in for the sanitizers: an index out of
        # range or a read of an empty optional stops the test.
        code, output = run(
            ["cmake", "-S", self.tree, "-B", self.build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug",
             "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -D_GLIBCXX_ASSERTIONS", "-DVRQ_SANITIZE=OFF"]
        )
        if code != 0:
            sys.exit(f"configure failed in {self.build}:\n{output}")
        code, output = run(["ninja", "-C", self.build, "-t", "targets", "all"])
        self.targets = [t for t in self.TARGETS if re.search(rf"^{t}:", output, re.M)]
        code, output = self.compile()
        if code != 0:
            sys.exit(f"the unmutated tree does not build in {self.build}:\n{output[-4000:]}")

    def run_tests(self, command, timeout):
        shutil.rmtree(self.temp, ignore_errors=True)
        os.makedirs(self.temp)
        try:
            return run(command, timeout=timeout, env=self.env)
        finally:
            shutil.rmtree(self.temp, ignore_errors=True)

    def compile(self):
        return run(["ninja", "-C", self.build, f"-j{self.jobs}", *self.targets], timeout=900)

    def binary(self, name):
        for root, _, names in os.walk(self.build):
            if name in names and os.access(os.path.join(root, name), os.X_OK):
                return os.path.join(root, name)
        return None

    def test_commands(self):
        unit = self.binary("vrq_unit_tests")
        commands = []
        slow = ":".join(self.slow_tests)
        commands.append([unit, "--gtest_fail_fast"] + ([f"--gtest_filter=-{slow}"] if slow else []))
        if slow:
            commands.append([unit, "--gtest_fail_fast", f"--gtest_filter={slow}"])
        panel = self.binary("vrq_panel_tests")
        if panel:
            commands.append([panel, "--gtest_fail_fast"])
        scan = self.binary("vrq-scan")
        if scan:
            commands.append([os.path.join(self.tree, "tests/scan/scan_test.sh"), scan])
        return commands

    def measure(self):
        """Runs the unmutated tests once: they must pass; the slowest go last."""
        unit = self.binary("vrq_unit_tests")
        report = os.path.join(self.build, "baseline.json")
        began = time.time()
        code, output = self.run_tests([unit, f"--gtest_output=json:{report}"], timeout=900)
        if code != 0:
            sys.exit(f"the unmutated tests fail in one process:\n{output[-4000:]}")
        with open(report) as f:
            results = json.load(f)
        timed = [
            (float(t["time"].rstrip("s")), f'{suite["name"]}.{t["name"]}')
            for suite in results["testsuites"]
            for t in suite["testsuite"]
        ]
        self.slow_tests = [name for seconds, name in timed if seconds >= 1.0]
        elapsed = time.time() - began
        for command in self.test_commands():
            if command[0] == unit:
                continue
            code, output = self.run_tests(command, timeout=600)
            if code != 0:
                sys.exit(f"the unmutated tests fail: {' '.join(command)}\n{output[-4000:]}")
        self.timeout = max(30.0, 4 * elapsed)
        return elapsed

    def restore(self):
        if self.current:
            path, original = self.current
            with open(path, "wb") as f:
                f.write(original)
            self.current = None

    def try_mutant(self, mutant):
        began = time.time()
        path = os.path.join(self.tree, mutant.path)
        if self.current and self.current[0] != path:
            self.restore()
        if not self.current:
            with open(path, "rb") as f:
                self.current = (path, f.read())
        text = self.current[1].decode("utf-8")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text[: mutant.start] + mutant.replacement + text[mutant.end :])
        code, output = self.compile()
        if code != 0:
            mutant.status, mutant.detail = "stillborn", "does not compile"
        else:
            mutant.status = "survived"
            for command in self.test_commands():
                code, output = self.run_tests(command, timeout=self.timeout)
                if code is None or code != 0:
                    # The first failure, or the case that was running when the test crashed or hung.
                    failed = re.search(r"^\[  FAILED  \] (\S+)", output, re.M)
                    running = re.findall(r"^\[ RUN      \] (\S+)", output, re.M)
                    case = failed.group(1) if failed else (running[-1] if running else os.path.basename(command[0]))
                    how = "time-out in " if code is None else "" if failed else f"exit {code} in "
                    mutant.status, mutant.detail = "killed", how + case
                    break
        mutant.seconds = time.time() - began
        return mutant


# ---------------------------------------------------------------------------
# The report.


def score_lines(mutants):
    folders = sorted({m.folder() for m in mutants})
    rows = [("folder", "mutants", "equivalent", "stillborn", "killed", "survived", "score")]
    totals = {}
    for folder in folders + ["total"]:
        group = [m for m in mutants if folder == "total" or m.folder() == folder]
        count = {s: sum(1 for m in group if m.status == s) for s in ("equivalent", "stillborn", "killed", "survived")}
        judged = count["killed"] + count["survived"]
        score = f"{100.0 * count['killed'] / judged:.1f}%" if judged else "-"
        rows.append((folder, str(len(group)), str(count["equivalent"]), str(count["stillborn"]),
                     str(count["killed"]), str(count["survived"]), score))
        totals[folder] = count
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    return ["  ".join(cell.ljust(w) if i == 0 else cell.rjust(w) for i, (cell, w) in enumerate(zip(row, widths)))
            for row in rows]


def write_report(path, mutants, options, elapsed):
    head = subprocess.run(["git", "-C", REPO, "rev-parse", "--short", "HEAD"], capture_output=True, text=True)
    dirty = subprocess.run(["git", "-C", REPO, "status", "--porcelain", "--untracked-files=no"],
                           capture_output=True, text=True).stdout.strip()
    lines = [
        "VRQ mutation report",
        f"tree: {head.stdout.strip()}{' with uncommitted changes' if dirty else ''}",
        f"scope: {' '.join(options.path)}"
        f"{f' (edits new since {options.changed_since})' if options.changed_since else ''}; "
        f"sample: {options.sample or 'all'}; seed: {options.seed}; "
        f"operators: {','.join(options.op) if options.op else 'all'}",
        f"run: {len([m for m in mutants if m.status != 'equivalent'])} mutants in {elapsed / 60:.1f} min",
        "score = killed / (killed + survived); equivalent mutants are listed in tools/mutants/equivalent.txt",
        "and are not run; stillborn ones do not compile.",
        "",
        *score_lines(mutants),
        "",
        "operators: rel (< <= > >= turned), eq (== != turned), bool (&& || swapped, ! dropped), const (a number",
        "moved by one), cond (an if forced true or false), return (an early return, break or continue removed),",
        "stmt (a statement removed), string (a string literal changed), operand (one operand of && or ||",
        "dropped), swap (two neighbouring entries of a braced list swapped), case (a case label moved to the",
        "neighbouring arm), wrap (TrimText, LowerCaseText or FoldAsciiLower wrapped around a call's text),",
        "effect (a call statement after an if made before it too).",
        "",
    ]
    survivors = [m for m in mutants if m.status == "survived"]
    lines.append(f"survivors ({len(survivors)}): path:line, operator, then path, edit and source line as")
    lines.append("equivalent.txt takes them (add a tab and the reason).")
    for m in sorted(survivors, key=lambda m: (m.path, m.line, m.start)):
        lines.append(f"{m.path}:{m.line}: {m.op}")
        lines.append(f"{m.path}\t{m.edit}\t{m.source}")
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--path", action="append", help="a file or folder of the decision code (repeatable)")
    parser.add_argument("--op", action="append", choices=OPERATORS, help="only these operators (repeatable)")
    parser.add_argument("--sample", type=int, help="run only this many mutants, drawn at random")
    parser.add_argument("--seed", type=int, default=1, help="seed of the draw (default 1)")
    parser.add_argument("--workers", type=int, default=4, help="mutants built at once (default 4)")
    parser.add_argument("--jobs", type=int, default=2, help="compile jobs of each worker (default 2)")
    parser.add_argument("--scratch", default=os.environ.get("VRQ_MUTANTS_SCRATCH") or os.path.join(
        tempfile.gettempdir(), "vrq-mutants"), help="where the copies and builds go (outside the repository)")
    parser.add_argument("--report", default=os.path.join(REPO, "build/mutants/report.txt"), help="report file")
    parser.add_argument("--list", action="store_true", help="print the mutants and stop")
    parser.add_argument("--all", action="store_true", help="run the listed equivalent mutants too")
    parser.add_argument("--changed-since", metavar="COMMIT",
                        help="only the edits that the sources at COMMIT did not have (a full run there judged the rest)")
    options = parser.parse_args()
    options.path = options.path or DECISION_FOLDERS

    scratch = os.path.abspath(options.scratch)
    if os.path.commonpath([scratch, REPO]) == REPO:
        sys.exit("--scratch must be outside the repository")

    listed = read_equivalents()
    mutants = [m for path in decision_files(options.path) for m in mutants_of(path)]
    if options.op:
        mutants = [m for m in mutants if m.op in options.op]
    if options.changed_since:
        judged = set()
        for path in sorted({m.path for m in mutants}):
            judged |= keys_at(options.changed_since, path)
        mutants = [m for m in mutants if m.key() not in judged]
    keys = {}
    for m in mutants:
        keys.setdefault(m.key(), []).append(m)
    duplicates = [k for k, group in keys.items() if len(group) > 1]
    if duplicates:
        sys.exit(f"two mutants share one key: {duplicates[0]}")
    for m in mutants:
        reason = None if options.all else equivalent_reason(m, listed)
        if reason:
            m.status, m.detail = "equivalent", reason
    runnable = [m for m in mutants if not m.status]
    if options.sample and options.sample < len(runnable):
        chosen = set(id(m) for m in random.Random(options.seed).sample(runnable, options.sample))
        mutants = [m for m in mutants if m.status or id(m) in chosen]
        runnable = [m for m in runnable if id(m) in chosen]
    if options.list:
        for m in mutants:
            mark = " (equivalent)" if m.status else ""
            print(f"{m.path}:{m.line}: {m.op}: {m.edit}{mark}\n    {m.source}")
        print(f"{len(runnable)} to run, {len(mutants) - len(runnable)} listed as equivalent")
        return
    stale = {k for k in listed if not any(equivalent_reason(m, {k: "-"}) for m in mutants)}
    if stale and options.path == DECISION_FOLDERS and not options.op:
        for key in sorted(stale):
            print(f"equivalent.txt: no such mutant any more: {key[0]} {key[1]}: {key[2]}", file=sys.stderr)

    workers = max(1, min(options.workers, len(runnable)))
    files = repo_files()
    pool = []
    print(f"{len(runnable)} mutants, {workers} workers; preparing {scratch}", file=sys.stderr)
    with concurrent.futures.ThreadPoolExecutor(workers) as executor:
        pool = [Worker(os.path.join(scratch, f"w{i}"), options.jobs) for i in range(workers)]
        list(executor.map(lambda w: w.prepare(files), pool))
    baseline = pool[0].measure()
    for w in pool[1:]:
        w.slow_tests, w.timeout = pool[0].slow_tests, pool[0].timeout
    print(f"unmutated tests pass in {baseline:.1f} s; slow ones last: {pool[0].slow_tests}", file=sys.stderr)

    # Mutants of one file stay together, so that a worker rebuilds one object per mutant.
    queue = sorted(runnable, key=lambda m: (m.path, m.start))
    chunks = [queue[i : i + 15] for i in range(0, len(queue), 15)]
    lock = threading.Lock()
    done = [0]
    began = time.time()

    def work(worker):
        while True:
            with lock:
                if not chunks:
                    break
                chunk = chunks.pop(0)
            for m in chunk:
                worker.try_mutant(m)
                with lock:
                    done[0] += 1
                    print(f"[{done[0]}/{len(queue)}] {m.status:9} {m.path}:{m.line} {m.op} {m.edit}"
                          f" ({m.seconds:.0f} s){' ' + m.detail if m.status == 'killed' else ''}", file=sys.stderr)
        worker.restore()

    with concurrent.futures.ThreadPoolExecutor(workers) as executor:
        list(executor.map(work, pool))
    elapsed = time.time() - began
    write_report(options.report, mutants, options, elapsed)
    print("\n".join(score_lines(mutants)))
    print(f"report: {options.report}")


if __name__ == "__main__":
    main()
