#!/usr/bin/env python3
"""What the stripped executable is made of: its size stripped, its sections, and its code grouped by
where each function comes from (the source file of its first line in the debug information: a
library's headers, or a folder of ours).

    bench/size-report.py [EXECUTABLE]     (default build/decant, built with debug information)

Takes about a minute (nm -l reads the whole line table). Inline functions count where they were
emitted out of line; code inlined into a caller counts with the caller.
"""
import collections, os, re, subprocess, sys, tempfile

exe = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "decant")
with tempfile.TemporaryDirectory() as tmp:
    stripped = os.path.join(tmp, "decant")
    subprocess.run(["strip", "-o", stripped, exe], check=True)
    stripped_size = os.path.getsize(stripped)
    sections = subprocess.run(["size", "-A", stripped], check=True, capture_output=True, text=True).stdout

LIBRARIES = [("/boost/beast/", "Boost.Beast headers (WebSocket, HTTP)"), ("/boost/asio/ssl", "Boost.Asio TLS headers"),
             ("/boost/asio/", "Boost.Asio headers"), ("/boost/", "Boost, other headers"),
             ("/nlohmann/", "nlohmann-json headers"), ("stb", "stb headers (image decoding, fonts)"),
             ("/c++/", "C++ standard library headers")]

def group(path):
    if not path:
        return "no line information (start-up glue)"
    file = path.rsplit(":", 1)[0]
    for needle, name in LIBRARIES:
        if needle in file and (needle != "stb" or re.search(r"/stb[_/]", file)):
            return name
    ours = re.search(r"/(Platform/[A-Za-z]+|Scripts|App|FirebaseFiles)/", file.replace("/../", "/"))
    if ours:
        return ours.group(1) + "/"
    if "/build" in file:
        return "generated sources (build/)"
    return "other: " + os.path.basename(file)

nm = subprocess.run(["nm", "--size-sort", "-C", "-S", "-l", exe], check=True, capture_output=True, text=True).stdout
groups, total = collections.Counter(), 0
for line in nm.splitlines():
    head, _, path = line.partition("\t")
    parts = head.split(None, 3)
    if len(parts) < 4 or parts[2] not in "tTwW":
        continue
    size = int(parts[1], 16)
    groups[group(path)] += size
    total += size

print(f"stripped: {stripped_size:,} bytes ({stripped_size / 1e6:.2f} MB)\n")
print("| section | bytes |\n|---|---|")
for line in sections.splitlines():
    fields = line.split()
    if len(fields) >= 2 and fields[0].startswith(".") and fields[1].isdigit() and int(fields[1]) > 20000:
        print(f"| {fields[0]} | {int(fields[1]):,} |")
print(f"\n| code from | KiB | share of the code |\n|---|---|---|")
for name, size in groups.most_common():
    if size >= 4096:
        print(f"| {name} | {size / 1024:.1f} | {100 * size / total:.1f} % |")
rest = sum(s for s in groups.values() if s < 4096)
print(f"| the rest (under 4 KiB each) | {rest / 1024:.1f} | {100 * rest / total:.1f} % |")
print(f"| all code symbols | {total / 1024:.1f} | 100 % |")
