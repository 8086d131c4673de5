#!/usr/bin/env python3
"""Plants faults in the library one at a time and asks whether the test binary notices.

    tools/plant_faults.py run TREE BUILD OUT.jsonl [--sample 80] [--seed 11]
    tools/plant_faults.py run TREE BUILD OUT.jsonl --every-test
    tools/plant_faults.py compare BEFORE.jsonl AFTER.jsonl
    tools/plant_faults.py sole OUT.jsonl

run: TREE is a git checkout of its own (its src/ is edited in place and put back with git after each
fault), BUILD a build folder of it configured with CMake. The faults are sampled reproducibly from
src/: a flipped comparison (< and <=), a wrong sign, an off-by-one (+ 1 as + 2), min for max, && for
||, == for !=, a constant 10 % off. For each, vantrel_tests is rebuilt and run fail-fast, the suites
of the fault's own folder first; the fault is caught when a test fails, crashes or hangs. A fault
that does not compile counts for neither side. Faults already in OUT are not run again, so an
interrupted run resumes. The same seed draws the same faults from the lines that two trees share, so
two test suites are compared by running each against the same sample, even across small code edits.

--every-test runs the whole suite for each fault instead, without stopping at the first failure, so
that OUT lists every test that notices it (a crash still ends the run where it happens).

compare: the catch rate of each file, and the faults the first caught and the second did not.
sole: from an --every-test run, the tests that are the only catch of some fault, and the tests that
catch nothing alone (what deleting each would cost on that sample).
"""
import argparse
import hashlib
import json
import os
import pathlib
import re
import subprocess
import sys
import time

# Win32 code is not built on Linux.
SKIP = {"src/support/platform_win32.cpp"}
SWAP = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "+": "-", "-": "+", "min": "max", "max": "min",
        "&&": "||", "||": "&&", "==": "!=", "!=": "=="}
OPERATORS = [
    ("comparison", re.compile(r"(?<=[\w\)\]] )(<=|>=|<|>)(?= [\w\(\-])")),
    ("sign", re.compile(r"(?<=[\w\)\]] )([+\-])(?= [\w\(])")),
    ("off-by-one", re.compile(r"(?<=[+\-] )(1)(?![\d.eEfx])")),
    ("min-max", re.compile(r"std::(min|max)\b")),
    ("logic", re.compile(r"(?<= )(&&|\|\|)(?= )")),
    ("constant", re.compile(r"(?<![\w.])(\d+\.\d+)(?!\d)")),
    ("equality", re.compile(r"(?<= )(==|!=)(?= )")),
]
# Suites to run first for a fault in each folder of src/ (the rest run after them).
FIRST = {
    "colour": "ColourMath*:*Forward*:*Inverse*",
    "icc": "*Profile*:*Malformed*:*ToneCurve*:*Clut*:*Writer*:*Real*",
    "eval": "*Forward*:*Inverse*:*Search*:*Table*:*Gamut*:*MultiInk*:*Real*",
    "it8": "Cgats*:*It8*",
}


def candidates(tree):
    found = []
    for path in sorted(tree.glob("src/**/*.cpp")):
        name = str(path.relative_to(tree))
        if name in SKIP:
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            text = line.strip()
            if not text or text.startswith(("//", "#", "*", "static_assert")) or "<<" in text or "template" in text:
                continue
            if any(t in text for t in ("std::vector<", "std::array<", "std::pair<", "_cast<")):
                continue  # template brackets, not comparisons
            for kind, pattern in OPERATORS:
                for m in pattern.finditer(line):
                    token = m.group(1)
                    new = ("2" if kind == "off-by-one" else repr(round(float(token) * 1.1 + 0.01, 6))
                           if kind == "constant" else SWAP[token])
                    found.append({"file": name, "line": number, "kind": kind, "old": line,
                                  "new": line[:m.start(1)] + new + line[m.end(1):]})
    return found


def sample(tree, count, seed):
    """At most one fault per file until every file has one, then a second per file. The order comes
    from a hash of each fault's own text, so an edit elsewhere in src/ leaves the other faults drawn."""
    def key(fault):
        text = f"{seed}:{fault['file']}:{fault['old'].strip()}:{fault['kind']}:{fault['new'].strip()}"
        return hashlib.sha1(text.encode()).hexdigest(), fault["line"]
    pool = sorted(candidates(tree), key=key)
    picked, per_file = [], {}
    for limit in (1, 2):
        for fault in pool:
            if len(picked) == count:
                break
            if fault not in picked and per_file.get(fault["file"], 0) < limit:
                picked.append(fault)
                per_file[fault["file"]] = per_file.get(fault["file"], 0) + 1
    for i, fault in enumerate(picked):
        fault["id"] = f"f{i:03d}"
    return picked


def build(build_dir):
    return subprocess.run(["cmake", "--build", str(build_dir), "--target", "vantrel_tests", "-j", "2"],
                          capture_output=True, text=True).returncode == 0


def run_tests(build_dir, gtest_filter, fail_fast=True):
    env = dict(os.environ, GTEST_FAIL_FAST="1" if fail_fast else "0")
    try:
        r = subprocess.run([str(build_dir / "tests" / "vantrel_tests"), "--gtest_filter=" + gtest_filter,
                            "--gtest_brief=1"], capture_output=True, text=True, timeout=600, env=env)
    except subprocess.TimeoutExpired:
        return "hang", []
    failed = sorted({l.split("] ", 1)[1].split(" ")[0] for l in r.stdout.splitlines()
                     if l.startswith("[  FAILED  ]")})
    if r.returncode == 0:
        return "passed", []
    return ("failed" if failed else f"crashed ({r.returncode})"), failed


def run(args):
    tree, build_dir, out = pathlib.Path(args.tree).resolve(), pathlib.Path(args.build).resolve(), pathlib.Path(args.out)
    if subprocess.run(["git", "-C", str(tree), "diff", "--quiet", "--", "src"]).returncode != 0:
        sys.exit(f"{tree}/src has changes of its own; plant faults in a clean checkout")
    done = {json.loads(l)["id"] for l in out.read_text().splitlines() if l.strip()} if out.exists() else set()
    if not build(build_dir):
        sys.exit("the unchanged tree does not build")
    for fault in sample(tree, args.sample, args.seed):
        if fault["id"] in done:
            continue
        source = tree / fault["file"]
        lines = source.read_text().split("\n")
        lines[fault["line"] - 1] = fault["new"]
        started = time.time()
        try:
            source.write_text("\n".join(lines))
            if not build(build_dir):
                result = {"status": "does not compile"}
            else:
                first = None if args.every_test else FIRST.get(fault["file"].split("/")[1])
                how, failed = run_tests(build_dir, first) if first else ("passed", [])
                if args.every_test:
                    how, failed = run_tests(build_dir, "*", fail_fast=False)
                elif how == "passed":
                    how, failed = run_tests(build_dir, "-" + first if first else "*")
                result = {"status": "missed" if how == "passed" else "caught", "how": how, "failed": failed}
        finally:
            subprocess.run(["git", "-C", str(tree), "checkout", "-q", "--", fault["file"]], check=True)
        result.update(id=fault["id"], where=f"{fault['file']}:{fault['line']}", kind=fault["kind"],
                      fault=fault["new"].strip(), seconds=round(time.time() - started))
        with out.open("a") as o:
            o.write(json.dumps(result) + "\n")
        print(result["id"], result["status"], result["where"], result["fault"][:80], flush=True)
    build(build_dir)
    summary(out)


def load(path):
    return {r["id"]: r for r in map(json.loads, pathlib.Path(path).read_text().split("\n")[:-1])}


def summary(path):
    results = load(path).values()
    counted = [r for r in results if r["status"] != "does not compile"]
    caught = sum(r["status"] == "caught" for r in counted)
    print(f"{path}: {caught} of {len(counted)} planted faults caught ({len(results) - len(counted)} did not compile)")


def compare(args):
    before, after = load(args.before), load(args.after)
    for path in (args.before, args.after):
        summary(path)
    lost = [i for i in sorted(before) if before[i]["status"] == "caught" and after.get(i, {}).get("status") == "missed"]
    gained = [i for i in sorted(before) if before[i]["status"] == "missed" and after.get(i, {}).get("status") == "caught"]
    for label, ids in (("caught before, missed after", lost), ("missed before, caught after", gained)):
        print(f"{label}: {len(ids)}")
        for i in ids:
            print(f"  {i} {before[i]['where']} {before[i]['fault'][:90]} (was caught by {before[i]['failed']})")


def sole(args):
    results = [r for r in load(args.out).values() if r["status"] == "caught"]
    alone, anywhere = {}, {}
    for r in results:
        for test in r["failed"]:
            anywhere.setdefault(test, []).append(r["id"])
        if len(r["failed"]) == 1:
            alone.setdefault(r["failed"][0], []).append(r["id"])
    print(f"{len(results)} faults caught; {sum(len(r['failed']) == 1 for r in results)} by one test only")
    for test in sorted(anywhere, key=lambda t: (-len(alone.get(t, [])), t)):
        print(f"  {test}: alone {len(alone.get(test, []))} {alone.get(test, [])}, with others {len(anywhere[test])}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    r = commands.add_parser("run")
    r.add_argument("tree")
    r.add_argument("build")
    r.add_argument("out")
    r.add_argument("--sample", type=int, default=80)
    r.add_argument("--seed", type=int, default=11)
    r.add_argument("--every-test", action="store_true")
    c = commands.add_parser("compare")
    c.add_argument("before")
    c.add_argument("after")
    commands.add_parser("sole").add_argument("out")
    args = parser.parse_args()
    {"run": run, "compare": compare, "sole": sole}[args.command](args)


if __name__ == "__main__":
    main()
