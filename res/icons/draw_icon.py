#!/usr/bin/env python3
# Redraw with: python3 draw_icon.py && for n in 16 32; do convert glimmora-setup-$n.xpm -colors 16 PNG8:glimmora-setup-$n.png; rm glimmora-setup-$n.xpm; done
# Draws the setup's icon as 16-colour pixel art and writes XPM files.
import math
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
def xpm(name, img):
    n = len(img)
    used = sorted({c for row in img for c in row})
    lines = ['/* XPM */', 'static const char* const %s[] = {' % name,
             '"%d %d %d 1",' % (n, n, len(used))]
    lines += ['"%s c %s",' % (c, PAL[c]) for c in used]
    lines += ['"%s"%s' % (''.join(row), ',' if i < n - 1 else '') for i, row in enumerate(img)]
    lines.append('};')
    return '\n'.join(lines) + '\n'
for n in (32, 16):
    open('glimmora-setup-%d.xpm' % n, 'w').write(xpm('glimmora_setup_%d' % n, draw(n)))
