#!/usr/bin/env python3
"""Registration of Corvel.dll under Wine, read back with `wine reg query`.

Usage: registration_test.py DLL EXPECTED_DUMP

Runs in the test prefix (WINEPREFIX) and leaves the DLL registered
machine-wide again at the end, as the other tests expect it. The classes and
GUIDs come from the expected type-library dump, not from the code's table.
"""

import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

LIBID = "{B74AE57C-0929-4C7E-BB4D-BCD4E9C30C23}"
MACHINE = r"HKEY_LOCAL_MACHINE\Software\Classes"
USER = r"HKEY_CURRENT_USER\Software\Classes"

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def wine(*args):
    return subprocess.run(["wine", *args], capture_output=True, text=True, errors="replace")


def classes(expected_dump):
    found = []
    for line in open(expected_dump, encoding="utf-8"):
        m = re.match(r'type \d+ kind=coclass name=(\w+) guid=(\{[-0-9A-F]+\}) flags=\S+ functions=0 help="([^"]*)"', line)
        if m:
            found.append(m.groups())
    return found


def run_batch(name, keys):
    """Output of one `reg query KEY /s` per key, run in one Wine session; a
    session that dies before its last line is run again."""
    path = os.path.join(os.getcwd(), name)
    with open(path, "w") as bat:
        bat.write("@echo off\r\n" + "".join(f'reg query "{k}" /s\r\n' for k in keys) + "echo ##end\r\n")
    try:
        for _ in range(3):
            out = wine("cmd", "/c", name).stdout
            if "##end" in out:
                return out
        raise RuntimeError(f"reg query session {name} never finished")
    finally:
        os.unlink(path)


def query_all(keys, sessions=6):
    """Every key below each of `keys` with its values, read with `reg query`
    in a few Wine sessions side by side: {KEY IN UPPER CASE: {value name: data}};
    keys that do not exist are missing."""
    chunks = [c for c in (keys[i::sessions] for i in range(sessions)) if c]
    with concurrent.futures.ThreadPoolExecutor(len(chunks)) as pool:
        outputs = list(pool.map(run_batch, [f"query{n}.bat" for n in range(len(chunks))], chunks))
    result = {}
    for out in outputs:
        values = None
        for line in out.splitlines():
            line = line.rstrip("\r")
            if line.startswith("HKEY_"):
                values = result.setdefault(line.upper(), {})
            elif values is not None and line.startswith("    "):
                parts = line.strip().split("    ")
                values[parts[0]] = parts[2] if len(parts) > 2 else ""
            elif not line:
                values = None
    return result


def class_keys(root, progid, clsid):
    return [f"{root}\\CLSID\\{clsid}", f"{root}\\{progid}"]


def expect_registered(root, table, server, label):
    keys = [k for name, clsid, _ in table for k in class_keys(root, "Corvel." + name, clsid)]
    # Wine's reg now and then leaves a key out of its output under load; a
    # mismatch is read once more before it counts.
    for _ in range(3):
        bad = mismatches(root, table, server, query_all(keys))
        if not bad:
            break
    for b in bad[:10]:
        print("     " + b)
    check(not bad, f"{label}: the 40 classes with every key and value")


def mismatches(root, table, server, got):
    bad = []
    for name, clsid, description in table:
        progid = "Corvel." + name
        c = f"{root}\\CLSID\\{clsid}"
        want = {
            c: {"(Default)": description},
            c + r"\InprocServer32": {"(Default)": server, "ThreadingModel": "Apartment"},
            c + r"\ProgID": {"(Default)": progid},
            c + r"\Version": {"(Default)": "1.0"},
            c + r"\TypeLib": {"(Default)": LIBID},
            f"{root}\\{progid}": {"(Default)": description},
            f"{root}\\{progid}\\Clsid": {"(Default)": clsid},
        }
        for key, values in want.items():
            if got.get(key.upper()) != values:
                bad.append(f"{key}: expected {values}, found {got.get(key.upper())}")
    return bad


def expect_absent(root, table, label):
    keys = [k for name, clsid, _ in table for k in class_keys(root, "Corvel." + name, clsid)]
    left = sorted(query_all(keys))
    for k in left[:10]:
        print("     still there: " + k)
    check(not left, f"{label}: no key of the 40 classes remains")


def typelib_registration():
    """The values of each key of the library's registration, keyed by the path below its version."""
    base = rf"HKEY_CLASSES_ROOT\TypeLib\{LIBID}".upper()
    return {k[len(base):]: v for k, v in query_all([base]).items()}


def main():
    dll, expected = sys.argv[1], sys.argv[2]
    table = classes(expected)
    check(len(table) == 40, "the expected dump lists 40 coclasses")
    server = wine("winepath", "-w", dll).stdout.strip()
    check(" " not in server, "the DLL path has no blank, so InprocServer32 holds it in full")

    def regsvr32(*args):
        r = wine("regsvr32", "/s", *args, server)
        return r.returncode

    try:
        check(regsvr32() == 0, "regsvr32 succeeds")
        check(regsvr32() == 0, "regsvr32 succeeds a second time")
        expect_registered(MACHINE, table, server, "machine-wide")
        tl = typelib_registration()
        check(tl.get(r"\1.0\409\WIN64", {}).get("(Default)") == server,
              "the type library is registered for locale 0x409 and win64 at the DLL's path")
        check(tl.get(r"\1.0", {}).get("(Default)") == "Corvel", "the type library's version key names it Corvel")

        check(regsvr32("/u") == 0, "regsvr32 /u succeeds")
        expect_absent(MACHINE, table, "after /u")
        check(not typelib_registration(), "after /u the type library is unregistered")
        check(regsvr32("/u") == 0, "regsvr32 /u of an unregistered DLL succeeds")

        check(regsvr32("/n", "/i:user") == 0, "regsvr32 /n /i:user succeeds")
        expect_registered(USER, table, server, "per user")
        expect_absent(MACHINE, table, "per user leaves machine-wide")
        check(regsvr32("/u", "/n", "/i:user") == 0, "regsvr32 /u /n /i:user succeeds")
        expect_absent(USER, table, "after per-user /u")

        check(regsvr32("/n", "/i:USER") == 0, "the per-user switch ignores case")
        expect_registered(USER, table, server, "per user, upper case")
        check(regsvr32("/u", "/n", "/i:USER") == 0, "per-user /u in upper case succeeds")

        check(regsvr32("/n", "/i:other") == 0, "any other command line registers machine-wide")
        expect_registered(MACHINE, table, server, "DllInstall with another command line")
        expect_absent(USER, table, "DllInstall with another command line leaves the user's keys")
        # A path with a blank is registered in its short form.
        spaced_dir = os.path.join(os.getcwd(), "con blanco")
        os.makedirs(spaced_dir, exist_ok=True)
        spaced = os.path.join(spaced_dir, "Corvel.dll")
        shutil.copyfile(dll, spaced)
        spaced_win = wine("winepath", "-w", spaced).stdout.strip()
        check(wine("regsvr32", "/s", spaced_win).returncode == 0, "regsvr32 of a DLL in a folder with a blank")
        key = rf"{MACHINE}\CLSID\{table[0][1]}\InprocServer32"
        short = query_all([key]).get(key.upper(), {}).get("(Default)", "")
        check(short and " " not in short and short.upper().endswith("CORVEL.DLL"),
              f"InprocServer32 holds the short form of that path ({short})")
    finally:
        # The other tests rely on the machine-wide registration.
        regsvr32()
        subprocess.run(["wineserver", "-w"])
    print(f"== done: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
