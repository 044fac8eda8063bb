#!/usr/bin/env python3
"""Runs the commands of a README as written, and fails on the first that fails.

    python3 examples/check_readme.py <README> <build folder> [--with-scipy]

The commands are the ```sh blocks of the README.  They run in order in one
bash shell that starts in a copy of the checkout (its top entries linked, and
build/release the build folder given), as a reader runs them from the
checkout after `bash scripts/build`.  The scratch folders they name under
/tmp/ are made under a private folder instead, so that runs do not meet.
Each command must end with 0, or with the code N that its trailing comment
states as "exit code N".  A few commands are not run, each for the reason
that NOT_RUN gives, which is printed.

With --with-scipy the ```python blocks run too, in their turn, with
Debian's /usr/bin/python3 (their /tmp/ folders moved as the commands' are);
without SciPy there the check skips itself (exit code 77).  The ```octave blocks are shown, not run.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PYTHON = "/usr/bin/python3"

# Commands that the check does not run, and why.
NOT_RUN = [
    (r"^bash scripts/test$", "the sanitizer build and the whole test suite: what CI runs"),
    (r"^bash scripts/example$", "builds the optimised programs; the example tests run the same examples on this build"),
    (r"apt-get install", "installs Debian packages"),
    (r"bench/problems/compare\.py", "the whole comparison takes a long while; the test bench_problems runs it on one problem"),
]


def blocks(path):
    """[(language, first line number, [lines])] of the fenced blocks of a README."""
    found, current = [], None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            fence = re.match(r"^```\s*(\w*)\s*$", line)
            if fence and current is None:
                current = (fence.group(1), number + 1, [])
            elif fence:
                found.append(current)
                current = None
            elif current is not None:
                current[2].append(line)
    if current is not None:
        sys.exit(f"{path}: a block is not closed")
    return found


def commands(first, lines):
    """[(line number, command text)] of a shell block: continued lines joined, here-documents kept whole."""
    out, i = [], 0
    while i < len(lines):
        number, text = first + i, lines[i]
        while text.endswith("\\") and i + 1 < len(lines):
            i += 1
            text += "\n" + lines[i]
        heredoc = re.search(r"<<-?\s*'?(\w+)'?", text)
        if heredoc:
            while i + 1 < len(lines):
                i += 1
                text += "\n" + lines[i]
                if lines[i].strip() == heredoc.group(1):
                    break
        i += 1
        if text.strip() and not text.strip().startswith("#"):
            out.append((number, text))
    return out


def expected_status(command):
    m = re.search(r"#[^'\"\n]*\bexit code (\d+)", command.splitlines()[0])
    return int(m.group(1)) if m else 0


def checkout_copy(work, build):
    """A folder that looks like the checkout: its top entries linked, build/release the build."""
    copy = os.path.join(work, "checkout")
    os.makedirs(os.path.join(copy, "build"))
    for entry in os.listdir(ROOT):
        if entry not in (".git", "build"):
            os.symlink(os.path.join(ROOT, entry), os.path.join(copy, entry))
    os.symlink(build, os.path.join(copy, "build", "release"))
    return copy


def main():
    args = [a for a in sys.argv[1:] if a != "--with-scipy"]
    with_scipy = "--with-scipy" in sys.argv[1:]
    if len(args) != 2:
        sys.exit(__doc__)
    readme, build = os.path.abspath(args[0]), os.path.abspath(args[1])
    name = os.path.relpath(readme, ROOT)
    found = blocks(readme)
    if with_scipy:
        if not any(lang == "python" for lang, _, _ in found):
            sys.exit(f"{name} has no python block")
        if subprocess.run([PYTHON, "-c", "import scipy.io"], capture_output=True).returncode != 0:
            print(f"SciPy is not installed for {PYTHON}")
            return 77
    work = tempfile.mkdtemp(prefix="tlm_readme.")
    try:
        checkout = checkout_copy(work, build)
        scratch = os.path.join(work, "tmp")
        os.makedirs(scratch)
        script = ["set -u", "cd " + shlex.quote(checkout)]
        run = {}
        for lang, first, lines in found:
            if lang == "sh":
                for number, command in commands(first, lines):
                    head = command.splitlines()[0].split("#")[0].strip()
                    reason = next((r for p, r in NOT_RUN if re.search(p, head)), None)
                    if reason:
                        print(f"not run: {name}:{number}: {command.splitlines()[0]}  ({reason})")
                        continue
                    run[number] = command
                    script += [command.replace("/tmp/", scratch + "/"),
                               f"__s=$?; [ $__s -eq {expected_status(command)} ] || "
                               f"{{ echo \"__FAILED__ {number} $__s\"; exit 1; }}"]
            elif lang == "python" and with_scipy:
                snippet = os.path.join(work, f"block_{first}.py")
                with open(snippet, "w", encoding="utf-8") as f:
                    f.write("\n".join(lines).replace("/tmp/", scratch + "/") + "\n")
                run[first] = "\n".join(lines)
                script += [f"{PYTHON} {shlex.quote(snippet)}",
                           f"__s=$?; [ $__s -eq 0 ] || {{ echo \"__FAILED__ {first} $__s\"; exit 1; }}"]
        if not run:
            sys.exit(f"{name} has no command to run")
        result = subprocess.run(["bash", "-c", "\n".join(script)], capture_output=True, text=True,
                                stdin=subprocess.DEVNULL)
        sys.stdout.write(result.stdout.replace("__FAILED__", "failed at line"))
        sys.stderr.write(result.stderr)
        failed = re.search(r"__FAILED__ (\d+) (\d+)", result.stdout)
        if failed:
            number, status = int(failed.group(1)), failed.group(2)
            print(f"{name}:{number}: ended with exit code {status} (expected "
                  f"{expected_status(run[number])}):\n{run[number]}", file=sys.stderr)
            return 1
        if result.returncode != 0:
            print(f"{name}: the commands ended with exit code {result.returncode}", file=sys.stderr)
            return 1
        print(f"{name}: {len(run)} commands ran as written")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
