#!/usr/bin/env python3
"""Breaks the file layer's error handling on purpose, one change at a time,
and checks that the tests notice.

The changes are found in the sources, not listed: each condition of an `if`
negated, each statement that is only a call dropped (rollbacks, closes,
syncs), and each assignment of a constant dropped (flag resets). Each one is
built into a copy of the tree (the checkout itself is never touched), only
the core test program is rebuilt, and it must fail. A change that gives the
very same object code cannot be seen by anything (code for another system);
the few others no test can see here are listed below with the reason.

Usage: tools/mutate-fileio.py [--build DIR] [--jobs N] [--list] [FILE...]
"""

import argparse
import filecmp
import glob
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Every source of the file layer, as it stands when the run starts.
DEFAULT_FILES = sorted(os.path.relpath(path, ROOT) for path in glob.glob(os.path.join(ROOT, "fileio", "*.cpp")))

# (file, kind, pattern found in the changed text, why no test can see it).
# Matched by text, not by line, so the list survives edits around them.
EQUIVALENT = [
    ("fileio/FileWrite.cpp", "drop", r"^(result\.)?status = Status::success\(\);$",
     "the comparison's only caller reaches it with the open's success in the result"),
    ("fileio/FileWrite.cpp", "drop", r"^notice\.clear\(\);$",
     "ApplyJournalOfFile, which it ends with, clears the notice first too"),
    ("fileio/FileWrite.cpp", "drop", r"^seen = 0;$",
     "the comparison's only caller passes a fresh result, whose size found starts at 0"),
    ("fileio/ByteFields.cpp", "drop", r"^value = 0;$",
     "the eight shifts by 8 push every earlier bit out of the 64"),
    ("fileio/JournalRecovery.cpp", "drop", r"^error = EIO;$",
     "the size was checked just before; a read cut short leaves bytes that do not add up to the new sum, "
     "so the file counts as not holding the new bytes either way"),
    ("fileio/JournalRecovery.cpp", "drop", r"^\(void\)lock\.close\(\);$",
     "POSIX removes an open file, and the lock closes with its object right after (Windows needs it)"),
    ("fileio/Journal.cpp", "drop", r"^\(void\)m_file\.close\(\);$",
     "the journal's file closes with its SaveJournal at the end of the same save, and every open closes "
     "what was open first"),
    ("fileio/Journal.cpp", "drop", r"^m_path\.clear\(\);$",
     "the path left set only makes the destructor remove a name already removed; telling would take "
     "another instance making the same journal in between"),
    ("fileio/Journal.cpp", "drop", r"^m_committed = false;$",
     "after remove() the destructor finds nothing to remove either way"),
    ("fileio/JournalRecovery.cpp", "drop", r"^notice\.clear\(\);$",
     "its only caller clears the notice just before"),
    ("fileio/Journal.cpp", "drop", r"^std::this_thread::sleep_for\(",
     "it only paces the tries while another instance's restore removes the journal it took; a test that "
     "made the tries outrun that restore would be one of timing"),
    ("fileio/NewFile.cpp", "drop", r"^notice\.clear\(\);$",
     "its only caller passes the notice of a fresh result"),
    ("fileio/PageAdvice.cpp", "negate", r"^start != nullptr && last > first$",
     "advice only: the pages read the same with or without it"),
    ("fileio/GamePath.cpp", "drop", r"^current\.clear\(\);$",
     "the string was just moved from, which leaves it empty in libstdc++"),
    ("fileio/OsFilePosix.cpp", "drop", r"^\(void\)sys::fcntl\(fd, F_SETFL",
     "a regular file reads and writes the same with O_NONBLOCK set"),
    ("fileio/Versions.cpp", "drop", r"^status = Status::success\(\);$",
     "every caller passes a fresh status"),
    ("fileio/Versions.cpp", "drop", r"^kept = false;$",
     "its only caller, SaveVersions' keeper, passes a flag that is still false"),
    ("fileio/WholeFile.cpp", "drop", r"^RemoveLeftoverTemporaries\(path\);$",
     "its only caller, a restore, makes the save whole first, which removes them too"),
    ("fileio/Sha256.cpp", "negate", r"^__get_cpuid\(1,",
     "which code computes the digest: both give the same one (Sha256.BothWaysGiveTheSameDigest)"),
    ("fileio/Sha256.cpp", "negate", r"^kHasShaInstructions && !g_portableOnly$",
     "which code computes the digest: both give the same one (Sha256.BothWaysGiveTheSameDigest)"),
    ("fileio/OsFile.cpp", "drop", r"^errno = 0;$",
     "every failing call sets errno; the reset only guards a call that does not"),
]


@dataclass
class Mutant:
    file: str
    kind: str  # "negate" or "drop"
    line: int
    text: str  # what was changed, on one line
    start: int
    end: int
    replacement: str


def mask(source):
    """The source with comments, strings, characters and preprocessor lines
    blanked (newlines kept), so that offsets stay the same."""
    out = list(source)
    i, n = 0, len(source)
    at_line_start = True
    def blank(start, end):
        for k in range(start, end):
            if source[k] != "\n":
                out[k] = " "

    def line_end(start):
        end = source.find("\n", start)
        return n if end < 0 else end

    while i < n:
        c = source[i]
        if at_line_start and c == "#":
            j = line_end(i)
            while source[j - 1] == "\\" and j < n:  # continued on the next line
                j = line_end(j + 1)
            blank(i, j)
            i = j
            continue
        if source.startswith("//", i):
            j = line_end(i)
            blank(i, j)
            i = j
            continue
        if source.startswith("/*", i):
            j = source.find("*/", i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
            continue
        if c in "\"'":
            j = i + 1
            while j < n and source[j] != c:
                j += 2 if source[j] == "\\" else 1
            blank(i + 1, min(j, n))
            i = j + 1
            at_line_start = False
            continue
        at_line_start = c == "\n" or (at_line_start and c in " \t")
        i += 1
    return "".join(out)


def closing(masked, open_at):
    depth = 0
    for i in range(open_at, len(masked)):
        if masked[i] in "([{":
            depth += 1
        elif masked[i] in ")]}":
            depth -= 1
            if depth == 0:
                return i
    return -1


def one_line(text):
    return " ".join(text.split())


def line_of(source, offset):
    return source.count("\n", 0, offset) + 1


def if_conditions(path, source, masked):
    for m in re.finditer(r"\bif\s*\(", masked):
        open_at = m.end() - 1
        close_at = closing(masked, open_at)
        if close_at < 0:
            continue
        start = open_at + 1
        # `if (init; condition)`: the condition is after the last top-level ';'.
        depth = 0
        for i in range(open_at + 1, close_at):
            if masked[i] in "([{":
                depth += 1
            elif masked[i] in ")]}":
                depth -= 1
            elif masked[i] == ";" and depth == 0:
                start = i + 1
        condition = source[start:close_at]
        lead = len(condition) - len(condition.lstrip())
        body = condition.strip()
        yield Mutant(path, "negate", line_of(source, start + lead), one_line(body), start + lead,
                     start + lead + len(body), "!(" + body + ")")


CALL = re.compile(r"(\(void\)\s*)?[A-Za-z_][\w:]*(\s*(\.|->)\s*[A-Za-z_]\w*)*\s*\(")
ASSIGN = re.compile(r"[A-Za-z_][\w.]*(->\w+)*\s*=\s*(?P<value>[^=].*)$", re.S)
CONSTANT = re.compile(r"-?\d+|true|false|nullptr|E[A-Z0-9]+|[\w:]*Status::success\(\)|\{\}")
NOT_A_CALL = {"if", "for", "while", "switch", "return", "sizeof", "static_assert", "catch"}


def statements(path, source, masked):
    """Statements that start a line inside a function body: calls whose result
    is not used, and assignments of a constant."""
    for m in re.finditer(r"(?m)^[ \t]+(?=\S)", masked):
        start = m.end()
        before = masked[:start].rstrip()
        if masked[start] in "{}" or not (before.endswith((";", "{", "}")) or re.search(r"\belse$", before)):
            continue  # not where a statement starts
        # Up to the first ';' outside brackets; a brace first means a block.
        depth, end = 0, -1
        for i in range(start, len(masked)):
            ch = masked[i]
            if ch in "([":
                depth += 1
            elif ch in ")]":
                depth -= 1
            elif ch in "{}" and depth == 0:
                break
            elif ch == ";" and depth == 0:
                end = i + 1
                break
        if end < 0:
            continue
        text = masked[start:end - 1].strip()
        call = CALL.match(text)
        if call:
            word = re.match(r"(\(void\)\s*)?([A-Za-z_]\w*)", text).group(2)
            close_at = closing(text, call.end() - 1)
            if word in NOT_A_CALL or close_at != len(text) - 1:
                continue
        else:
            assign = ASSIGN.match(text)
            if not assign or not CONSTANT.fullmatch(assign.group("value").strip()):
                continue
        original = source[start:end]
        blank = "".join("\n" if ch == "\n" else "" for ch in original)
        yield Mutant(path, "drop", line_of(source, start), one_line(original), start, end, ";" + blank)


def inside_function(masked, offset):
    """Whether `offset` lies inside a function's braces (not a namespace's)."""
    depth_function = 0
    stack = []
    for m in re.finditer(r"[{}]", masked[:offset]):
        if m.group() == "{":
            head = masked[max(0, m.start() - 200):m.start()].rstrip()
            stack.append(not re.search(r"\bnamespace(\s+[\w:]+)?$", head))
        elif stack:
            stack.pop()
    depth_function = sum(stack)
    return depth_function > 0


def find_mutants(path):
    source = open(os.path.join(ROOT, path), encoding="utf-8").read()
    masked = mask(source)
    found = [mu for mu in list(if_conditions(path, source, masked)) + list(statements(path, source, masked))
             if inside_function(masked, mu.start)]
    found.sort(key=lambda mu: mu.start)
    return source, found


def equivalent_reason(mutant):
    for file, kind, pattern, reason in EQUIVALENT:
        if file == mutant.file and kind == mutant.kind and re.search(pattern, mutant.text):
            return reason
    return None


# The 64 MB kill loop takes a minute and goes through the same code as the
# 1 MB one, which stays.
TEST_FILTER = "-*SixtyFourMegabytes*"


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def source_files():
    """The checkout's files, new ones included; every file outside build/
    and .git/ where git is not at hand."""
    try:
        listed = run(["git", "ls-files", "-co", "--exclude-standard"], cwd=ROOT)
        if listed.returncode == 0:
            return [name for name in listed.stdout.split("\n") if name]
    except OSError:
        pass
    names = []
    for folder, subfolders, files in os.walk(ROOT):
        subfolders[:] = [d for d in subfolders if os.path.join(folder, d) not in
                         (os.path.join(ROOT, "build"), os.path.join(ROOT, ".git"))]
        names += [os.path.relpath(os.path.join(folder, f), ROOT) for f in files]
    return names


class Tree:
    """A copy of the sources with its own build folder, for one worker."""

    def __init__(self, build, index, jobs):
        self.src = os.path.join(build, "src%d" % index)
        self.bin = os.path.join(build, "bin%d" % index)
        self.jobs = jobs
        for name in source_files():
            source = os.path.join(ROOT, name)
            target = os.path.join(self.src, name)
            if not os.path.isfile(source):
                continue
            if not os.path.exists(target) or not filecmp.cmp(source, target, shallow=False):
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copy2(source, target)

    def configure(self):
        result = run(["cmake", "-S", self.src, "-B", self.bin, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=",
                      "-DCMAKE_CXX_FLAGS=-O1", "-DKARBEN_BUILD_EDITOR=OFF", "-DKARBEN_BUILD_BENCH=OFF", "-DKARBEN_PRECOMPILE_FILEIO=ON"])
        if result.returncode != 0:
            sys.exit("configure failed:\n" + result.stdout)

    def object_of(self, path):
        return os.path.join(self.bin, os.path.dirname(path), "CMakeFiles", "karben_fileio.dir",
                            os.path.basename(path) + ".o")

    def build(self, target, jobs=None):
        return run(["ninja", "-C", self.bin, "-j", str(jobs or self.jobs), target])

    def tests(self, timeout):
        """Runs the tests with their temporary folders in a folder of this
        tree's own, emptied afterwards, and no file over 1 GB: a change
        that makes a write loop endless must not fill the disk."""
        program = os.path.join(self.bin, "tests", "core_tests")
        # Short: the tests' messages shorten a long path, which one test
        # then looks for whole.
        scratch = tempfile.mkdtemp(prefix="karben-mutation-")
        # The journals a broken change left would meet the next run's saves.
        state = os.path.join(self.bin, "tests", "state")
        shutil.rmtree(state, ignore_errors=True)
        limit = 1 << 30

        def limits():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        env = dict(os.environ, TMPDIR=scratch)
        self.output = ""
        try:
            result = run([program, "--gtest_fail_fast", "--gtest_brief=1", "--gtest_filter=" + TEST_FILTER],
                         cwd=scratch, timeout=timeout, env=env,
                         preexec_fn=limits, start_new_session=True)
            self.output = result.stdout
            if result.returncode == 0:
                return "survived"
            failed = re.search(r"^\[  FAILED  \] (\S+)", result.stdout, re.M)
            self.caught_by = failed.group(1) if failed else "exit %d" % result.returncode
            return "caught"
        except subprocess.TimeoutExpired:
            self.caught_by = "the timeout"
            return "caught"  # hangs: a test that never ends fails CI as surely
        finally:
            shutil.rmtree(scratch, ignore_errors=True)

    def write(self, path, text):
        with open(os.path.join(self.src, path), "w", encoding="utf-8") as out:
            out.write(text)


def try_mutant(tree, sources, mutant, timeout):
    source = sources[mutant.file]
    tree.write(mutant.file, source[:mutant.start] + mutant.replacement + source[mutant.end:])
    try:
        rel = os.path.relpath(tree.object_of(mutant.file), tree.bin)
        if tree.build(rel).returncode != 0:
            return "no build"
        if filecmp.cmp(tree.object_of(mutant.file), tree.baseline[mutant.file], shallow=False):
            return "same code"
        if tree.build("core_tests").returncode != 0:
            return "no build"
        return tree.tests(timeout)
    finally:
        tree.write(mutant.file, source)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("files", nargs="*", default=DEFAULT_FILES)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "mutation"))
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("KARBEN_JOBS", os.cpu_count() or 2)))
    parser.add_argument("--timeout", type=int, default=120, help="most seconds for one run of the tests")
    parser.add_argument("--list", action="store_true", help="only list the changes")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)

    started = time.monotonic()
    sources, mutants = {}, []
    for path in args.files:
        sources[path], found = find_mutants(path)
        mutants += found
    if args.list:
        for mu in mutants:
            print("%s:%d %s: %s" % (mu.file, mu.line, mu.kind, mu.text))
        print("%d changes" % len(mutants))
        return 0

    workers = max(1, min(args.jobs, len(mutants)))
    os.makedirs(args.build, exist_ok=True)
    trees = [Tree(args.build, i, max(1, args.jobs // workers)) for i in range(workers)]
    for tree in trees:
        tree.configure()
        for path in args.files:
            tree.write(path, sources[path])
        result = tree.build("core_tests", args.jobs)
        if result.returncode != 0:
            sys.exit("the unchanged tree does not build:\n" + result.stdout[-4000:])
    clean_started = time.monotonic()
    if trees[0].tests(args.timeout) != "survived":
        failed = [line for line in trees[0].output.split("\n") if "Failure" in line or "FAILED" in line]
        sys.exit("the tests fail without any change: fix them first\n" + "\n".join(failed[:20]))
    # A change that makes a loop endless is caught by the timeout: a few
    # times a clean run, so that such changes cost little.
    timeout = min(args.timeout, max(20, 4 * (time.monotonic() - clean_started)))
    print("%d changes in %s; %d at a time, %d s per test run at most" %
          (len(mutants), ", ".join(args.files), workers, timeout), flush=True)
    for tree in trees:
        tree.baseline = {}
        for path in args.files:
            tree.baseline[path] = tree.object_of(path) + ".unchanged"
            shutil.copyfile(tree.object_of(path), tree.baseline[path])

    results = [None] * len(mutants)
    caught_by = [""] * len(mutants)
    free = list(trees)

    def work(index):
        tree = free.pop()
        try:
            tree.caught_by = ""
            results[index] = try_mutant(tree, sources, mutants[index], timeout)
            caught_by[index] = tree.caught_by if results[index] == "caught" else ""
            mu = mutants[index]
            by = " by " + caught_by[index] if caught_by[index] else ""
            print("%-9s %s:%d %s `%s`%s" % (results[index], mu.file, mu.line, mu.kind, mu.text, by), flush=True)
        finally:
            free.append(tree)

    # A mutant's sources live in one tree only: a tree is never shared by two workers.
    with ThreadPoolExecutor(max_workers=workers) as pool:
        list(pool.map(work, range(len(mutants))))

    counts = {"caught": 0, "equivalent": 0, "same code": 0, "no build": 0, "survived": 0}
    for mu, outcome, by in zip(mutants, results, caught_by):
        reason = equivalent_reason(mu)
        if outcome == "survived" and reason:
            outcome = "equivalent"
            print("equivalent  %s:%d %s `%s`: %s" % (mu.file, mu.line, mu.kind, mu.text, reason))
        elif outcome == "survived":
            print("SURVIVED    %s:%d %s `%s`" % (mu.file, mu.line, mu.kind, mu.text))
        elif outcome == "same code":
            print("same code   %s:%d %s `%s` (not built for this system)" % (mu.file, mu.line, mu.kind, mu.text))
        elif reason:
            print("caught, though listed as equivalent: %s:%d `%s` (by %s)" % (mu.file, mu.line, mu.text, by))
        counts[outcome] += 1
    print("-- Summary")
    print("%d changes: %d caught, %d equivalent, %d the same code, %d not built, %d survived (%d s)" %
          (len(mutants), counts["caught"], counts["equivalent"], counts["same code"], counts["no build"],
           counts["survived"], time.monotonic() - started))
    return 1 if counts["survived"] else 0


if __name__ == "__main__":
    sys.exit(main())
