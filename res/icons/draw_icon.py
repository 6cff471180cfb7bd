#!/usr/bin/env python3
# Redraw with: python3 draw_icon.py
# Draws the setup's icon as 16-colour pixel art and writes glimmora-setup-<n>.png for
# the sizes desktops use (the window itself takes 16 and 32) as indexed PNGs with 4
# bits per pixel, the transparent colour first; the same picture as shapes in
# glimmora-setup.svg, for desktops that scale; and glimmora-setup.ico, the Windows
# program's icon: the 32 x 32 and 16 x 16 images as 16-colour bitmaps.
import math
import struct
import zlib
PAL = {
 '.': 'None', 'k': '#000000', 'w': '#FFFFFF', 'g': '#808080', 'l': '#C0C0C0',
 'b': '#000080', 'B': '#0000FF', 'c': '#00FFFF', 'y': '#FFFF00', 'o': '#808000',
 'G': '#008000', 'L': '#00FF00', 'r': '#800000', 'R': '#FF0000', 'm': '#800080', 't': '#008080',
}
def draw(n):
    s = n / 32.0
    img = [['.'] * n for _ in range(n)]
    def rect(x0, y0, x1, y1, ch):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                if 0 <= x < n and 0 <= y < n: img[y][x] = ch
    # frame: dark outline, grey mount
    rect(1*s, 3*s, 31*s, 29*s, 'k')
    rect(2*s, 4*s, 30*s, 28*s, 'l')
    rect(4*s, 6*s, 28*s, 26*s, 'g')
    # picture: sky
    x0, y0, x1, y1 = int(5*s), int(7*s), int(27*s), int(25*s)
    rect(x0, y0, x1, y1, 'B')
    for y in range(y0, y0 + (y1 - y0) // 3):
        for x in range(x0, x1): img[y][x] = 'b' if (x + y) % 2 == 0 else 'B'
    # sun
    cx, cy, r = 21*s, 12*s, 3.2*s
    for y in range(y0, y1):
        for x in range(x0, x1):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= r: img[y][x] = 'y'
    # mountains
    for x in range(x0, x1):
        h1 = 12*s + abs((x + 0.5) - 11*s) * 1.1
        h2 = 15*s + abs((x + 0.5) - 22*s) * 0.9
        top = min(h1, h2)
        for y in range(y0, y1):
            if y + 0.5 >= top:
                img[y][x] = 'G' if y + 0.5 < top + 2*s else 't'
                if y + 0.5 < top + 1.5*s and top < 16*s: img[y][x] = 'w'
    # ground
    rect(x0, 23*s, x1, y1, 'L')
    # sparkle (the "glimmer") at the top right corner of the frame
    sx, sy = int(27*s), int(4*s)
    for d in range(-int(3*s), int(3*s) + 1):
        for (x, y) in ((sx + d, sy), (sx, sy + d)):
            if 0 <= x < n and 0 <= y < n: img[y][x] = 'c' if abs(d) > 0 else 'w'
    return img
def png(img):
    n = len(img)
    used = used_colours(img)
    index = {c: i for i, c in enumerate(used)}
    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))
    palette = b''.join(bytes.fromhex('000000' if PAL[c] == 'None' else PAL[c][1:]) for c in used)
    rows = b''
    for row in img:
        pixels = [index[c] for c in row] + [0]
        rows += b'\0' + bytes(pixels[i] << 4 | pixels[i + 1] for i in range(0, n, 2))
    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', n, n, 4, 3, 0, 0, 0)) +
            chunk(b'PLTE', palette) +
            (chunk(b'tRNS', b'\0') if '.' in used else b'') +
            chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))
def used_colours(img):
    # The transparent colour first, so that it takes index 0.
    used = sorted({c for row in img for c in row}, key=lambda c: (c != '.', c))
    assert len(used) <= 16, 'more than 16 colours'
    return used
def ico(images):
    # One 4-bit bitmap per image: a header of twice the height (picture, then mask),
    # 16 palette entries, the picture's rows bottom up, and the 1-bit mask in which a
    # set bit lets the background through.
    def bitmap(img):
        n = len(img)
        used = used_colours(img)
        index = {c: i for i, c in enumerate(used)}
        palette = b''.join(bytes.fromhex('000000' if PAL[c] == 'None' else PAL[c][1:])[::-1] + b'\0'
                           for c in used) + b'\0\0\0\0' * (16 - len(used))
        xor_stride = (n * 4 + 31) // 32 * 4
        and_stride = (n + 31) // 32 * 4
        picture = mask = b''
        for row in reversed(img):
            pixels = [index[c] for c in row] + [0]
            line = bytes(pixels[i] << 4 | pixels[i + 1] for i in range(0, n, 2))
            picture += line.ljust(xor_stride, b'\0')
            bits = 0
            for c in row: bits = bits << 1 | (c == '.')
            mask += (bits << (and_stride * 8 - n)).to_bytes(and_stride, 'big')
        header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 4, 0, len(picture) + len(mask),
                             0, 0, 16, 0)
        return header + palette + picture + mask
    bitmaps = [bitmap(img) for img in images]
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    for img, data in zip(images, bitmaps):
        directory += struct.pack('<BBBBHHII', len(img), len(img), 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return directory + b''.join(bitmaps)
def svg():
    # The shapes of draw() in its 32-unit grid, without the pixel steps.
    def rect(x0, y0, x1, y1, ch):
        return '<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>' % (
            x0, y0, x1 - x0, y1 - y0, PAL[ch])
    def ridge(offset, ch):
        # The skyline min(h1, h2) of draw(), lowered by `offset`, down to the ground.
        points = []
        for i in range(0, 45):
            x = 5 + i * 0.5
            top = min(12 + abs(x - 11) * 1.1, 15 + abs(x - 22) * 0.9) + offset
            points.append('%g,%g' % (x, min(top, 25)))
        points += ['27,25', '5,25']
        return '<polygon points="%s" fill="%s"/>' % (' '.join(points), PAL[ch])
    parts = [
        rect(1, 3, 31, 29, 'k'), rect(2, 4, 30, 28, 'l'), rect(4, 6, 28, 26, 'g'),
        rect(5, 7, 27, 25, 'B'), rect(5, 7, 27, 13, 'b'),
        '<circle cx="21" cy="12" r="3.2" fill="%s"/>' % PAL['y'],
        ridge(0, 'w'), ridge(1.5, 'G'), ridge(2, 't'),
        rect(5, 23, 27, 25, 'L'),
        rect(24, 3.5, 30, 4.5, 'c'), rect(26.5, 1, 27.5, 7, 'c'), rect(26.5, 3.5, 27.5, 4.5, 'w'),
    ]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            '  <clipPath id="picture"><rect x="5" y="7" width="22" height="18"/></clipPath>\n' +
            '\n'.join('  ' + part for part in parts[:4]) + '\n'
            '  <g clip-path="url(#picture)">\n' +
            '\n'.join('    ' + part for part in parts[4:10]) + '\n  </g>\n' +
            '\n'.join('  ' + part for part in parts[10:]) + '\n</svg>\n')
for n in (16, 24, 32, 48, 64, 128, 256):
    open('glimmora-setup-%d.png' % n, 'wb').write(png(draw(n)))
open('glimmora-setup.svg', 'w').write(svg())
open('glimmora-setup.ico', 'wb').write(ico([draw(32), draw(16)]))
