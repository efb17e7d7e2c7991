#!/usr/bin/env python3
# Writes examples/CALLERS: a week of a small board's caller log, fixed 64-byte
# records without line ends, as the board software leaves it. Besides the
# ordinary evenings it holds the records that show how GLEANLOG reads a log:
#   - caller names with blanks around them, in mixed case, and one of exactly 28
#     characters (the longest that POSTMAKR can cut out of the upload log);
#   - "FROM" in capitals, which is not a caller record;
#   - times of one and two hour digits (7:15 PM is logged as 07:15 PM);
#   - a .COM file: its "M " comes before the time's, so its time is its name;
#   - an upload whose time has no AM/PM, which gets an empty time;
#   - a full 8.3 name (12 characters) and a file uploaded twice;
#   - a half-written last record (the board was still writing), never read.
# The uploads come after their caller's record, so POSTMAKR can cut every line.
import os

RECORDS = [
    "==================== 03-13-1989 ====================",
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
    "==================== 03-14-1989 ====================",
    "ANN LEE from HILLTOP, ST",
    "  Logged on 11:47 AM  9600 baud",
    " PATCH.LZH >> uploaded << 11:52 AM  40 blks",
    "  Downloaded GAME1234.ZIP",
    "  Logged off 12:05 PM",
    "BOB JONES from SOMEPLACE, ST",
    "  Logged on 1:30 PM   2400 baud",
    "  Bulletin 7 read",
    "  Read mail FROM SYSOP",
    "  Logged off 1:41 PM",
    "PAUL KIM from LAKESIDE, ST",
    "  Logged on 6:15 PM   2400 baud",
    " ANSIVIEW.ZIP >> uploaded << 6:20 PM  31 blks",
    " BBSLIST.TXT >> uploaded << 6:26 PM  14 blks",
    "  Paged the sysop, no answer",
    "  Logged off 6:40 PM",
    "    Jim McCoy    from Deep Space, ST",
    "  Logged on 8:02 PM   1200 baud",
    " TREKTRIV.ZIP >> uploaded << 8:14 PM  27 blks",
    "  Logged off 8:33 PM",
    "==================== 03-15-1989 ====================",
    "BARTHOLOMEW VANDERSCHMIDT JR from MIDDLETON, ST",
    "  Logged on 10:12 AM  2400 baud",
    " TERMINAL.ZIP >> uploaded << 10:20 AM  210 blks",
    "  Logged off 10:41 AM",
    "LINDA PARK from EASTWOOD, ST",
    "  Logged on 12:00 PM  9600 baud",
    " RECIPES.TXT >> uploaded << 12:06 PM  18 blks",
    " COOKBOOK.ZIP >> uploaded << 12:15 PM  64 blks",
    "  Logged off 12:30 PM",
    "OSCAR DIAZ from WESTFIELD, ST",
    "  Logged on 3:44 PM   2400 baud",
    "  Upload aborted: BIGDEMO.ZIP",
    "  Logged off 3:59 PM",
    "MARY SMITH from OTHERTOWN, ST",
    "  Logged on 9:05 PM   1200 baud",
    " STARS.GIF >> uploaded << 9:09 PM  55 blks",
    "  Logged off 9:20 PM",
    "==================== 03-16-1989 ====================",
    "TOM BAKER from NORTHGATE, ST",
    "  Logged on 1:05 AM   2400 baud",
    " NIGHTOWL.ZIP >> uploaded << 1:12 AM  33 blks",
    "  Logged off 1:30 AM",
    "KAREN WHITE from SOUTHPORT, ST",
    "  Logged on 5:50 PM   2400 baud",
    " CHESS.ZIP >> uploaded << 6:02 PM  91 blks",
    " OPENINGS.TXT >> uploaded << 6:09 PM  8 blks",
    "  Logged off 6:25 PM",
    "GEORGE HILL from GREENVILLE, ST",
    "  Logged on 7:40 PM   2400 baud",
    " CLOCK.ZIP >> uploaded << 19:52  5 blks",
    "  Logged off 8:01 PM",
    "==================== 03-17-1989 ====================",
    "NANCY CLARK from BAYVIEW, ST",
    "  Logged on 10:30 AM  9600 baud",
    " WEATHER.ZIP >> uploaded << 10:36 AM  47 blks",
    " TIDES.DAT >> uploaded << 10:41 AM  12 blks",
    "  Logged off 10:55 AM",
    "RAY ADAMS from FAIRVIEW, ST",
    "  Logged on 4:15 PM   1200 baud",
    "  Downloaded TERMINAL.ZIP",
    "  Logged off 4:48 PM",
    "SUE TAYLOR from RIDGEWAY, ST",
    "  Logged on 8:20 PM   2400 baud",
    " FONTS.ARC >> uploaded << 8:27 PM  76 blks",
    " PRINTER.DOC >> uploaded << 8:35 PM  15 blks",
    " LABELS.ZIP >> uploaded << 8:44 PM  22 blks",
    "  Logged off 9:02 PM",
    "==================== 03-18-1989 ====================",
    "ED MORGAN from OAKDALE, ST",
    "  Logged on 2:10 PM   2400 baud",
    " ASTRO.ZIP >> uploaded << 2:18 PM  58 blks",
    "  Logged off 2:40 PM",
    "JOHN DOE from ANYTOWN, ST",
    "  Logged on 7:05 PM   2400 baud",
    " GAME1235.ZIP >> uploaded << 7:11 PM  125 blks",
    "  Logged off 7:29 PM",
    "FRAN LOPEZ from CEDAR HILLS, ST",
    "  Logged on 11:15 PM  9600 baud",
    " MIDI.LZH >> uploaded << 11:24 PM  39 blks",
    " DRUMS.ZIP >> uploaded << 11:38 PM  44 blks",
    "  Logged off 11:52 PM",
    "==================== 03-19-1989 ====================",
    "HANK YOUNG from PINE BLUFF, ST",
    "  Logged on 9:00 AM   2400 baud",
]

# The board had begun the next record when the log was copied.
PARTIAL = "  Logged on 9:00 AM"


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "CALLERS")
    with open(out, "wb") as f:
        for text in RECORDS:
            assert len(text) <= 64, text
            f.write(text.ljust(64).encode("ascii"))
        f.write(PARTIAL.encode("ascii"))


if __name__ == "__main__":
    main()
