#!/usr/bin/env python3
"""Randomised robustness run of tarngen: random and mutated formulas, problem
files and option values, each run with small search bounds and a time limit.

    tools/fuzz.py TARNGEN [--minutes M] [--seed S] [--jobs J] [--keep DIR]

Build TARNGEN with the sanitizers for the strongest check:

    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_JEMALLOC=OFF \\
          -DCMAKE_CXX_FLAGS='-fsanitize=address,undefined -fno-sanitize-recover=undefined'
    cmake --build build-asan -j 8 --target tarngen
    tools/fuzz.py build-asan/tarngen --minutes 10

A run fails when it ends by a signal, with a status other than 0 and 1, with a
sanitizer report, with a raw C++ exception text on standard error, or when it
does not end within its time limit although its search is bounded. Failing inputs are kept in DIR (default
fuzz-failures/) as shell scripts that repeat the run.
"""

import argparse
import concurrent.futures
import os
import random
import shlex
import subprocess
import sys
import tempfile
import time

KEYWORDS = ["CR", "WCR", "SCR", "UNR", "UNC", "NFP", "WN", "SN", "UN",
            "GCR", "GWCR", "GSCR", "GUNR", "GUNC", "GNFP"]
TWO = ["COM", "LCOM", "CE", "NE", "GCOM", "GLCOM", "GCE", "GNE", "Com", "LCom"]
RELATIONS = ["->", "->*", "->+", "->=", "->!", "<-", "*<-", "+<-", "=<-", "!<-", "<-!",
             "<->", "<->*", "->e", "->e*", "->be", "->be+", "-||->", "<-||-", "join", "meet",
             "=", "→", "←*", "↔*", "→ε", "⇻", "↓", "↑", "!←"]
PREDICATES = ["NF", "WN", "SN", "CR", "WCR", "SCR", "UNR", "NFP"]
CONNECTIVES = [" & ", " | ", " => ", " <=> ", " ∧ ", " ∨ ", " ⇒ ", " ⇔ "]
NOISE = ["(", ")", "[", "]", "{", "}", ",", "~", "¬", "+", "-", "!", "=", ">", "<", " ",
         "\t", "\n", "x", "0", "9", "forall", "exists", "∀", "∃", "{+", "[0", "\u00e9",
         "\ud7ff", "\U0001F600", "\x7f", "99999999999999999999999"]


class Gen:
    def __init__(self, rng):
        self.r = rng
        self.deep_file = False

    def names(self, bound):
        return bound if bound else ["x"]

    def lst(self):
        k = self.r.randint(0, 3)
        return "[" + ",".join(str(self.r.randint(0, 3)) for _ in range(k)) + "]"

    def relexpr(self, d):
        if d <= 0 or self.r.random() < 0.5:
            return self.r.choice(RELATIONS)
        c = self.r.random()
        if c < 0.2:
            return "~ " + self.relexpr(d - 1)
        if c < 0.4:
            return "(" + self.relexpr(d - 1) + ")"
        return self.relexpr(d - 1) + self.r.choice([" & ", " | ", " => ", " <=> "]) + self.relexpr(d - 1)

    def atom(self, bound, d):
        v = self.names(bound)
        c = self.r.random()
        if c < 0.3:
            return f"{self.r.choice(v)} {self.r.choice(RELATIONS)} {self.r.choice(v)}"
        if c < 0.45:
            return f"{self.r.choice(PREDICATES)}({self.r.choice(v)})"
        if c < 0.6:
            return self.r.choice(KEYWORDS)
        if c < 0.7:
            return f"{self.r.choice(TWO)}({self.lst()},{self.lst()})"
        if c < 0.8:
            return f"{self.r.choice(['INF', 'FIN', 'Inf', 'Fin'])}({self.relexpr(2)}, {self.r.choice(v)})"
        if c < 0.9:
            return f"{self.lst()} ({self.formula(bound, d - 1)})"
        return "{+" + str(self.r.randint(0, 3)) + "} (" + self.formula(bound, d - 1) + ")"

    def formula(self, bound, d):
        if d <= 0:
            return self.atom(bound, 0)
        c = self.r.random()
        if c < 0.25:
            names = [self.r.choice("xyzuvw") for _ in range(self.r.randint(1, 2))]
            q = self.r.choice(["forall", "exists", "∀", "∃"])
            return f"{q} {', '.join(names)} ({self.formula(bound + names, d - 1)})"
        if c < 0.35:
            return self.r.choice(["~", "¬", "~ "]) + self.formula(bound, d - 1)
        if c < 0.7:
            k = self.r.randint(2, 4)
            op = self.r.choice(CONNECTIVES)
            return "(" + op.join(self.formula(bound, d - 1) for _ in range(k)) + ")"
        return self.atom(bound, d)

    def deep(self):
        n = self.r.choice([10, 100, 1000, 5000, 9999, 10000, 10001, 20000])
        c = self.r.random()
        if c < 0.25:
            return "(" * n + "CR" + ")" * n
        if c < 0.5:
            return "~" * n + "CR"
        if c < 0.7:
            # Each link of a long chain over unions of truth values costs in
            # proportion to the links before it: past a thousand, runs are slow.
            return " => ".join(["CR"] * min(n, 1000))
        if c < 0.8:
            return " <=> ".join(["CR"] * self.r.randint(2, 30))
        if c < 0.9:
            return "forall x (exists y (" * min(n, 4000) + "x -> y" + "))" * min(n, 4000)
        return "{+1} " * min(n, 8) + "CR"

    def mutate(self, text):
        s = list(text)
        for _ in range(self.r.randint(1, 4)):
            c = self.r.random()
            if c < 0.4 and s:
                del s[self.r.randrange(len(s))]
            elif c < 0.8:
                s.insert(self.r.randint(0, len(s)), self.r.choice(NOISE))
            elif s:
                i = self.r.randrange(len(s))
                j = min(len(s), i + self.r.randint(1, 10))
                s[i:j] = s[i:j] * 2
        return "".join(s)

    def term(self, syms, vs, d):
        if d <= 0 or self.r.random() < 0.4:
            pool = [n for n, a in syms if a == 0] + vs
            return self.r.choice(pool) if pool else "a"
        n, a = self.r.choice(syms)
        if a == 0:
            return n
        return n + "(" + ",".join(self.term(syms, vs, d - 1) for _ in range(a)) + ")"

    def problem(self):
        syms = [("a", 0), ("b", 0), ("f", 1), ("g", 2)]
        syms = self.r.sample(syms, self.r.randint(1, 4))
        if all(a > 0 for _, a in syms):
            syms.append(("c", 0))
        vs = ["x", "y"]
        rules = []
        for _ in range(self.r.randint(0, 3)):
            rules.append(self.term(syms, vs, 2) + " -> " + self.term(syms, [], 2))
        parts = []
        c = self.r.random()
        if c < 0.2:
            parts.append("(PROBLEM COMMUTATION)")
            for _ in range(2):
                parts.append("(VAR x y)")
                parts.append("(RULES " + " ".join(rules) + ")")
        elif c < 0.35:
            parts.append("(SIG (f s -> s) (a -> s) (g s s -> s))")
            parts.append("(RULES " + " ".join(r.replace("x", "z") for r in rules if "b" not in r) + ")")
        else:
            if self.r.random() < 0.8:
                parts.append("(VAR x y)")
            if self.r.random() < 0.5:
                parts.append("(SIG " + " ".join(f"({n} {a})" for n, a in syms) + ")")
            parts.append("(RULES " + " ".join(rules) + ")")
        if self.r.random() < 0.3:
            parts.append("(COMMENT " + self.r.choice(["a (nested) comment", "((x))", "é"]) + ")")
        text = "\n".join(parts) + "\n"
        c = self.r.random()
        if c < 0.3:
            text = self.mutate(text)
        elif c < 0.35:
            # Deep terms test the reader; deciding with a rule 1,000 deep is
            # slow work, so the run gets no candidates (see one()).
            text = "(VAR x)(RULES " + "f(" * self.r.choice([10, 999, 1000, 1001, 5000]) + "x" + \
                   ")" * self.r.choice([10, 1000, 5000]) + " -> a)"
            self.deep_file = True
        elif c < 0.4:
            text = text.encode("utf-8", "surrogatepass")[: self.r.randint(0, len(text))].decode(
                "utf-8", "ignore") + self.r.choice(["\udcff", "\x00", "\u00e9"])
        return text

    # Without a signature option (or with an empty one) a search that finds
    # nothing grows the signature for ever, so such runs may time out.
    def options(self):
        o = []
        bounded = True
        if self.r.random() < 0.9:
            sig = self.r.choice(["a 0", "a 0 b 0", "a 0 f 1", "a 0 g 2", "a 0 b 0 f 1", "", "f 1",
                                 "a 0 f x", "a 0 a 1"])
            o += ["-S", sig]
            bounded = sig != ""
        elif self.r.random() < 0.5:
            sig = self.r.choice(["0 1", "0 0 2", "", "3"])
            o += ["-a", sig]
            bounded = sig != ""
        else:
            bounded = False
        o += ["-D", str(self.r.choice([0, 0, 1]))]
        o += ["-R", str(self.r.choice([0, 1, 1, 2]))]
        # Values that widen the search (-r 3 raises -R to 3) are left out: they
        # make runs slow, not interesting.
        for flag in ["-n", "-r", "-v", "-s", "-A", "-j"]:
            if self.r.random() < 0.12:
                o += [flag, self.r.choice(["0", "1", "2", "-1", "9223372036854775807",
                                           "99999999999999999999", "x", ""])]
        if self.r.random() < 0.2:
            o.append("--history")
        if self.r.random() < 0.1:
            o.append("-l")
        return o, bounded


BAD_TEXTS = ["AddressSanitizer", "runtime error:", "LeakSanitizer", "ThreadSanitizer",
             "std::", "terminate called", "what():", "Segmentation", "vector::", "basic_string"]


def one(binary, seed, timeout):
    rng = random.Random(seed)
    g = Gen(rng)
    with tempfile.TemporaryDirectory() as d:
        c = rng.random()
        if c < 0.55:
            formula = g.formula([], rng.randint(0, 4))
        elif c < 0.75:
            formula = g.mutate(g.formula([], rng.randint(0, 3)))
        elif c < 0.85:
            formula = g.deep()
        else:
            formula = rng.choice(KEYWORDS) + rng.choice(["", " & ~CR", " | [1] CR", " & COM([0],[1])"])
        opts, bounded = g.options()
        files = []
        for k in range(rng.choice([0, 0, 1, 1, 2])):
            p = os.path.join(d, f"p{k}.trs")
            with open(p, "w", encoding="utf-8", errors="surrogatepass") as fh:
                fh.write(g.problem())
            files.append(p)
        if g.deep_file:
            opts += ["-n", "0"]
        args = opts + [formula] + files
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:abort_on_error=0",
                   UBSAN_OPTIONS="print_stacktrace=1")
        t0 = time.time()
        try:
            r = subprocess.run([binary] + args, capture_output=True, timeout=timeout, env=env)
            status, err = r.returncode, r.stderr.decode("utf-8", "replace")
        except subprocess.TimeoutExpired:
            status, err = None, "timed out"
        elapsed = time.time() - t0
        why = None
        if status is None:
            why = "timeout" if bounded else None
        elif status < 0:
            why = f"signal {-status}"
        elif status not in (0, 1):
            why = f"status {status}"
        else:
            for b in BAD_TEXTS:
                if b in err:
                    why = f"stderr contains {b!r}"
                    break
        contents = {}
        if why:
            for p in files:
                with open(p, "rb") as fh:
                    contents[os.path.basename(p)] = fh.read()
        return seed, why, args, files, contents, err, elapsed


def keep(dirname, seed, why, args, files, contents, err):
    os.makedirs(dirname, exist_ok=True)
    base = os.path.join(dirname, f"seed-{seed}")
    os.makedirs(base, exist_ok=True)
    for name, data in contents.items():
        with open(os.path.join(base, name), "wb") as fh:
            fh.write(data)
    shown = [os.path.basename(a) if a in files else a for a in args]
    with open(os.path.join(base, "run.sh"), "w", encoding="utf-8", errors="surrogatepass") as fh:
        fh.write("#!/bin/sh\n# " + why + "\ncd \"$(dirname \"$0\")\"\n\"${TARNGEN:-tarngen}\" " +
                 " ".join(shlex.quote(a) for a in shown) + "\n")
    with open(os.path.join(base, "stderr.txt"), "w", encoding="utf-8") as fh:
        fh.write(err)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--seed", type=int, default=int(time.time()))
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--keep", default="fuzz-failures")
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)
    deadline = time.time() + 60 * a.minutes
    runs = failures = 0
    slowest = (0.0, None)
    seed = a.seed
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        pending = set()
        while time.time() < deadline or pending:
            while time.time() < deadline and len(pending) < 2 * a.jobs:
                pending.add(pool.submit(one, binary, seed, a.timeout))
                seed += 1
            done, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for f in done:
                s, why, args, files, contents, err, elapsed = f.result()
                runs += 1
                if elapsed > slowest[0]:
                    slowest = (elapsed, s)
                if why:
                    failures += 1
                    keep(a.keep, s, why, args, files, contents, err)
                    print(f"FAIL seed {s}: {why}", flush=True)
    print(f"{runs} runs from seed {a.seed}, {failures} failures; slowest {slowest[0]:.1f} s (seed {slowest[1]})")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
