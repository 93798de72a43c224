"""The two programs as they ship: their import tables name only KnownDLLs and API sets, which the
loader never looks for beside the program; their sections lie in the file as in memory, so that
the loader can map them rather than copy them; and their debug information is split off into
NAME.debug beside each, which the program names through its debug link and where a symbolizer
finds the source line of the program's entry.
usage: program_imports.py OBJDUMP NM ADDR2LINE PROGRAM..."""
import os
import re
import subprocess
import sys

# The KnownDLLs of Windows 10 and 11 (HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\
# KnownDLLs), lowercased: these always load from the system's own section.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll",
    "gdi32.dll", "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll",
    "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll",
    "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll",
    "user32.dll", "wldap32.dll", "ws2_32.dll",
}
API_SET = re.compile(r"^(api|ext)-ms-win-[a-z0-9-]+\.dll$")


def objdump(tool, *args):
    r = subprocess.run([tool, *args], capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    return r.stdout


def section_names(tool, path):
    return re.findall(r"^\s*\d+\s+(\S+)\s", objdump(tool, "-h", path), re.M)


def entry_line(nm, addr2line, program):
    """The source line of the program's entry as a symbolizer reads it from the program alone."""
    symbols = objdump(nm, program)
    found = re.search(r"^([0-9a-f]+) T (wWinMain|wmain)$", symbols, re.M)
    assert found, "no entry symbol"
    return objdump(addr2line, "-e", program, "0x" + found.group(1)).strip()


def check(tool, nm, addr2line, program):
    faults = []
    headers = objdump(tool, "-p", program)
    imports = re.findall(r"DLL Name:\s*(\S+)", headers)
    if not imports:
        faults.append("no import table read")
    for name in imports:
        if name.lower() not in KNOWN_DLLS and not API_SET.match(name.lower()):
            faults.append(f"imports {name}, which is neither a KnownDLL nor an API set")
    alignment = dict(re.findall(r"^(FileAlignment|SectionAlignment)\s+([0-9a-fA-F]+)$", headers,
                                re.M))
    if len(alignment) != 2 or alignment["FileAlignment"] != alignment["SectionAlignment"]:
        faults.append(f"its sections are not aligned in the file as in memory: {alignment}")
    sections = section_names(tool, program)
    faults += [f"still carries {s}" for s in sections if s.startswith(".debug_")]
    if ".gnu_debuglink" not in sections:
        faults.append("has no debug link")
    else:
        link = objdump(tool, "-s", "-j", ".gnu_debuglink", program)
        name = os.path.basename(program) + ".debug"
        # Rows of an address and up to four hex words, then two blanks and the text.
        data = bytes.fromhex("".join("".join(line[1:].split("  ")[0].split()[1:])
                                     for line in link.splitlines() if line.startswith(" ")))
        linked = data.split(b"\0")[0].decode(errors="replace")
        if linked != name:
            faults.append(f"its debug link names {linked!r}, not {name}")
    debug = program + ".debug"
    if not os.path.exists(debug):
        faults.append(f"{debug} is missing")
    elif ".debug_info" not in section_names(tool, debug):
        faults.append(f"{debug} has no .debug_info")
    line = entry_line(nm, addr2line, program)
    if not re.search(r"main\.cpp:\d+$", line):
        faults.append(f"its entry's source line is not found: {line!r}")
    return faults


def main():
    tool, nm, addr2line, programs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    faults = [f"{os.path.basename(p)}: {f}" for p in programs
              for f in check(tool, nm, addr2line, p)]
    for f in faults:
        print(f, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
