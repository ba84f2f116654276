#!/usr/bin/env python3
"""Writes examples/every-kind/every-kind.vlj and media.json: a version-5
project with a clip of every kind the importer knows. Run from anywhere:
    python3 tools/examplegen/every_kind.py
The output is committed; run this again after changing it."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "examples", "every-kind")


def fourcc(code):
    v = 0
    for ch in code:
        v = (v << 8) | ord(ch)
    return v - (1 << 32) if v >= (1 << 31) else v  # written as a signed number


def section(tag, lines):
    return ["[%s]" % tag] + lines


def file_rec(fid, ftype, kind, name, rect, title="", type_data=None, colour_mode=0):
    td = type_data or [0] * 16
    out = section("FILE", [
        "FileID=%d" % fid, "TypeData=" + ",".join(map(str, td)), "FileType=%d" % fourcc(ftype),
        "DiskChar=", "SpareChar=", "Sequence=0", "ColorMode=%d" % colour_mode, "Kind=%d" % kind,
        "Handle=none", "Title=" + title])
    out += section("FNAM", ["Name=" + name])
    out += section("FDAT", ["Rect=%d,%d,%d,%d" % tuple(rect), "Frames=0", "Rate=30", "Depth=24"] +
                   ["%s=0" % k for k in ("Flags", "Alpha", "Audio", "Channels", "Bits", "Field",
                                         "Pixel", "Locked", "Still", "Interlaced", "Inverted",
                                         "Alias", "Offset", "Pulldown", "Reverse", "Loop", "Hold",
                                         "Frame", "Blend", "Created")] +
                   ["Codec=", "Format=", "Comment="])
    return out


def clip_rec(serial, clip_id, file_id, points, title="", rate="100.0", direction=0,
             duration=-1, has_range=True, more_markers=0, aspect_lock=1):
    mark = 1 if has_range else 0
    return section("CLIP", [
        "Serial=%d" % serial, "SourceMark=%d" % mark, "SourceEnd=%d" % mark, "Flags=0", "Group=0",
        "ClipID=%d" % clip_id, "FileID=%d" % file_id, "Track=0", "Label=0",
        "Direction=%d" % direction, "Audio=0", "Video=0", "Rate=" + rate,
        "Points=" + ",".join(map(str, points)), "Gain=0", "Volume=0", "Duration=%d" % duration,
        "TimeScale=30", "OutAdjust=0", "LayerTest=0", "FootageTest=0",
        "AspectLock=%d" % aspect_lock, "Reel=", "Color=0", "Title=" + title, "Spare=0",
        "MoreMarkers=%d" % more_markers, "MarkerList=none", "Reserved=none", "Tail=0"])


def points(in_point, out_point, markers=()):
    numbered = [-1] * 10
    for number, time in markers:
        numbered[number] = time
    return [in_point, out_point] + numbered


SERIAL = [0]


def item(clip_id, name, folder=False):
    SERIAL[0] += 1
    return section("PRJL", [
        "Serial=%d" % SERIAL[0], "ClipID=%d" % clip_id, "Folder=%d" % (1 if folder else 0),
        "Open=0", "Sort=0", "Strings=0", "Shown=0", "Selected=0", "Position=0,0",
        "Children=none", "Reserved=none", "Name=%d,%s" % (len(name) + 1, name), "Bounds=0,0,0,0",
        "Comment=", "Scene=", "Shot=", "Log=", "Columns=" + ",".join(["0"] * 64),
        "Widths=" + ",".join(["0"] * 16), "View=0", "Icon=0", "Spare=0,0,0"])


def items(entries):
    """entries: (clip_id, name) or (name, [children]) for a bin."""
    out = section("PJLN", ["Count=%d" % len(entries)])
    for e in entries:
        if isinstance(e[1], list):
            out += item(0, e[0], folder=True) + items(e[1])
        else:
            out += item(e[0], e[1])
    return out


def track(tag, clips):
    out = section(tag, ["Count=%d" % len(clips)])
    for clip_id, start, end in clips:
        out += section(tag, [
            "ClipID=%d" % clip_id, "Flags=0", "Start=%d" % start, "End=%d" % end, "Link=none",
            "Group=none"] + ["%s=0" % k for k in ("Audio", "Video", "Opacity", "Fade", "Pan",
                                                   "Volume", "Label")] +
            ["Handles=0,0,0,0,0,0,0,0"] +
            ["%s=0" % k for k in ("Selected", "Locked", "Hidden", "Muted", "Solo", "Sync", "Snap",
                                  "Ripple", "FadeIn", "FadeOut", "Blend", "Top", "Left", "Right",
                                  "Speed")] +
            ["Corners=0,0,0,0,0,0", "First=none", "Second=none", "Filters=none",
             "Transition=none", "Channel=0", "Keys=none", "Layer=0", "Order=0", "Depth=0",
             "Motion=0", "Still=0", "Still2=0", "Tail=none"])
    return out


def timeline(markers, extra):
    numbered = [-1] * 10
    for number, time in markers:
        numbered[number] = time
    keys = ["Zoom=1", "Scroll=0", "Work=0", "WorkEnd=900"] + ["K%d=0" % i for i in range(32)]
    out = section("PFC0", ["Version=1", "Start=0", "Length=900",
                           "Markers=" + ",".join(map(str, numbered))] + keys +
                  ["Colors=0,0,0,0,0,0", "Reserved=0,0,0,0,0,0,0,0"])
    out += section("MRKT", ["Count=%d" % len(extra)]) + section("TMLM", [str(t) for t in extra])
    return out


def main():
    late_in = 116 * 60 * 30  # 116 minutes into its source: the clip "starts late"
    lines = section("HEAD", ["FileCode=VLMP", "Version=5", "Build=96", "Platform=PWIN"])
    lines += section("PTYP", ["Mode=1", "Editing=0", "Preset=none", "AudioRate=48000",
                              "Timebase=30"] + ["S%d=0" % i for i in range(8)])
    lines += section("PVID", ["Compressor=0", "Codec=none", "Width=720", "Height=480", "Depth=24",
                              "FrameRate=30"] + ["V%d=0" % i for i in range(7)] +
                     ["Table=" + ",".join(["0"] * 256)])
    blue = [0, 0, 255, 255] + [0] * 12  # red, green, blue, alpha
    lines += file_rec(1, "AVI ", 1, "C:\\Media\\beach.avi", (0, 0, 720, 480))
    lines += file_rec(2, "AVI ", 1, "C:\\Media\\lost.avi", (0, 0, 720, 480))
    lines += file_rec(3, "PNGf", 1, "C:\\Media\\Stills\\poster.png", (0, 0, 360, 240))
    lines += file_rec(4, "WAVE", 2, "C:\\Media\\music.wav", (0, 0, 0, 0))
    lines += file_rec(5, "COLR", 1, "Color Matte", (0, 0, 360, 240), "Blue matte", blue, 8)
    lines += file_rec(6, "Ttl5", 1, "Opening title", (0, 0, 640, 120), "Opening title")
    lines += file_rec(7, "BLAK", 1, "Black Video", (0, 0, 720, 480))
    lines += file_rec(8, "BARS", 1, "Bars and Tone", (0, 0, 720, 480))
    lines += file_rec(9, "LEAD", 1, "Counting Leader", (0, 0, 720, 480))
    lines += clip_rec(1, 100, 1, points(0, 150, [(0, 60), (1, 120)]), "Beach", duration=300,
                      more_markers=2)
    lines += clip_rec(2, 101, 2, points(0, 90), "Lost take", duration=300)
    lines += clip_rec(3, 102, 3, points(-1, -1), "Poster", has_range=False)
    lines += clip_rec(4, 103, 4, points(0, 300), "Music", duration=600)
    lines += clip_rec(5, 104, 5, points(-1, -1), "Blue matte", has_range=False)
    lines += clip_rec(6, 105, 6, points(-1, -1), "", has_range=False)
    lines += clip_rec(7, 106, 7, points(-1, -1), "Black", has_range=False)
    lines += clip_rec(8, 107, 8, points(-1, -1), "Bars", has_range=False)
    lines += clip_rec(9, 108, 9, points(-1, -1), "Leader", has_range=False)
    # A clip's in and out points count at its own speed: the source is the
    # points x rate / 100, and the clip lasts out - in on the timeline. Beach
    # reversed plays source frames 30 to 120 in 180 frames, Beach fast the
    # whole 300 in 150.
    lines += clip_rec(10, 109, 1, points(60, 240), "Beach reversed", rate="50.0", direction=1,
                      duration=300)
    lines += clip_rec(11, 110, 1, points(0, 150), "Beach fast", rate="200.0", duration=300)
    lines += clip_rec(12, 111, 1, points(late_in, late_in + 90), "Late", duration=late_in + 300)
    lines += section("CLPD", ["ClipID=100"]) + section("MRKC", ["Count=2"])
    lines += section("CLPM", ["15", "135"])
    lines += timeline([(0, 0), (3, 450)], [300, 600])
    lines += items([("Footage", [(100, "Beach"), (101, "Lost take"),
                                 ("Stills", [(102, "Poster")])]),
                    ("Generated", [(104, "Blue matte"), (105, "Opening title")]),
                    (103, "Music")])
    lines += track("TRK4", [(103, 0, 600)])
    lines += track("TRK1", [(100, 0, 150), (101, 150, 240), (102, 240, 300), (109, 300, 480),
                            (110, 480, 630)])
    lines += track("TRK3", [(104, 0, 60), (105, 60, 150), (106, 150, 180), (107, 180, 240),
                            (108, 240, 300)])
    lines += track("TRK0", [(111, 630, 720)])
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "every-kind.vlj"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
    media = {"media": [
        {"path": "C:\\Media\\beach.avi", "width": 720, "height": 480,
         "pixel_aspect": [648, 720], "duration": [300, 30], "flags": 0},
        {"path": "C:\\Media\\Stills\\poster.png", "width": 360, "height": 240,
         "pixel_aspect": [1, 1], "duration": [0, 30], "flags": 0},
        {"path": "C:\\Media\\music.wav", "width": 0, "height": 0,
         "pixel_aspect": [1, 1], "duration": [600, 30], "flags": 0}]}
    with open(os.path.join(OUT, "media.json"), "w") as f:
        json.dump(media, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
