#!/usr/bin/env python3
"""Checks that the C++ lines a commit changes follow the tree's .clang-format.

    scripts/check-format.py [TREE] [COMMIT]

COMMIT (default HEAD) is compared with its parent; for a merge, a line counts as changed
only when it differs from every parent (the lines the merge itself wrote), so that the
merged branches' own commits are not checked again. Only the changed lines are held to the
format, not whole files: a file touched for one line is not reformatted around it. The
files are read from the commit, not from the working tree. Prints what clang-format would
change and fails when anything; exits 77 (a skip for ctest) when TREE is not a git
checkout or the commit has no parent to compare with."""
import difflib
import re
import subprocess
import sys
import tempfile

SKIP = 77
EXTENSIONS = (".cpp", ".cc", ".h", ".hpp", ".mm")


def git(tree, *args, check=True):
    return subprocess.run(["git", "-C", tree, *args], capture_output=True, text=True, check=check)


def changed_lines(tree, parent, commit, path):
    """The line numbers of path in commit that differ from parent."""
    diff = git(tree, "diff", "-U0", "--no-color", parent, commit, "--", path).stdout
    lines = set()
    for m in re.finditer(r"^@@ -\S+ \+(\d+)(?:,(\d+))? @@", diff, re.M):
        start, count = int(m.group(1)), int(m.group(2) or "1")
        lines.update(range(start, start + count))
    return lines


def ranges(lines):
    """Sorted line numbers as (first, last) runs."""
    out = []
    for n in sorted(lines):
        if out and out[-1][1] == n - 1:
            out[-1][1] = n
        else:
            out.append([n, n])
    return out


def main():
    tree = sys.argv[1] if len(sys.argv) > 1 else "."
    commit = sys.argv[2] if len(sys.argv) > 2 else "HEAD"
    if git(tree, "rev-parse", "--git-dir", check=False).returncode != 0:
        print(f"{tree} is not a git checkout: no commit to check")
        return SKIP
    parents = git(tree, "rev-list", "--parents", "-n", "1", commit).stdout.split()[1:]
    if not parents:
        print(f"{commit} has no parent to compare with")
        return SKIP
    names = git(tree, "diff", "--name-only", "--diff-filter=AMR", parents[0], commit).stdout.split("\n")
    config = git(tree, "show", f"{commit}:.clang-format", check=False)
    if config.returncode != 0:
        print(f"{commit} has no .clang-format")
        return 1
    failed = 0
    with tempfile.NamedTemporaryFile("w", suffix=".clang-format") as style:
        style.write(config.stdout)
        style.flush()
        for path in names:
            if not path.endswith(EXTENSIONS):
                continue
            lines = changed_lines(tree, parents[0], commit, path)
            for other in parents[1:]:
                lines &= changed_lines(tree, other, commit, path)
            if not lines:
                continue
            source = git(tree, "show", f"{commit}:{path}").stdout
            args = ["clang-format", f"--style=file:{style.name}", f"--assume-filename={path}"]
            args += [f"--lines={a}:{b}" for a, b in ranges(lines)]
            formatted = subprocess.run(args, input=source, capture_output=True, text=True, check=True).stdout
            if formatted != source:
                failed += 1
                print(f"{path}: changed lines that do not follow .clang-format")
                sys.stdout.writelines(difflib.unified_diff(source.splitlines(True), formatted.splitlines(True),
                                                           f"a/{path}", f"b/{path}", n=1))
    if failed:
        print(f"{failed} file(s) to format: git clang-format {parents[0][:12]}, or clang-format -i --lines=A:B FILE")
        return 1
    print(f"the changed lines of {commit} follow .clang-format")
    return 0




if __name__ == "__main__":
    sys.exit(main())
