#!/usr/bin/env python3
"""Compiles every C++ source of the project with clang (syntax only) against the same MinGW-w64
headers, with each file's definitions and include folders taken from the CMake build.

Usage: python3 scripts/clang-check.py <build folder>   (configured with compile_commands.json)
Sources of the tree that the build does not compile are checked with the library's flags.
Exits non-zero, printing clang's errors, when any file fails. CLANGXX: the clang++ to use.
"""
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Flags that take the next argument as their value, and the kept ones among them.
VALUE_FLAGS = {"-o", "-MF", "-MT", "-MQ", "-I", "-isystem", "-iquote", "-idirafter", "-include", "-D", "-U", "-x"}
KEPT_VALUE_FLAGS = {"-I", "-isystem", "-iquote", "-idirafter", "-include", "-D", "-U"}
KEPT_PREFIXES = ("-D", "-U", "-I", "-isystem", "-iquote", "-idirafter", "-std=")


def expand_response_files(args, directory):
    out = []
    for a in args:
        if a.startswith("@"):
            path = os.path.join(directory, a[1:])
            with open(path) as f:
                out.extend(expand_response_files(shlex.split(f.read()), directory))
        else:
            out.append(a)
    return out


def kept_flags(args, directory):
    """The definitions, include folders and language standard of one compile command."""
    kept = []
    i = 0
    while i < len(args):
        a = args[i]
        if a in VALUE_FLAGS:
            if a in KEPT_VALUE_FLAGS and i + 1 < len(args):
                value = args[i + 1]
                if a != "-D" and a != "-U" and not os.path.isabs(value):
                    value = os.path.normpath(os.path.join(directory, value))
                kept += [a, value]
            i += 2
            continue
        if a.startswith(KEPT_PREFIXES):
            for p in ("-isystem", "-iquote", "-idirafter", "-I"):
                if a.startswith(p) and len(a) > len(p) and not os.path.isabs(a[len(p):]):
                    a = p + os.path.normpath(os.path.join(directory, a[len(p):]))
                    break
            kept.append(a)
        i += 1
    return kept


def compiler_of(args):
    """The compiler of a compile command, past a launcher such as ccache."""
    for a in args:
        name = os.path.basename(a)
        if re.search(r"(g\+\+|c\+\+|clang\+\+)(-posix|-win32)?(-\d+)?$", name):
            return a
    return args[0]


def gcc_cxx_includes(compiler):
    """The target triple and the C++ library folders the MinGW g++ searches."""
    triple = subprocess.run([compiler, "-dumpmachine"], capture_output=True, text=True, check=True).stdout.strip()
    probe = subprocess.run([compiler, "-x", "c++", "-E", "-v", os.devnull], capture_output=True, text=True)
    search, inside = [], False
    for line in probe.stderr.splitlines():
        if line.startswith("#include <...> search starts here"):
            inside = True
        elif line.startswith("End of search list"):
            break
        elif inside:
            search.append(os.path.normpath(line.strip()))
    # Only libstdc++: clang brings its own builtin headers (stddef.h, intrinsics).
    dirs = [d for d in search if "/include/c++" in d]
    # The sysroot keeps the host's /usr/include out of clang's search.
    sysroot = None
    for d in search:
        if d.endswith(os.path.join(triple, "include")):
            sysroot = os.path.dirname(d)
    return triple, dirs, sysroot


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    db_path = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(db_path):
        sys.exit("clang-check: %s missing: configure the build with CMAKE_EXPORT_COMPILE_COMMANDS=ON" % db_path)
    clang = os.environ.get("CLANGXX") or shutil.which("clang++")
    if not clang:
        sys.exit("clang-check: clang++ not found: run scripts/setup.sh")
    with open(db_path) as f:
        db = json.load(f)

    entries = {}
    library_flags = None
    compiler = None
    for e in db:
        path = os.path.normpath(os.path.join(e["directory"], e["file"]))
        if not path.endswith(".cpp") or not path.startswith(ROOT + os.sep):
            continue
        rel = os.path.relpath(path, ROOT)
        if rel.startswith(("build" + os.sep, "deps" + os.sep)):
            continue
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        args = expand_response_files(args, e["directory"])
        compiler = compiler or compiler_of(args)
        flags = kept_flags(args, e["directory"])
        # One source can be in several programs (the demo's files are also in its test program).
        entries.setdefault(rel, flags)
        if library_flags is None and "CMakeFiles/orvane.dir/" in e.get("output", e.get("command", "")):
            library_flags = flags
    if not entries or compiler is None:
        sys.exit("clang-check: no project source in %s" % db_path)

    # Sources of the tree the build does not compile (another project's program, say).
    outside = []
    tracked = subprocess.run(["git", "-C", ROOT, "ls-files", "*.cpp"], capture_output=True, text=True)
    if tracked.returncode == 0:
        outside = [os.path.normpath(rel) for rel in tracked.stdout.split() if os.path.normpath(rel) not in entries]
    if outside:
        if library_flags is None:
            sys.exit("clang-check: the library is not in %s, so %s cannot be checked" % (db_path, " ".join(outside)))
        print("clang-check: not compiled by this build, checked with the library's flags: " + " ".join(outside))
        for rel in outside:
            entries[rel] = library_flags

    triple, cxx_dirs, sysroot = gcc_cxx_includes(compiler)
    if not cxx_dirs:
        sys.exit("clang-check: %s names no C++ library folder" % compiler)
    base = [clang, "--target=" + triple, "-fsyntax-only", "-nostdinc++"]
    if sysroot:
        base.append("--sysroot=" + sysroot)
    for d in cxx_dirs:
        base += ["-isystem", d]

    def check(rel):
        cmd = base + entries[rel] + [os.path.join(ROOT, rel)]
        r = subprocess.run(cmd, capture_output=True, text=True, cwd=ROOT)
        return rel, r.returncode, r.stdout + r.stderr

    jobs = int(os.environ.get("ORV_JOBS") or len(os.sched_getaffinity(0)) or 2)
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for rel, rc, out in pool.map(check, sorted(entries)):
            if rc != 0:
                failed.append(rel)
                sys.stdout.write("clang-check: %s failed:\n%s\n" % (rel, out))
    print("clang-check: %d of %d sources compile with %s --target=%s" % (len(entries) - len(failed), len(entries),
                                                                       os.path.basename(clang), triple))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
