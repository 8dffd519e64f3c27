#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reference tables for RandomTest.cpp and the incoming-row test of BoardTest.cpp.

An independent model of the game's generator (ISAAC with right rotations where
the published algorithm shifts right) and of the choice of an incoming block,
written separately from src/game so that the pinned tables check the C++ code
rather than restate it. The seed table comes from the C library's srand/rand
through ctypes, as the game's own seeding does, so run it on glibc:

    python3 tests/game/random_reference.py

and paste the printed tables into the tests when the generator or the choice
rules change on purpose.
"""

import ctypes

M = 0xFFFFFFFF
GOLDEN = 0x9E3779B9


def rotr(x, n):
    return ((x >> n) | (x << (32 - n))) & M


def shl(x, n):
    return (x << n) & M


class Isaac:
    def __init__(self, seed):
        libc = ctypes.CDLL("libc.so.6")
        libc.srand(ctypes.c_uint(seed & M))
        skip = libc.rand() % 10000
        for _ in range(skip):
            libc.rand()
        self.rsl = [libc.rand() & M for _ in range(256)]
        self.mem = [0] * 256
        self.a = self.b = self.c = 0
        self._init()

    @staticmethod
    def _mix(h):
        a, b, c, d, e, f, g, hh = h
        a ^= shl(b, 11); d = (d + a) & M; b = (b + c) & M
        b ^= rotr(c, 2); e = (e + b) & M; c = (c + d) & M
        c ^= shl(d, 8); f = (f + c) & M; d = (d + e) & M
        d ^= rotr(e, 16); g = (g + d) & M; e = (e + f) & M
        e ^= shl(f, 10); hh = (hh + e) & M; f = (f + g) & M
        f ^= rotr(g, 4); a = (a + f) & M; g = (g + hh) & M
        g ^= shl(hh, 8); b = (b + g) & M; hh = (hh + a) & M
        hh ^= rotr(a, 9); c = (c + hh) & M; a = (a + b) & M
        return [a, b, c, d, e, f, g, hh]

    def _init(self):
        h = [GOLDEN] * 8
        for _ in range(4):
            h = self._mix(h)
        for source in (self.rsl, self.mem):
            for k in range(0, 256, 8):
                h = [(h[j] + source[k + j]) & M for j in range(8)]
                h = self._mix(h)
                self.mem[k:k + 8] = h
        self._generate()
        self.count = 256

    def _generate(self):
        self.c = (self.c + 1) & M
        self.b = (self.b + self.c) & M
        for i in range(256):
            x = self.mem[i]
            step = i % 4
            if step == 0:
                self.a ^= shl(self.a, 13)
            elif step == 1:
                self.a ^= rotr(self.a, 6)
            elif step == 2:
                self.a ^= shl(self.a, 2)
            else:
                self.a ^= rotr(self.a, 16)
            self.a = (self.mem[(i + 128) % 256] + self.a) & M
            y = (self.mem[(x >> 2) & 255] + self.a + self.b) & M
            self.mem[i] = y
            self.b = (self.mem[(y >> 10) & 255] + x) & M
            self.rsl[i] = self.b

    def word(self):
        self.count -= 1
        if self.count < 0:
            self._generate()
            self.count = 255
        return self.rsl[self.count]

    def next_int(self, n):
        if n <= 0:
            return 0
        k = n.bit_length()
        while True:
            v = self.word() >> (32 - k)
            if v <= n:
                return v


class Incoming:
    """The choice of the incoming row's blocks, with the board's counters."""

    def __init__(self, rng, level, colours, interval, columns):
        self.rng, self.level, self.colours = rng, level, colours
        self.interval, self.columns = interval, columns
        self.since_special = self.since_bomb = self.since_clear = 0

    def choose(self):
        r, L = self.rng, self.level
        while True:
            clear = bomb = stone = paint = False
            cap = max(100, 4 * (30 - L))
            if self.since_special > 11:
                if r.next_int(15 * (self.interval + 2)) == 0 or self.since_special > cap:
                    self.since_special = 0
                    if L > 3 and r.next_int(4) != 0:
                        clear = True
                    else:
                        bomb = True
            if L > 6:
                hit = r.next_int(100) == 0
            elif L in (4, 5):
                hit = r.next_int(100) == 0
            elif 1 <= L <= 3:
                hit = r.next_int(125) == 0
            else:
                hit = False
            if hit:
                bomb = True
            elif L > 3 and r.next_int(200) == 0:
                paint = True
            elif r.next_int(50 if L >= 6 else 60 if L in (4, 5) else 80) == 0:
                clear = True
            elif L > 2 and r.next_int(125 - L) == 0:
                stone = True
            k = r.next_int(self.colours - 1)
            if self.since_clear > 8 * self.columns or clear:
                self.since_clear = 0
                return 4 + 5 * k
            if stone:
                return 24
            if paint:
                return 25
            if bomb:
                if self.since_bomb > 30:
                    self.since_bomb = 0
                    return 26
                continue
            self.since_special += 1
            self.since_bomb += 1
            self.since_clear += 1
            return k


# One letter per value, as BoardTest.cpp writes its rows: R G B Y plain,
# r g b y colour-clear, S stone, P paint, * bomb.
LETTERS = {0: "R", 1: "G", 2: "B", 3: "Y", 4: "r", 9: "g", 14: "b", 19: "y", 24: "S", 25: "P", 26: "*"}


def main():
    rng = Isaac(1)
    words = [rng.word() for _ in range(260)]
    print("// seed 1: words 0..7")
    print(", ".join("0x%08x" % w for w in words[:8]))
    print("// seed 1: words 254..259 (the refill comes after word 255)")
    print(", ".join("0x%08x" % w for w in words[254:260]))
    for n in (1, 2, 6):
        rng = Isaac(1)
        print("// seed 1: nextInt(%d) x 16" % n)
        print(", ".join(str(rng.next_int(n)) for _ in range(16)))
    for level, colours, interval, count in ((3, 3, 10, 400), (8, 4, 7, 400)):
        choice = Incoming(Isaac(1), level, colours, interval, columns=8)
        text = "".join(LETTERS[choice.choose()] for _ in range(count))
        print("// seed 1: level %d, %d colours, interval %d, 8 columns: %d incoming blocks"
              % (level, colours, interval, count))
        for i in range(0, count, 80):
            print('"%s"' % text[i:i + 80])


if __name__ == "__main__":
    main()
