#!/usr/bin/env python3
"""Checks the include rules of the source tree; exits non-zero, naming file, line and rule, on a break.

1. Platform folders include each other lowest first only:
       Core -> Runtime -> {Graphics, Audio, Input, Sdk, Net, Crypto} -> UI -> Host -> Sdl -> Web
   (Web is the browser's pieces over the SDL backend built for the browser.) A folder may include itself and any folder of a lower rank; the middle group are peers and do
   not include each other. A folder of Platform/ missing from this order is a break too: give it
   its rank here when it is added.
2. Third-party headers stay behind the platform layer, and within it behind the public headers:
       SDL                only in Platform/Sdl/ and Platform/Web/
       Boost, OpenSSL     only in the .cpp files of Platform/Net/ and Platform/Crypto/
       stb                only in Platform/Graphics/ImageCodec.cpp
   Server/ and Tools/ (programs of their own) may include any of them, and so may the tests and
   benchmarks of an allowed place (tests/Platform/Net/*.cpp, tests/Server/, ...). The .cpp files
   of tests/Support/ may use Boost and OpenSSL for the test peers they run (a scripted TLS
   server, test certificates); their headers may not, so no test sees those libraries. bench/Baseline/
   (the bare SDL program the benchmarks compare the game with) may include SDL.

Usage: check-includes.py [ROOT]   (ROOT defaults to the repository this script lives in)
"""

import pathlib
import re
import sys

RANK = {
    "Core": 0,
    "Runtime": 1,
    "Graphics": 2, "Audio": 2, "Input": 2, "Sdk": 2, "Net": 2, "Crypto": 2,
    "UI": 3,
    "Host": 4,
    "Sdl": 5,
    "Web": 6,
}
ORDER_TEXT = "Core -> Runtime -> {Graphics, Audio, Input, Sdk, Net, Crypto} -> UI -> Host -> Sdl -> Web"

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl", ".in"}
SCANNED_TOP_FOLDERS = ["Platform", "Scripts", "FirebaseFiles", "App", "tests", "bench", "Server", "Tools"]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def library_of(header):
    """The third-party library a header belongs to, or None."""
    name = header.split("/")[-1]
    if header.startswith("SDL2/") or re.fullmatch(r"SDL(_[A-Za-z0-9_]+)?\.h", name) and "/" not in header:
        return "SDL"
    if header.startswith("boost/"):
        return "Boost"
    if header.startswith("openssl/"):
        return "OpenSSL"
    if header.startswith("stb/") or (re.fullmatch(r"stb_[a-z0-9_]+\.h", name) and "/" not in header):
        return "stb"
    return None


def allowed_third_party(relative, library):
    """Whether the file at `relative` (a PurePosixPath from the root) may include the library."""
    parts = relative.parts
    if parts[0] in ("Server", "Tools"):
        return True
    if (parts[0] == "tests" and len(parts) == 3 and parts[1] == "Support" and relative.suffix in (".cpp", ".cc")
            and library in ("Boost", "OpenSSL")):
        return True
    # Tests and benchmarks mirror the tree: they may do what the place they test may do.
    if parts[0] in ("tests", "bench") and len(parts) > 1:
        if parts[1] in ("Server", "Tools"):
            return True
        # The bare SDL program the benchmarks measure the game against.
        if parts[0] == "bench" and parts[1] == "Baseline":
            return True
        relative = pathlib.PurePosixPath(*parts[1:])
        parts = relative.parts
    if len(parts) < 3 or parts[0] != "Platform":
        return False
    folder = parts[1]
    is_source = relative.suffix in (".cpp", ".cc")
    if library == "SDL":
        return folder in ("Sdl", "Web")
    if library in ("Boost", "OpenSSL"):
        return folder in ("Net", "Crypto") and is_source
    if library == "stb":
        return folder == "Graphics" and relative.stem == "ImageCodec" and is_source
    return False


def check(root):
    breaks = []
    for top in SCANNED_TOP_FOLDERS:
        base = root / top
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if not path.is_file() or path.suffix not in SOURCE_SUFFIXES:
                continue
            relative = pathlib.PurePosixPath(path.relative_to(root).as_posix())
            try:
                lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            except OSError as error:
                breaks.append(f"{relative}: cannot be read ({error})")
                continue
            own_folder = relative.parts[1] if relative.parts[0] == "Platform" and len(relative.parts) > 2 else None
            if relative.parts[0] == "Platform" and own_folder is None:
                breaks.append(f"{relative}: a file directly in Platform/; every file belongs to a folder of the order {ORDER_TEXT}")
            elif own_folder is not None and own_folder not in RANK:
                breaks.append(f"{relative}: Platform/{own_folder}/ has no place in the include order {ORDER_TEXT}; "
                              "give it a rank in scripts/check-includes.py")
            for number, line in enumerate(lines, start=1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(2)
                where = f"{relative}:{number}"
                library = library_of(header)
                if library and not allowed_third_party(relative, library):
                    breaks.append(f"{where}: includes the {library} header <{header}> outside the places allowed "
                                  f"for {library} ({ALLOWED_TEXT[library]})")
                if own_folder is None or own_folder not in RANK or not header.startswith("Platform/"):
                    continue
                target_parts = header.split("/")
                if len(target_parts) < 3:
                    breaks.append(f"{where}: includes {header}, which is in no folder of Platform/")
                    continue
                target = target_parts[1]
                if target == own_folder:
                    continue
                if target not in RANK:
                    breaks.append(f"{where}: includes {header} from Platform/{target}/, which has no place in the "
                                  f"include order {ORDER_TEXT}")
                elif RANK[target] > RANK[own_folder]:
                    breaks.append(f"{where}: Platform/{own_folder} includes {header} from the higher folder "
                                  f"Platform/{target}; the order is {ORDER_TEXT} (lowest first)")
                elif RANK[target] == RANK[own_folder]:
                    breaks.append(f"{where}: Platform/{own_folder} includes {header} from its peer Platform/{target}; "
                                  f"peers of the order {ORDER_TEXT} do not include each other")
    return breaks


ALLOWED_TEXT = {
    "SDL": "Platform/Sdl/, Platform/Web/, Server/, Tools/",
    "Boost": "the .cpp files of Platform/Net/, Platform/Crypto/ and tests/Support/, Server/, Tools/",
    "OpenSSL": "the .cpp files of Platform/Net/, Platform/Crypto/ and tests/Support/, Server/, Tools/",
    "stb": "Platform/Graphics/ImageCodec.cpp, Server/, Tools/",
}


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    if not (root / "Platform").is_dir():
        print(f"check-includes: {root} has no Platform/ folder", file=sys.stderr)
        return 2
    breaks = check(root)
    for line in breaks:
        print(line, file=sys.stderr)
    if breaks:
        print(f"check-includes: {len(breaks)} include(s) against the rules", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
