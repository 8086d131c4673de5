#!/usr/bin/env python3
"""Writes the minimal seed profiles of the regression corpus (run from this folder):
a matrix/TRC RGB profile (sRGB primaries, gamma 2.2) and a CMYK printer profile with
2-point 16-bit tables, both small enough to replay in a blink."""
import struct


def s15(v):
    return struct.pack('>i', int(round(v * 65536)))


def xyz(x, y, z):
    return b'XYZ ' + bytes(4) + s15(x) + s15(y) + s15(z)


def gamma(g):
    return b'curv' + bytes(4) + struct.pack('>IH', 1, int(round(g * 256))) + bytes(2)


def mft2(inputs, outputs, clut):
    head = b'mft2' + bytes(4) + bytes([inputs, outputs, 2, 0])
    head += b''.join(s15(1 if i % 4 == 0 else 0) for i in range(9))
    head += struct.pack('>HH', 2, 2)
    line = struct.pack('>HH', 0, 65535)
    return head + line * inputs + b''.join(struct.pack('>H', v) for v in clut) + line * outputs


def profile(space, device_class, tags, reserved=b''):
    count = len(tags)
    offset = 128 + 4 + 12 * count
    table, data = b'', b''
    for sig, body in tags:
        table += sig + struct.pack('>II', offset + len(data), len(body))
        data += body + bytes(-len(body) % 4)
    size = offset + len(data)
    header = struct.pack('>I', size) + b'none' + bytes([2, 0x10, 0, 0]) + device_class + space
    header += (b'XYZ ' if space == b'RGB ' else b'Lab ') + bytes(12) + b'acsp' + bytes(28)
    header += s15(0.9642) + s15(1.0) + s15(0.8249) + bytes(4) + bytes(44 - len(reserved)) + reserved
    return header + struct.pack('>I', count) + table + data


white = xyz(0.9642, 1.0, 0.8249)
rgb = profile(b'RGB ', b'mntr', [
    (b'wtpt', white), (b'rXYZ', xyz(0.4361, 0.2225, 0.0139)), (b'gXYZ', xyz(0.3851, 0.7169, 0.0971)),
    (b'bXYZ', xyz(0.1431, 0.0606, 0.7141)), (b'rTRC', gamma(2.2)), (b'gTRC', gamma(2.2)), (b'bTRC', gamma(2.2))])

# Device to Lab: white paper, darker with each ink, black at full K; Lab to device: the reverse.
a2b = []
for c in range(2):
    for m in range(2):
        for y in range(2):
            for k in range(2):
                L = 0xFF00 - (c + m + y) * 0x3000 - k * 0xB000
                a2b += [max(L, 0x0800), 0x8000 + (m - c) * 0x1800, 0x8000 + (y - c - m) * 0x1000]
b2a = []
for L in range(2):
    for a in range(2):
        for b in range(2):
            ink = 0 if L else 0xFFFF
            b2a += [ink if a else ink // 2, ink // 2 if a else ink, ink // 2 if b else ink, 0 if L else 0xC000]
cmyk_tags = [(b'wtpt', white), (b'A2B1', mft2(4, 3, a2b)), (b'B2A1', mft2(3, 4, b2a))]

open('icc_profile_fuzz/seed-matrix-trc-rgb.icc', 'wb').write(rgb)
open('icc_profile_fuzz/seed-cmyk-mft2-gamut.icc', 'wb').write(profile(b'CMYK', b'prtr', cmyk_tags, b'G\0'))
open('profile_writer_fuzz/seed-cmyk-mft2.icc', 'wb').write(profile(b'CMYK', b'prtr', cmyk_tags))
