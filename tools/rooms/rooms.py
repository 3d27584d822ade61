#!/usr/bin/env python3
"""Which room of src/ includes which, and whether they stack.

A room is a folder right under src/ (src/os/com belongs to os). Every
`#include "room/..."` line of a room's files is an arrow from that room to the
other. Prints the arrows, one room a line, then checks that
- no room reaches itself again through other rooms (a cycle),
- inside a room, no file reaches itself again through other files of it (a
  file is a header and its sources, room/name.h with room/name.cpp), and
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
INCLUDE = re.compile(r'^\s*#\s*include\s+"(([^/"]+)/[^"]+?)\.\w+"')


def arrows(src):
    """The rooms' graph {room: {included room: [file:line, ...]}} over src's
    sources, and the files' graph inside each room, {file: {file: [...]}}."""
    rooms, files = {}, {}
    for folder, _, names in sorted(os.walk(src)):
        room = os.path.relpath(folder, src).split(os.sep)[0]
        if room == ".":
            continue
        rooms.setdefault(room, {})
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            unit = os.path.splitext(os.path.relpath(path, src))[0].replace(os.sep, "/")
            files.setdefault(unit, {})
            with open(path, encoding="utf-8") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    where = f"{os.path.relpath(path, src)}:{number}"
                    included, included_room = match.group(1), match.group(2)
                    if included_room != room:
                        rooms[room].setdefault(included_room, []).append(where)
                    elif included != unit:
                        files[unit].setdefault(included, []).append(where)
    return rooms, files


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
    graph, files = arrows(os.path.normpath(src))
    for room in sorted(graph):
        print(f"{room} -> {', '.join(sorted(graph[room])) or '(nothing)'}")

    faults = []
    for kind, group_graph in (("", graph), ("files ", files)):
        for group in cycles(group_graph):
            faults.append(f"cycle between {kind}{', '.join(group)}:")
            faults += [f"  {member} -> {other}: {where}" for member in group for other in sorted(group_graph[member])
                       if other in group for where in group_graph[member][other]]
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
