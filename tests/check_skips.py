#!/usr/bin/env python3
"""Prints every test that skipped itself, with its reason, and fails on a skip
that tests/allowed_skips.txt does not declare.

    python3 tests/check_skips.py <JUnit file of ctest --output-junit>

A GoogleTest case gives its reason on the lines after "Skipped" (what follows
GTEST_SKIP() <<); any other test gives it as the last line it prints.  A skip
is allowed when allowed_skips.txt lists the test's name with that reason.  A
skip without a reason is never allowed.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

ALLOWED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "allowed_skips.txt")


def allowed_skips():
    """{test name: reason} from allowed_skips.txt (name, two blanks or more, reason)."""
    allowed = {}
    with open(ALLOWED, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            parts = re.split(r"\s{2,}", line.strip(), maxsplit=1)
            if len(parts) != 2:
                sys.exit(f"{ALLOWED}:{number}: a test name, two blanks, then its reason")
            allowed[parts[0]] = parts[1]
    return allowed


def reason_of(output):
    """The reason a test printed for skipping itself, or "" when it gave none."""
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if re.search(r"(^|: )Skipped$", line):
            reason = []
            for rest in lines[i + 1:]:
                if rest.startswith("[  SKIPPED ]"):
                    break
                reason.append(rest.strip())
            return " ".join(r for r in reason if r)
    rest = [line.strip() for line in lines if line.strip()]
    return rest[-1] if rest else ""


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    allowed = allowed_skips()
    skipped = []
    for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
        skip = case.find("skipped")
        if skip is None or skip.get("message", "").startswith("Unable to find"):
            continue  # ctest counts a missing program as a failure already
        out = case.find("system-out")
        skipped.append((case.get("name"), reason_of(out.text if out is not None and out.text else "")))
    refused = 0
    for name, reason in sorted(skipped):
        ok = reason != "" and allowed.get(name) == reason
        refused += not ok
        mark = "skipped" if ok else "SKIPPED, NOT DECLARED"
        print(f"{mark}: {name}: {reason or '(no reason given)'}")
    if refused:
        print(f"{refused} of {len(skipped)} skipped tests are not declared with that reason "
              f"in tests/allowed_skips.txt", file=sys.stderr)
        return 1
    print(f"{len(skipped)} skipped tests, all declared")
    return 0


if __name__ == "__main__":
    sys.exit(main())
