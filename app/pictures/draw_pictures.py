#!/usr/bin/python3
"""Draws Kelvanto Chat's pictures and writes them next to this script.

Run it by hand after changing a drawing, then commit the files it writes:

    /usr/bin/python3 app/pictures/draw_pictures.py

It needs Pillow (Debian: apt-get install python3-pil) and the Liberation
fonts (Debian: fonts-liberation).  The build never runs it; the program is
built from the committed files:

    network.ico      window icon, 32x32 and 16x16, 16 colours, transparent
    network-32.png   the same two icon images as PNG
    network-16.png
    network-128.png  the same design drawn large, for desktop menus
    logo.jpg         275x122 logo shown in the window
    send.bmp         24x22 16-colour button faces
    close.bmp
    emoticon.bmp

The small pictures are drawn pixel by pixel from character maps, so that
every pixel is chosen by hand; the large icon and the logo are drawn with
simple shapes at four times their size and scaled down for smooth edges.
"""

import os
import struct

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_DIR = "/usr/share/fonts/truetype/liberation"

# The sixteen standard colours; the 4-bit files all use this palette.
PALETTE = [
    (0, 0, 0),        # 0 black
    (128, 0, 0),      # 1 dark red
    (0, 128, 0),      # 2 dark green
    (128, 128, 0),    # 3 olive
    (0, 0, 128),      # 4 navy
    (128, 0, 128),    # 5 purple
    (0, 128, 128),    # 6 teal
    (192, 192, 192),  # 7 light grey
    (128, 128, 128),  # 8 dark grey
    (255, 0, 0),      # 9 red
    (0, 255, 0),      # 10 green
    (255, 255, 0),    # 11 yellow
    (0, 0, 255),      # 12 blue
    (255, 0, 255),    # 13 magenta
    (0, 255, 255),    # 14 cyan
    (255, 255, 255),  # 15 white
]

# Letters used in the character maps below; "." is left alone.
INK = {
    "K": 0,   # black
    "N": 4,   # navy
    "S": 7,   # light grey
    "G": 8,   # dark grey
    "Y": 11,  # yellow
    "B": 12,  # blue
    "C": 14,  # cyan
    "W": 15,  # white
}

CLEAR = None  # a transparent pixel in an icon


def canvas(width, height, fill=CLEAR):
    return [[fill] * width for _ in range(height)]


def stamp(pixels, art, left, top):
    """Copies a character map onto pixels, skipping its "." cells."""
    for y, row in enumerate(art):
        for x, ch in enumerate(row):
            if ch != ".":
                pixels[top + y][left + x] = INK[ch]


def fill_rect(pixels, left, top, right, bottom, colour):
    """Fills the rectangle with corners (left, top) and (right, bottom), inclusive."""
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            pixels[y][x] = colour


def check_art(name, art):
    widths = {len(row) for row in art}
    if len(widths) != 1:
        raise SystemExit(f"{name}: rows of unequal width {sorted(widths)}")


# ---------------------------------------------------------------- writers

def to_image(pixels):
    """An RGBA image of palette pixels; CLEAR cells become transparent."""
    height, width = len(pixels), len(pixels[0])
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for y, row in enumerate(pixels):
        for x, index in enumerate(row):
            if index is not CLEAR:
                image.putpixel((x, y), PALETTE[index] + (255,))
    return image


def palette_bytes():
    return b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)


def info_header(width, height, image_size):
    """A BITMAPINFOHEADER for a 4-bit picture with all sixteen colours."""
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0,
                       image_size, 2835, 2835, 16, 16)


def nibble_rows(pixels):
    """The pixels as 4-bit rows, bottom row first, each padded to 4 bytes."""
    out = bytearray()
    for row in reversed(pixels):
        indices = [0 if i is CLEAR else i for i in row]
        if len(indices) % 2:
            indices.append(0)
        line = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, len(indices), 2))
        out += line + b"\0" * (-len(line) % 4)
    return bytes(out)


def mask_rows(pixels):
    """The 1-bit transparency mask of an icon image, bottom row first (1 = clear)."""
    out = bytearray()
    for row in reversed(pixels):
        line = bytearray((len(row) + 7) // 8)
        for x, index in enumerate(row):
            if index is CLEAR:
                line[x // 8] |= 0x80 >> (x % 8)
        out += line + b"\0" * (-len(line) % 4)
    return bytes(out)


def write_bmp(name, pixels):
    height, width = len(pixels), len(pixels[0])
    bits = nibble_rows(pixels)
    offset = 14 + 40 + 64
    data = (struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
            + info_header(width, height, len(bits)) + palette_bytes() + bits)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def write_ico(name, images):
    """An icon file holding each image as a 16-colour bitmap with its mask."""
    entries, bodies = b"", b""
    offset = 6 + 16 * len(images)
    for pixels in images:
        height, width = len(pixels), len(pixels[0])
        xor, mask = nibble_rows(pixels), mask_rows(pixels)
        body = info_header(width, 2 * height, len(xor) + len(mask)) + palette_bytes() + xor + mask
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4,
                               len(body), offset)
        bodies += body
        offset += len(body)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + entries + bodies)


def write_png(name, image):
    image.save(os.path.join(HERE, name), "PNG", optimize=True)


# ------------------------------------------------------------ window icon
#
# Five computers, one at the top and two rows of two below, joined to a
# blue line that runs down the middle.

COMPUTER_32 = [
    ".KKKKKKKK.",
    ".KWWWWWWK.",
    ".KWWWWWSK.",
    ".KWWWWWSK.",
    ".KWSSSSSK.",
    ".KKKKKKKK.",
    "...KKKK...",
    "KKKKKKKKKK",
    "KWKWKWKWKK",
    "KKKKKKKKKK",
]

COMPUTER_16 = [
    ".KKKK.",
    ".KWWK.",
    ".KWSK.",
    ".KKKK.",
    "GGGGGG",
]


def network_32():
    pixels = canvas(32, 32)
    blue = INK["B"]
    fill_rect(pixels, 15, 8, 16, 26, blue)     # down the middle
    fill_rect(pixels, 6, 14, 25, 15, blue)     # to the middle row
    fill_rect(pixels, 6, 25, 25, 26, blue)     # to the bottom row
    for left, top in ((11, 0), (1, 11), (21, 11), (1, 22), (21, 22)):
        stamp(pixels, COMPUTER_32, left, top)
    return pixels


def network_16():
    pixels = canvas(16, 16)
    blue = INK["B"]
    fill_rect(pixels, 7, 4, 8, 13, blue)
    fill_rect(pixels, 2, 7, 13, 7, blue)
    fill_rect(pixels, 2, 13, 13, 13, blue)
    for left, top in ((5, 0), (0, 5), (10, 5), (0, 11), (10, 11)):
        stamp(pixels, COMPUTER_16, left, top)
    return pixels


def network_large(size=128):
    """The icon's design drawn with shapes, for big sizes."""
    scale = 4
    unit = size * scale / 32.0          # one pixel of the 32x32 design
    image = Image.new("RGBA", (size * scale, size * scale), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)

    def box(x0, y0, x1, y1):
        return [x0 * unit, y0 * unit, x1 * unit, y1 * unit]

    blue, dark_blue = (24, 84, 214, 255), (10, 40, 130, 255)
    for x0, y0, x1, y1 in ((15, 8, 17, 27), (6, 14, 26, 16), (6, 25, 26, 27)):
        draw.rounded_rectangle(box(x0, y0, x1, y1), radius=0.3 * unit, fill=dark_blue)
        draw.rounded_rectangle(box(x0 + 0.2, y0 + 0.2, x1 - 0.2, y1 - 0.2),
                               radius=0.2 * unit, fill=blue)

    black, white, grey = (16, 16, 16, 255), (255, 255, 255, 255), (200, 200, 200, 255)
    for left, top in ((11, 0), (1, 11), (21, 11), (1, 22), (21, 22)):
        def at(x0, y0, x1, y1):
            return box(left + x0, top + y0, left + x1, top + y1)

        # monitor, its screen with a soft shade, and the stand
        draw.rounded_rectangle(at(1, 0, 9, 6), radius=0.8 * unit, fill=black)
        draw.rounded_rectangle(at(2, 1, 8, 5), radius=0.4 * unit, fill=grey)
        draw.rounded_rectangle(at(2, 1, 7.4, 4.4), radius=0.4 * unit, fill=white)
        draw.polygon([(p * unit) for p in (left + 3.5, top + 6, left + 6.5, top + 6,
                                           left + 7, top + 7, left + 3, top + 7)], fill=black)
        # keyboard with two rows of keys
        draw.rounded_rectangle(at(0, 7, 10, 10), radius=0.5 * unit, fill=black)
        draw.rounded_rectangle(at(0.5, 7.5, 9.5, 9.5), radius=0.3 * unit, fill=white)
        for row in range(2):
            for key in range(6):
                x = 0.95 + key * 1.38
                y = 7.85 + row * 0.85
                draw.rectangle(at(x, y, x + 0.95, y + 0.5), fill=black)
    return image.resize((size, size), Image.LANCZOS)


# ------------------------------------------------------------------ logo

def logo(width=275, height=122):
    scale = 4
    w, h = width * scale, height * scale
    image = Image.new("RGB", (w, h), (255, 255, 255))
    draw = ImageDraw.Draw(image)

    # a soft band of colour behind everything
    top, bottom = (246, 250, 255), (222, 234, 250)
    for y in range(h):
        t = y / (h - 1)
        draw.line([(0, y), (w, y)],
                  fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))

    def bubble(x0, y0, x1, y1, tail, body, edge, dots):
        """A rounded speech bubble with a tail at one bottom corner."""
        s = scale
        r = (y1 - y0) * 0.32
        if tail == "left":
            points = [(x0 + 0.20 * (x1 - x0), y1 - 2 * s), (x0 + 0.05 * (x1 - x0), y1 + 0.28 * (y1 - y0)),
                      (x0 + 0.42 * (x1 - x0), y1 - 2 * s)]
        else:
            points = [(x1 - 0.20 * (x1 - x0), y1 - 2 * s), (x1 - 0.05 * (x1 - x0), y1 + 0.28 * (y1 - y0)),
                      (x1 - 0.42 * (x1 - x0), y1 - 2 * s)]
        # shadow
        off = 2.5 * s
        draw.rounded_rectangle([x0 + off, y0 + off, x1 + off, y1 + off], radius=r, fill=(190, 204, 226))
        draw.polygon([(x + off, y + off) for x, y in points], fill=(190, 204, 226))
        # edge, then body
        e = 2 * s
        draw.rounded_rectangle([x0 - e, y0 - e, x1 + e, y1 + e], radius=r + e, fill=edge)
        grown = [(points[0][0] - e * (1 if tail == "left" else -1), points[0][1]),
                 (points[1][0] - e * 0.6 * (1 if tail == "left" else -1), points[1][1] + e * 1.6),
                 (points[2][0] + e * (1 if tail == "left" else -1), points[2][1])]
        draw.polygon(grown, fill=edge)
        draw.rounded_rectangle([x0, y0, x1, y1], radius=r, fill=body)
        draw.polygon(points, fill=body)
        # three dots: someone is writing
        cy = (y0 + y1) / 2
        cx = (x0 + x1) / 2
        step = (x1 - x0) * 0.22
        rad = (y1 - y0) * 0.09
        for i in (-1, 0, 1):
            draw.ellipse([cx + i * step - rad, cy - rad, cx + i * step + rad, cy + rad], fill=dots)

    s = scale
    bubble(10 * s, 20 * s, 62 * s, 56 * s, "left", (52, 120, 220), (22, 64, 150), (255, 255, 255))
    bubble(34 * s, 54 * s, 86 * s, 88 * s, "right", (255, 255, 255), (22, 64, 150), (52, 120, 220))

    bold = ImageFont.truetype(os.path.join(FONT_DIR, "LiberationSans-Bold.ttf"), 37 * s)
    plain = ImageFont.truetype(os.path.join(FONT_DIR, "LiberationSans-Regular.ttf"), 37 * s)
    small = ImageFont.truetype(os.path.join(FONT_DIR, "LiberationSans-Regular.ttf"), 11 * s)
    x = 102 * s
    draw.text((x, 12 * s), "Kelvanto", font=bold, fill=(20, 40, 90))
    draw.text((x, 50 * s), "Chat", font=plain, fill=(40, 104, 210))
    draw.text((x + 2 * s, 93 * s), "talk across the network", font=small, fill=(90, 104, 130))

    return image.resize((width, height), Image.LANCZOS)


# --------------------------------------------------------------- buttons
#
# Raised 24x22 button faces: white along the top and left, black along the
# bottom and right with dark grey just inside it, light grey in between.

BUTTON_W, BUTTON_H = 24, 22

SPEECH = [
    "...KKKKKKKKKK...",
    ".KKWWWWWWWWWWKK.",
    "KWWWWWWWWWWWWWWK",
    "KWWGGGGGGGGGWWWK",
    "KWWWWWWWWWWWWWWK",
    "KWWGGGGGGGWWWWWK",
    "KWWWWWWWWWWWWWWK",
    ".KKWWWWWWWWWWKK.",
    "...KWWKKKKKKK...",
    "...KWK..........",
    "...KK...........",
    "...K............",
]

CROSS = [
    "KK.......KK",
    "KKK.....KKK",
    ".KKK...KKK.",
    "..KKK.KKK..",
    "...KKKKK...",
    "....KKK....",
    "...KKKKK...",
    "..KKK.KKK..",
    ".KKK...KKK.",
    "KKK.....KKK",
    "KK.......KK",
]

SMILE = [
    ".....KKKKK.....",
    "...KKYYYYYKK...",
    "..KYYYYYYYYYK..",
    ".KYYYYYYYYYYYK.",
    ".KYYYKYYYKYYYK.",
    "KYYYYKYYYKYYYYK",
    "KYYYYKYYYKYYYYK",
    "KYYYYYYYYYYYYYK",
    "KYYYYYYYYYYYYYK",
    "KYYKYYYYYYYKYYK",
    ".KYYKYYYYYKYYK.",
    ".KYYYKKKKKYYYK.",
    "..KYYYYYYYYYK..",
    "...KKYYYYYKK...",
    ".....KKKKK.....",
]


def button(art):
    pixels = canvas(BUTTON_W, BUTTON_H, INK["S"])
    right, bottom = BUTTON_W - 1, BUTTON_H - 1
    fill_rect(pixels, 0, 0, right - 1, 0, INK["W"])
    fill_rect(pixels, 0, 0, 0, bottom - 1, INK["W"])
    fill_rect(pixels, 1, bottom - 1, right - 1, bottom - 1, INK["G"])
    fill_rect(pixels, right - 1, 1, right - 1, bottom - 1, INK["G"])
    fill_rect(pixels, 0, bottom, right, bottom, INK["K"])
    fill_rect(pixels, right, 0, right, bottom, INK["K"])
    # centre the drawing on the face between the bevels
    face_w, face_h = BUTTON_W - 3, BUTTON_H - 3
    left = 1 + (face_w - len(art[0])) // 2
    top = 1 + (face_h - len(art)) // 2
    stamp(pixels, art, left, top)
    return pixels


# ------------------------------------------------------------------ main

def main():
    for name, art in (("COMPUTER_32", COMPUTER_32), ("COMPUTER_16", COMPUTER_16),
                      ("SPEECH", SPEECH), ("CROSS", CROSS), ("SMILE", SMILE)):
        check_art(name, art)

    icon32, icon16 = network_32(), network_16()
    write_ico("network.ico", [icon32, icon16])
    write_png("network-32.png", to_image(icon32))
    write_png("network-16.png", to_image(icon16))
    write_png("network-128.png", network_large(128))

    logo().save(os.path.join(HERE, "logo.jpg"), "JPEG", quality=92, subsampling=0)

    write_bmp("send.bmp", button(SPEECH))
    write_bmp("close.bmp", button(CROSS))
    write_bmp("emoticon.bmp", button(SMILE))


if __name__ == "__main__":
    main()
