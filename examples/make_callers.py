#!/usr/bin/env python3
# Writes examples/CALLERS: a few evenings of a small board's caller log, fixed
# 64-byte records without line ends, as the board software leaves it.
import os

RECORDS = [
    "==================== 03-14-1989 ====================",
    "JOHN DOE from ANYTOWN, ST",
    "  Logged on 7:02 PM   2400 baud",
    "  Read messages 41-47",
    " GAME1234.ZIP >> uploaded << 7:15 PM  123 blks",
    "  Downloaded QMODEM.ARC",
    "  Logged off 7:31 PM",
    "MARY SMITH from OTHERTOWN, ST",
    "  Logged on 8:10 PM   1200 baud",
    " CHESS.ZIP >> uploaded << 8:22 PM  88 blks",
    " SORT.COM >> uploaded << 8:30 PM  9 blks",
    "  Left a message for SYSOP",
    "  Logged off 8:45 PM",
    "SAM WILSON from RIVERSIDE, ST",
    "  Logged on 9:58 PM   2400 baud",
    "  Joined conference 2",
    " UTIL.ARC >> uploaded << 10:04 PM  12 blks",
    " MODEMS.TXT >> uploaded << 10:11 PM  6 blks",
    "  Logged off 10:20 PM",
    "==================== 03-15-1989 ====================",
    "ANN LEE from HILLTOP, ST",
    "  Logged on 11:47 AM  9600 baud",
    " PATCH.LZH >> uploaded << 11:52 AM  40 blks",
    "  Downloaded GAME1234.ZIP",
    "  Logged off 12:05 PM",
    "BOB JONES from SOMEPLACE, ST",
    "  Logged on 1:30 PM   2400 baud",
    "  Bulletin 7 read",
    "  Logged off 1:41 PM",
    "PAUL KIM from LAKESIDE, ST",
    "  Logged on 6:15 PM   2400 baud",
    " ANSIVIEW.ZIP >> uploaded << 6:20 PM  31 blks",
    " BBSLIST.TXT >> uploaded << 6:26 PM  14 blks",
    "  Paged the sysop, no answer",
    "  Logged off 6:40 PM",
    "MARY SMITH from OTHERTOWN, ST",
    "  Logged on 9:05 PM   1200 baud",
    " STARS.GIF >> uploaded << 9:09 PM  55 blks",
    "  Logged off 9:20 PM",
    "==================== 03-16-1989 ====================",
]

def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "CALLERS")
    with open(out, "wb") as f:
        for text in RECORDS:
            assert len(text) <= 64, text
            f.write(text.ljust(64).encode("ascii"))

if __name__ == "__main__":
    main()
