#!/usr/bin/python3
"""Checks that the packaged program is built hardened, as hardening-check sees it.

    check_hardening.py --package-dir DIR

Unpacks the program's .deb and its -dbgsym package from DIR and runs
hardening-check on the binary. Every line must say yes, with two exceptions
that this test proves otherwise, since hardening-check can only look for the
traces these protections leave:

- Stack clash protection: hardening-check looks for the probing loop that the
  compiler puts where a function takes stack space of a size known only at run
  time. A program without such a function has no loop to find ("unknown").
- Control flow integrity: the linker marks a program as protected only when
  every object in it is, and the C library's own start files (crti.o) of some
  releases are built without it ("no").

Then every unit of the program must have been compiled with the flag (the
debugging symbols keep each unit's compiler flags), and for control flow
integrity the program's code must carry the landing instructions and the
start files must indeed lack the mark.
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile

ALWAYS_YES = ["Position Independent Executable", "Stack protected", "Fortify Source functions",
              "Read-only relocations", "Immediate binding"]
STACK_CLASH = "Stack clash protection"
CONTROL_FLOW = "Control flow integrity"
X86_FEATURES = "x86 feature: IBT, SHSTK"


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=False)


def unpack(deb, root):
    subprocess.run(["dpkg-deb", "--extract", deb, root], check=True)


def hardening_report(binary):
    out = run("hardening-check", binary).stdout
    print(out)
    lines = {}
    for line in out.splitlines()[1:]:
        name, _, verdict = line.strip().partition(": ")
        lines[name] = verdict
    return lines


def compile_flags(debug_file):
    """The compiler's command line of every unit, from DW_AT_producer."""
    dump = run("readelf", "--wide", "--debug-dump=info", debug_file).stdout
    return [match.group(1) for match in re.finditer(r"DW_AT_producer\s*:.*?: (GNU .*)$", dump, re.MULTILINE)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--package-dir", required=True)
    args = parser.parse_args()

    debs = glob.glob(os.path.join(args.package_dir, "kelvanto-chat_*.deb"))
    symbols = glob.glob(os.path.join(args.package_dir, "kelvanto-chat-dbgsym_*.deb"))
    if len(debs) != 1 or len(symbols) != 1:
        print(f"expected the package and its -dbgsym package in {args.package_dir}: {debs} {symbols}")
        return 1
    faults = []
    with tempfile.TemporaryDirectory() as root:
        unpack(debs[0], root)
        unpack(symbols[0], root)
        binary = os.path.join(root, "usr/bin/kelvanto-chat")
        report = hardening_report(binary)
        for name in ALWAYS_YES:
            if not report.get(name, "").startswith("yes"):
                faults.append(f"{name}: {report.get(name)!r}")

        debug_files = glob.glob(os.path.join(root, "usr/lib/debug/.build-id/*/*.debug"))
        units = [flags for path in debug_files for flags in compile_flags(path)]
        print(f"{len(units)} compiled units in the debugging symbols")
        if not units:
            faults.append("the debugging symbols name no compiled unit")

        def check_every_unit_has(flag):
            # GCC records some flags with their default value: -fcf-protection=full.
            for flags in units:
                if not any(word == flag or word.startswith(flag + "=") for word in flags.split()):
                    faults.append(f"a unit compiled without {flag}: {flags}")

        if not report.get(STACK_CLASH, "").startswith("yes"):
            print(f"{STACK_CLASH}: {report.get(STACK_CLASH)!r}; checking the compiler flags instead")
            if not report.get(STACK_CLASH, "").startswith("unknown"):
                faults.append(f"{STACK_CLASH}: {report.get(STACK_CLASH)!r}")
            check_every_unit_has("-fstack-clash-protection")

        if not report.get(CONTROL_FLOW, "").startswith("yes"):
            print(f"{CONTROL_FLOW}: {report.get(CONTROL_FLOW)!r}; checking the compiler flags instead")
            check_every_unit_has("-fcf-protection")
            start_file = run("gcc", "-print-file-name=crti.o").stdout.strip()
            if X86_FEATURES in run("readelf", "-n", start_file).stdout:
                faults.append(f"{CONTROL_FLOW} is missing although the start file {start_file} has it")
            else:
                print(f"the C library's start file {start_file} lacks '{X86_FEATURES}'")
            landings = run("objdump", "-d", binary).stdout.count("endbr64")
            print(f"{landings} landing instructions (endbr64) in the program")
            if landings == 0:
                faults.append("no endbr64 in the program: its code was built without -fcf-protection")

    for fault in faults:
        print("FAULT: " + fault)
    print("hardened" if not faults else "NOT hardened")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
