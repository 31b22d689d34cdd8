#!/usr/bin/env python3
"""Prints the unity batches of the sources: one line a source, its path (relative to ROOT), a tab
and the name of its batch.

A unity build compiles a target's sources in batches, each batch one translation unit. Two files
of a batch that define the same name at file scope (in an anonymous namespace, or `static`) would
clash, so no batch holds two files that define a name in common. Neighbouring files share batches
(they share headers), at most SIZE to a batch. Sources that include Boost.Beast get no batch: each
is a heavy unit of its own that runs best beside the batches; nor do those that compile a
single-header library's implementation; nor do sources that define for
themselves a type name that a header of the project declares. The reading is by brace depth and a
pattern, not a parser: a clash it misses shows as a redefinition error in the unity build, mended
by a more specific name.

    scripts/unity-batches.py ROOT [SIZE]
"""
import collections
import os
import re
import sys

DEFINITION = re.compile(
    r"^\s*(?:static\s+|inline\s+|constexpr\s+|const\s+|template\s*<[^>]*>\s*)*"
    r"(?:struct|class|enum class|enum|using)?\s*([A-Za-z_][\w:<>,\s\*&]*?\s+)?[\*&]?"
    r"([A-Za-z_]\w*)\s*(\(|=|\{|;|\[|:[^:])")
NOT_A_DEFINITION = ("namespace", "}", "#", "public", "private", "protected", "return", "case",
                    "default", "using namespace")
KEYWORDS = {"operator", "main", "if", "for", "while", "switch"}


def code_of(line):
    line = re.sub(r"//.*", "", line)
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line)
    return re.sub(r"'(\\.|[^'\\])*'", "''", line)


def group_of(relative):
    top = relative.split("/")[0]
    if top in ("Scripts", "FirebaseFiles"):
        return "game"
    if relative.startswith("tests/Server/"):
        return "tests/Server"
    return top


TYPE = re.compile(r"^\s*(?:template\s*<[^>]*>\s*)?(?:struct|class|enum class|enum|union)\s+([A-Za-z_]\w*)\s*(final\s*)?(\{|:[^:]|$)")
ALIAS = re.compile(r"^\s*using\s+([A-Za-z_]\w*)\s*=")


def scan(path):
    """The names a source defines for itself: in an anonymous namespace or `static`, and the types
    and aliases it defines at any namespace scope (they are its own too, only not by contract)."""
    names = set()
    scopes = []  # one entry an open brace: "anonymous", "namespace" or "block"
    with open(path, errors="replace") as source:
        for raw in source:
            line = code_of(raw.rstrip("\n"))
            stripped = line.strip()
            at_namespace_scope = all(scope != "block" for scope in scopes)
            anonymous_scope = bool(scopes) and scopes[-1] == "anonymous"
            if at_namespace_scope and stripped and not stripped.startswith(NOT_A_DEFINITION):
                for pattern in (TYPE, ALIAS):
                    match = pattern.match(line)
                    if match:
                        names.add(match.group(1))
                if anonymous_scope or stripped.startswith("static "):
                    match = DEFINITION.match(line)
                    # Macros (TEST_F, ...) are not names of the file.
                    if match and match.group(2) not in KEYWORDS and not re.fullmatch(r"[A-Z0-9_]{4,}", match.group(2)):
                        names.add(match.group(2))
            opening = re.match(r"^\s*(inline\s+)?namespace\b\s*([\w:]*)\s*\{", line)
            for character in line:
                if character == "{":
                    if opening:
                        scopes.append("namespace" if opening.group(2) else "anonymous")
                        opening = None
                    else:
                        scopes.append("block")
                elif character == "}" and scopes:
                    scopes.pop()
    return names


def declared_in_headers(root):
    """The types and aliases the project's headers declare: a source's own name that matches one
    would hide it from the sources after it in a batch."""
    names = set()
    for top in ("Platform", "Scripts", "FirebaseFiles", "App", "Tools", "Server", "tests", "bench"):
        for directory, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if name.endswith(".h"):
                    with open(os.path.join(directory, name), errors="replace") as header:
                        for raw in header:
                            for pattern in (TYPE, ALIAS):
                                match = pattern.match(code_of(raw))
                                if match:
                                    names.add(match.group(1))
    return names


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    sources = []
    for top in ("Platform", "Scripts", "FirebaseFiles", "App", "Tools", "Server", "tests", "bench"):
        for directory, folders, files in os.walk(os.path.join(root, top)):
            folders.sort()
            sources += [os.path.relpath(os.path.join(directory, name), root)
                        for name in sorted(files) if name.endswith(".cpp")]
    global_names = declared_in_headers(root)
    batches = collections.defaultdict(list)  # group -> [(names, files)]
    for relative in sources:
        path = os.path.join(root, relative)
        with open(path, errors="replace") as source:
            text = source.read()
        # Beast's units are heavy alone; a single-header library's implementation is compiled
        # under the warnings it was checked with, alone.
        if "#include <boost/beast" in text or re.search(r"#define \w+_IMPLEMENTATION", text):
            continue
        names = scan(path)
        if names & global_names:
            continue
        open_batches = batches[group_of(relative)]
        for batch in open_batches:
            if len(batch[1]) < size and not (batch[0] & names):
                batch[0].update(names)
                batch[1].append(relative)
                break
        else:
            open_batches.append((set(names), [relative]))
    for group, group_batches in sorted(batches.items()):
        for number, (_, files) in enumerate(group_batches):
            for relative in files:
                print(f"{relative}\t{group.replace('/', '_')}_{number}")


if __name__ == "__main__":
    main()
