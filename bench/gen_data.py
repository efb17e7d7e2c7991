#!/usr/bin/env python3
"""Deterministic board data for the benchmarks.

usage: gen_data.py callers N OUT [SEED]
       gen_data.py uploadlog N OUT [SEED] [--cfg CFG]

callers:   N records of 64 bytes, no line ends: about one in eight names a caller
           ("NAME from TOWN, ST"), one in five an upload ("NAME.EXT >> uploaded <<
           H:MM PM  N blks"), the rest logon, logoff and activity lines; a few uploads
           have one-digit hours, .COM names, no "M " or no time at all.
uploadlog: N lines as GLEANLOG writes them (path, two blanks, uploader of 1 to 28
           characters without commas, two blanks, "??-??-????", two blanks, "HH:MM AM",
           CR LF); one line in a hundred has a long path that passes column 33;
           every 10000th line logs CHESS.ZIP with a decoy MYCHESS.ZIP between.
"""
import random
import sys

FIRST = ["JOHN", "MARY", "ALAN", "SUE", "BOB", "KATE", "LEE", "TOM", "ANN", "RAY", "EVA", "JIM"]
LAST = ["DOE", "SMITH", "JONES", "BAKER", "MILLER", "STONE", "WOLFE", "PARK", "HILL", "ROSS"]
TOWNS = ["ANYTOWN, ST", "RIVERDALE, NY", "OAKVILLE, CA", "LAKESIDE, MI", "HILLTOP, TX"]
EXTS = ["ZIP", "ARC", "LZH", "TXT", "EXE"]
ACTIVITY = ["  Logged on at 9:41 PM", "  Logged off", "  Read 12 messages", "  Downloaded FILE.ZIP",
            "  Entered a message", "  Paged the sysop", "  Changed password", "  Left a comment"]


def rec(text):
    raw = text.encode("ascii")[:64]
    return raw + b" " * (64 - len(raw))


def name(r):
    return "%s %s" % (r.choice(FIRST), r.choice(LAST))


def upload_time(r):
    return "%d:%02d %s" % (r.randint(1, 12), r.randint(0, 59), r.choice(["AM", "PM"]))


def upload_record(r):
    kind = r.random()
    base = "%s%04d" % (r.choice(["GAME", "UTIL", "DOC", "PIC", "SND"]), r.randint(0, 9999))
    if kind < 0.03:
        return rec(" %s.COM >> uploaded << %s  %d blks" % (base[:7], upload_time(r), r.randint(1, 999)))
    if kind < 0.04:
        return rec(" %s.%s >> uploaded << no time" % (base, r.choice(EXTS)))
    if kind < 0.045:
        return rec(" %s.%s >> uploaded <<" % (base, r.choice(EXTS)))
    return rec(" %s.%s >> uploaded << %s  %d blks" % (base, r.choice(EXTS), upload_time(r), r.randint(1, 999)))


def callers(n, out, seed):
    r = random.Random(seed)
    with open(out, "wb") as f:
        chunk = []
        for _ in range(n):
            x = r.random()
            if x < 0.125:
                chunk.append(rec("%s from %s" % (name(r), r.choice(TOWNS))))
            elif x < 0.325:
                chunk.append(upload_record(r))
            else:
                chunk.append(rec(r.choice(ACTIVITY)))
            if len(chunk) >= 8192:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk))


def uploader(r):
    s = name(r)
    if r.random() < 0.3:
        s += " " + r.choice(LAST)
    return s[:28]


def log_line(r, i):
    if i % 10000 == 0:
        path = "C:\\BBS\\UP%d\\CHESS.ZIP" % (i // 10000 % 7)
    elif i % 10000 == 5000:
        path = "C:\\BBS\\UP\\MYCHESS.ZIP"
    elif r.random() < 0.01:
        path = "C:\\BBS\\UPLOADS\\ARCHIVE\\OLD\\%s%04d.%s" % (r.choice(["GAME", "UTIL"]), r.randint(0, 9999), r.choice(EXTS))
    else:
        path = "C:\\BBS\\UPLOADS\\%s%04d.%s" % (r.choice(["GAME", "UTIL", "DOC"]), r.randint(0, 9999), r.choice(EXTS))
    t = "%02d:%02d %s" % (r.randint(1, 12), r.randint(0, 59), r.choice(["AM", "PM"]))
    return ("%s  %s  ??-??-????  %s\r\n" % (path, uploader(r), t)).encode("ascii")


def uploadlog(n, out, seed):
    r = random.Random(seed)
    with open(out, "wb") as f:
        chunk = []
        for i in range(1, n + 1):
            chunk.append(log_line(r, i))
            if len(chunk) >= 8192:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk))


CFG = b"The Bench Board\r\n4\r\n{C1\r\n{C2\r\n{C3\r\n{C4\r\n3\r\nLatest uploads\r\n\"Files, newest last\"\r\nEnjoy\r\nBULLET7\r\n"


def main(argv):
    if len(argv) < 4 or argv[1] not in ("callers", "uploadlog"):
        sys.stderr.write(__doc__)
        return 2
    kind, n, out = argv[1], int(argv[2]), argv[3]
    rest = argv[4:]
    seed = int(rest.pop(0)) if rest and not rest[0].startswith("--") else 1
    if kind == "callers":
        callers(n, out, seed)
    else:
        uploadlog(n, out, seed)
        if rest[:1] == ["--cfg"] and len(rest) > 1:
            with open(rest[1], "wb") as f:
                f.write(CFG)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
