#!/usr/bin/env python3
"""Builds the application's .ico from square artwork images, one per size.

Four images, in this order: 16, 32 and 128 pixels as 32-bit bitmaps with an AND mask, and
256 pixels as an 8-bit RGBA PNG (the form Windows expects for the largest size).
ImageMagick does the scaling; the icon container is written here so that its layout is exact.
"""
import argparse
import struct
import subprocess

BITMAP_SIZES = (16, 32, 128)
PNG_SIZE = 256


def scaled(convert, source, size, output_format):
    # No time stamps or profiles in the PNG: the same artwork always gives the same bytes.
    return subprocess.run(
        [convert, source, "-strip", "-define", "png:exclude-chunk=date,time",
         "-background", "none", "-resize", f"{size}x{size}!", "-depth", "8", output_format],
        check=True, stdout=subprocess.PIPE).stdout


def bitmap_entry(rgba, size):
    """A DIB icon image: header (height doubled for the mask), BGRA rows bottom-up, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = [rgba[y * size * 4:(y + 1) * size * 4] for y in range(size)]
    pixels = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for row in reversed(rows):
        mask_row = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = row[x * 4:x * 4 + 4]
            pixels += bytes((b, g, r, a))
            if a < 128:  # transparent where the mask bit is set
                mask_row[x // 8] |= 0x80 >> (x % 8)
        mask += mask_row
    return header + bytes(pixels) + bytes(mask)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--convert", default="convert")
    parser.add_argument("--image", action="append", default=[], metavar="SIZE=FILE",
                        help="artwork drawn for one size; other sizes are scaled from --source")
    parser.add_argument("--source", required=True, help="artwork for the sizes without their own")
    parser.add_argument("output")
    args = parser.parse_args()
    artwork = {int(size): path for size, path in (item.split("=", 1) for item in args.image)}

    def source_for(size):
        return artwork.get(size, args.source)

    images = [(size, bitmap_entry(scaled(args.convert, source_for(size), size, "RGBA:-"), size))
              for size in BITMAP_SIZES]
    images.append((PNG_SIZE, scaled(args.convert, source_for(PNG_SIZE), PNG_SIZE, "PNG32:-")))

    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, data in images:
        edge = 0 if size == 256 else size  # the format records 256 as 0
        entries += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(args.output, "wb") as out:
        out.write(directory + entries + b"".join(data for _, data in images))


if __name__ == "__main__":
    main()
