#!/usr/bin/env python3
"""Writes folding.tsv: what every character of the blocks that text folding
handles folds to, worked out from Unicode's own data rather than from VRQ's
tables. Regenerate with: python3 tests/unit/data/make_folding.py > tests/unit/data/folding.tsv

A line is the code point, a tab, then the code points of its folded form (none
when it folds to nothing), all in hex. Beside the blocks: the character on
either side of each, and those where UTF-8 takes one byte more. Characters not
yet assigned are left out (outside the blocks of marks), so a Python with a
newer Unicode than 14.0 (Python 3.11) may add lines.
"""
import unicodedata as ud

BLOCKS = [(0x0000, 0x024F), (0x0300, 0x036F), (0x0370, 0x03FF), (0x0400, 0x052F), (0x0640, 0x0670),
          (0x1680, 0x1680), (0x1AB0, 0x1AFF), (0x1DC0, 0x1DFF), (0x1E00, 0x1EFF), (0x2000, 0x206F),
          (0x20D0, 0x20FF), (0x2212, 0x2212), (0x3000, 0x3000), (0xFE20, 0xFE2F), (0xFEFF, 0xFEFF),
          (0xFF00, 0xFF65)]
# Where UTF-8 takes one byte more, and an emoji: as written.
EDGES = [0x07FF, 0x0800, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFD]
# Blocks of marks fold to nothing whole, code points not yet assigned included.
MARK_BLOCKS = [(0x0300, 0x036F), (0x1AB0, 0x1AFF), (0x1DC0, 0x1DFF), (0x20D0, 0x20FF), (0xFE20, 0xFE2F)]
# Invisible characters: soft hyphen, tatweel, zero-width characters, word joiner, byte-order mark.
INVISIBLE = {0x00AD, 0x0640, 0x2060, 0xFEFF, *range(0x200B, 0x2010)}
# Latin letters that Unicode does not decompose, by the letters a player types for them.
BASE = {'æ': 'ae', 'ð': 'd', 'ø': 'o', 'þ': 'th', 'đ': 'd', 'ħ': 'h', 'ı': 'i', 'ĳ': 'ij', 'ĸ': 'k', 'ŀ': 'l',
        'ł': 'l', 'ŉ': 'n', 'ŋ': 'n', 'œ': 'oe', 'ŧ': 't', 'ƀ': 'b', 'ɓ': 'b', 'ƈ': 'c', 'ɖ': 'd', 'ɗ': 'd',
        'ƒ': 'f', 'ɨ': 'i', 'ƙ': 'k', 'ƚ': 'l', 'ɲ': 'n', 'ƞ': 'n', 'ɵ': 'o', 'ƴ': 'y', 'ƶ': 'z', 'ẜ': 's',
        'ẝ': 's', 'ʼ': '', 'ʾ': ''}  # ʼ: the apostrophe of ŉ; ʾ: the half ring of ẚ
TYPOGRAPHY = {**dict.fromkeys("‘’‚‛′´", "'"), **dict.fromkeys("“”„‟″«»", '"'),
              **dict.fromkeys("‐‑‒–—―−", '-'), '…': '...'}


def white_space(c):
    return 0x09 <= c <= 0x0D or c == 0x85 or ud.category(chr(c)) in ('Zs', 'Zl', 'Zp')


def without_marks(s):
    return ''.join(x for x in ud.normalize('NFD', s) if ud.category(x) not in ('Mn', 'Me'))


def fold(c):
    ch = chr(c)
    if white_space(c):
        return ' '
    if c < 0x80:
        return ch.lower()
    if any(a <= c <= b for a, b in MARK_BLOCKS) or c in INVISIBLE:
        return ''
    if ud.category(ch) in ('Mn', 'Me') and c < 0x0700:  # the marks of Greek, Cyrillic and Arabic
        return ''
    if ch in TYPOGRAPHY:
        return TYPOGRAPHY[ch]
    if 0xFF01 <= c <= 0xFF5E:
        return fold(ord(ud.normalize('NFKC', ch)))
    if 0x00C0 <= c <= 0x024F or 0x1E00 <= c <= 0x1EFF:
        # Latin: diacritics dropped and case folded down to plain letters; a
        # letter that does not come down to a to z (schwa, ezh, the digraphs,
        # the Welsh letters, × and ÷) is compared as written.
        base = ''.join(BASE.get(x, x) for x in without_marks(without_marks(ch).casefold()))
        return base if base.isascii() and base.isalpha() else ch
    if 0x0386 <= c <= 0x03CE and c != 0x0387:
        # Modern Greek: small letters, tonos and dialytika dropped, ς as σ. The
        # archaic and Coptic letters and the symbol forms are compared as written.
        return without_marks(ch).casefold()
    if 0x0400 <= c <= 0x052F:
        # Cyrillic: small letters; ё and ѐ are е, every other letter with a
        # diacritic (й, ї, ў, ...) is a letter of its own.
        return 'е' if c in (0x0400, 0x0401, 0x0450, 0x0451) else ch.casefold()
    return ch


characters = set()
for first, last in BLOCKS:
    characters.update(range(max(first - 1, 0), last + 2))
characters.update(EDGES)
for c in sorted(characters):
    marks = any(a <= c <= b for a, b in MARK_BLOCKS)
    if ud.category(chr(c)) == 'Cn' and not marks and c not in EDGES:
        continue
    print(f"{c:04X}\t" + ' '.join(f"{ord(x):04X}" for x in fold(c)))
