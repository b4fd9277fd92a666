#!/usr/bin/env python3
"""Prints the rings of the include graph of client/ and devices/.

A unit is a header and its source file (A.h + A.cpp). A unit needs another when one of its files includes
one of the other's (quoted includes, written from an include root: client/, devices/include, devices/).
Reported are the rings of units inside one folder and the rings of folders; each ring is a group of units
(or folders) that all need each other, shown with the includes that close it. Exit status 1 when any ring
exists, else 0.

Usage: scripts/include-rings.py [repository root]
"""

import os
import re
import sys
from collections import defaultdict

TREES = ["client", "devices"]
# Where a quoted include is looked up, in order.
INCLUDE_ROOTS = ["client", "devices/include", "devices"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def source_files(root):
    for tree in TREES:
        for folder, dirs, files in os.walk(os.path.join(root, tree)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, including, name):
    for base in INCLUDE_ROOTS + [os.path.dirname(including)]:
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, path)):
            return path
    return None


def unit_of(path):
    return os.path.splitext(path)[0]


def rings(nodes, edges):
    """The strongly connected groups of more than one node (Tarjan), each sorted, in a stable order."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(start):
        # Iterative, so a long chain of includes cannot exhaust the recursion limit.
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for succ in successors:
                if succ not in index:
                    index[succ] = low[succ] = counter[0]
                    counter[0] += 1
                    stack.append(succ)
                    on_stack.add(succ)
                    work.append((succ, iter(sorted(edges[succ]))))
                    advanced = True
                    break
                if succ in on_stack:
                    low[node] = min(low[node], index[succ])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    found.append(sorted(group))

    for node in sorted(nodes):
        if node not in index:
            visit(node)
    return sorted(found)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    # unit -> unit -> the include lines ("file -> included file") that make the first need the second
    needs = defaultdict(lambda: defaultdict(list))
    units = set()
    for path in source_files(root):
        unit = unit_of(path)
        units.add(unit)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for name in INCLUDE_LINE.findall(text):
            target = resolve(root, path, name)
            if target is None or unit_of(target) == unit:
                continue
            needs[unit][unit_of(target)].append(f"{path} -> {target}")

    unit_edges = defaultdict(set)
    folder_edges = defaultdict(set)
    folder_needs = defaultdict(lambda: defaultdict(list))
    for unit, targets in needs.items():
        for target, lines in targets.items():
            folder, target_folder = os.path.dirname(unit), os.path.dirname(target)
            if folder == target_folder:
                unit_edges[unit].add(target)
            else:
                folder_edges[folder].add(target_folder)
                folder_needs[folder][target_folder].extend(lines)

    found = 0
    for group in rings(units, unit_edges):
        found += 1
        print(f"ring of units in {os.path.dirname(group[0])}/: " + ", ".join(os.path.basename(u) for u in group))
        members = set(group)
        for unit in group:
            for target in sorted(unit_edges[unit] & members):
                for line in needs[unit][target]:
                    print(f"    {line}")
    folders = {os.path.dirname(u) for u in units}
    for group in rings(folders, folder_edges):
        found += 1
        print("ring of folders: " + ", ".join(f + "/" for f in group))
        members = set(group)
        for folder in group:
            for target in sorted(folder_edges[folder] & members):
                lines = folder_needs[folder][target]
                print(f"    {folder}/ -> {target}/ ({len(lines)} includes, first {lines[0]})")
    if not found:
        print("no rings")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
