#!/usr/bin/env python3
"""Which room of src/ includes which, and whether they stack.

A room is a folder right under src/ (src/os/com belongs to os). Every
`#include "room/..."` line of a room's files is an arrow from that room to the
other. Prints the arrows, one room a line, then checks that
- no room reaches itself again through other rooms (a cycle), and
- app, the top, is included by no room and is the only room that includes
  panel, monitor and detect together.
Exits 1, naming the include lines at fault, when a check fails.

    tools/rooms/rooms.py            # the graph of this tree's src/
    tools/rooms/rooms.py SRC_DIR    # the graph of another tree
"""

import os
import re
import sys

TOP = "app"
TOGETHER = {"panel", "monitor", "detect"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/')


def arrows(src):
    """{room: {included room: [file:line, ...]}} over src's sources."""
    graph = {}
    for folder, _, names in sorted(os.walk(src)):
        room = os.path.relpath(folder, src).split(os.sep)[0]
        if room == ".":
            continue
        graph.setdefault(room, {})
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if match and match.group(1) != room:
                        where = f"{os.path.relpath(path, src)}:{number}"
                        graph[room].setdefault(match.group(1), []).append(where)
    return graph


def cycles(graph):
    """The strongly connected groups of more than one room (Tarjan)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(room):
        index[room] = low[room] = len(index)
        stack.append(room)
        on_stack.add(room)
        for other in graph.get(room, {}):
            if other not in index:
                visit(other)
                low[room] = min(low[room], low[other])
            elif other in on_stack:
                low[room] = min(low[room], index[other])
        if low[room] == index[room]:
            group = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.add(member)
                if member == room:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for room in sorted(graph):
        if room not in index:
            visit(room)
    return groups


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../src")
    graph = arrows(os.path.normpath(src))
    for room in sorted(graph):
        print(f"{room} -> {', '.join(sorted(graph[room])) or '(nothing)'}")

    faults = []
    for group in cycles(graph):
        faults.append(f"cycle between {', '.join(group)}:")
        faults += [f"  {room} -> {other}: {where}" for room in group for other in sorted(graph[room])
                   if other in group for where in graph[room][other]]
    for room in sorted(graph):
        if TOP in graph[room]:
            faults.append(f"{room} includes the top room {TOP}: {', '.join(graph[room][TOP])}")
        if room != TOP and TOGETHER <= set(graph[room]):
            faults.append(f"{room} includes {', '.join(sorted(TOGETHER))} together; only {TOP} may")
    if TOP not in graph or not TOGETHER <= set(graph[TOP]):
        faults.append(f"{TOP} is not the room that includes {', '.join(sorted(TOGETHER))}")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
