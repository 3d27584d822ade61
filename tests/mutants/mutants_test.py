#!/usr/bin/env python3
"""The mutation runner's newer kinds of edit on a small fixture: each kind
makes exactly the edits listed here, and every one of them still builds.
Usage: mutants_test.py [C++ COMPILER]"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tools/mutants"))
import mutants  # noqa: E402

# kind: [(edit, the mutated line or lines)]
EXPECTED = {
    "operand": [
        ("@42 '||' operand 1 'a > 0 && b > 0' dropped", "bool Guard(int a, int b, bool c) { return c; }"),
        ("@42 '||' operand 2 'c' dropped", "bool Guard(int a, int b, bool c) { return a > 0 && b > 0; }"),
        ("@42 '&&' operand 1 'a > 0' dropped", "bool Guard(int a, int b, bool c) { return b > 0 || c; }"),
        ("@42 '&&' operand 2 'b > 0' dropped", "bool Guard(int a, int b, bool c) { return a > 0 || c; }"),
    ],
    "swap": [
        ("@26 '3' and '1' swapped", "constexpr int kOrder[] = {1, 3, 2};"),
        ("@29 '1' and '2' swapped", "constexpr int kOrder[] = {3, 2, 1};"),
    ],
    "case": [
        ("'case Kind::Kick:' moved to the next arm",
         "        case Kind::Ban: return 2;\n        case Kind::Kick: case Kind::Restart: return 1;"),
        ("'case Kind::Ban:' moved to the next arm",
         "        case Kind::Kick:\n        return 2;\n        case Kind::Ban: case Kind::Restart: return 1;"),
        ("'case Kind::Restart:' moved to the next arm",
         "        return 1;\n        case Kind::Restart: default: return 0;"),
    ],
    "wrap": [
        ("@7 FromLatin1(...) wrapped in TrimText", "    return TrimText(FromLatin1(ToLatin1(line)));"),
        ("@7 FromLatin1(...) wrapped in LowerCaseText", "    return LowerCaseText(FromLatin1(ToLatin1(line)));"),
        ("@18 ToLatin1(...) wrapped in FoldAsciiLower", "    return FromLatin1(FoldAsciiLower(ToLatin1(line)));"),
    ],
    "effect": [
        ("'Note(1);' made before the rule", "    Note(1);\n    if (line.empty()) return L\"\";"),
    ],
}
GENERATORS = {
    "operand": mutants.operand_mutants,
    "swap": mutants.swap_mutants,
    "case": mutants.case_mutants,
    "wrap": mutants.wrap_mutants,
    "effect": mutants.effect_mutants,
}


def main():
    compiler = sys.argv[1] if len(sys.argv) > 1 else "c++"
    path = "tests/mutants/fixture.cpp"
    with open(os.path.join(REPO, path), encoding="utf-8") as f:
        text = f.read()
    source = mutants.Source(path, text)
    faults = []
    edited = []
    for kind, generator in GENERATORS.items():
        made = list(generator(source))
        edits = [m.edit for m in made]
        if edits != [edit for edit, _ in EXPECTED[kind]]:
            faults.append(f"{kind}: made {edits}")
            continue
        for mutant, (edit, lines) in zip(made, EXPECTED[kind]):
            mutated = text[: mutant.start] + mutant.replacement + text[mutant.end :]
            if lines not in mutated:
                faults.append(f"{kind}: {edit}: the fixture does not read\n{lines}")
            if mutant.op != kind:
                faults.append(f"{kind}: {edit}: listed under {mutant.op}")
            edited.append((f"{kind}: {edit}", mutated))
    # Every edit builds: none is stillborn.
    with tempfile.TemporaryDirectory() as work:
        for name, mutated in [("unedited", text)] + edited:
            unit = os.path.join(work, "fixture.cpp")
            with open(unit, "w", encoding="utf-8") as f:
                f.write(mutated)
            result = subprocess.run([compiler, "-std=c++20", "-fsyntax-only", "-I", os.path.join(REPO, "src"), unit],
                                    capture_output=True, text=True)
            if result.returncode != 0:
                faults.append(f"{name}: does not build:\n{result.stderr[-2000:]}")
    for fault in faults:
        print(fault)
    if not faults:
        print(f"{len(edited)} edits of {len(GENERATORS)} kinds, each as expected and each building")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
