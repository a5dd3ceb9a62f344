#!/usr/bin/env python3
"""Extracts reference NTRU key quadruples for the NTRU solver tests.

Reads the copied vector files next to this script and writes ntru_keys.txt,
one key per line:
    <id> <logn> <c> <f> <g> <F> <G> <F2> <G2>
f, g, F, G are comma-separated integers, F2/G2 are strings of n bits
(F mod 2, G mod 2); '-' marks a field the source does not give.

Falcon (c = 12289): f, g, F decoded from the secret keys of the reference
KAT files and sk_interop (Falcon specification 3.11.5: header 0x5n, f and g
on 6 (n=512) / 5 (n=1024) bits, F on 8 bits, two's complement, MSB-first);
full f, g, F, G from the Falcon authors' sampler trace files.
HAWK (c = 1): f, g regenerated from kgseed (Regeneratefg: SHAKE256x4 and
centred popcounts), F mod 2 and G mod 2 taken from the reference secret
keys (kgseed || F mod 2 || G mod 2 || hpub, little-endian bits); full
f, g, F, G from the reference's intermediate-value files.
"""
import hashlib
import json
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))


def falcon_decode_sk(sk_hex):
    sk = bytes.fromhex(sk_hex)
    logn = sk[0] & 0x0F
    assert sk[0] >> 4 == 5
    n = 1 << logn
    fgbits = {9: 6, 10: 5}[logn]
    bits = []
    for byte in sk[1:]:
        for k in range(7, -1, -1):
            bits.append((byte >> k) & 1)
    pos = 0

    def take(width):
        nonlocal pos
        out = []
        for _ in range(n):
            v = 0
            for _ in range(width):
                v = (v << 1) | bits[pos]
                pos += 1
            if v >= 1 << (width - 1):
                v -= 1 << width
            out.append(v)
        return out

    f = take(fgbits)
    g = take(fgbits)
    F = take(8)
    return logn, f, g, F


def shake256x4(seed, length):
    words = length // 32
    streams = [hashlib.shake_256(seed + bytes([j])).digest(8 * words) for j in range(4)]
    out = bytearray()
    for w in range(words):
        for j in range(4):
            out += streams[j][8 * w:8 * w + 8]
    return bytes(out)


def hawk_regenerate_fg(kgseed, logn):
    n = 1 << logn
    b = n // 64
    y = shake256x4(kgseed, 2 * n * b // 8)
    c = []
    for i in range(2 * n):
        cnt = 0
        for k in range(i * b, i * b + b):
            cnt += (y[k >> 3] >> (k & 7)) & 1
        c.append(cnt - b // 2)
    return c[:n], c[n:]


def hawk_sk_parity(sk_hex, logn):
    sk = bytes.fromhex(sk_hex)
    n = 1 << logn
    seedlen = {9: 24, 10: 40}[logn]
    kgseed = sk[:seedlen]
    fb = sk[seedlen:seedlen + n // 8]
    gb = sk[seedlen + n // 8:seedlen + n // 4]
    F2 = ''.join(str((fb[i >> 3] >> (i & 7)) & 1) for i in range(n))
    G2 = ''.join(str((gb[i >> 3] >> (i & 7)) & 1) for i in range(n))
    return kgseed, F2, G2


def csv(v):
    return ','.join(str(x) for x in v) if v is not None else '-'


def line(ident, logn, c, f, g, F=None, G=None, F2=None, G2=None):
    return ' '.join([ident, str(logn), str(c), csv(f), csv(g), csv(F), csv(G), F2 or '-', G2 or '-'])


def main():
    out = []
    # Falcon: sk_interop (decoded lists given too: cross-check the decoder).
    for nn in (512, 1024):
        d = json.load(open(os.path.join(HERE, f'falcon{nn}-sk_interop.json')))
        s = d['sk_interop']
        logn, f, g, F = falcon_decode_sk(s['sk'])
        assert (f, g, F) == (json.loads(s['f']) if isinstance(s['f'], str) else s['f'],
                             json.loads(s['g']) if isinstance(s['g'], str) else s['g'],
                             json.loads(s['F']) if isinstance(s['F'], str) else s['F'])
        G = json.loads(s['G']) if isinstance(s['G'], str) else s['G']
        out.append(line(f'falcon{nn}-sk_interop', logn, 12289, f, g, F, G))
    # Falcon: KAT secret keys.
    for nn in (512, 1024):
        d = json.load(open(os.path.join(HERE, f'falcon{nn}-kat100-sk.json')))
        for e in d['entries']:
            logn, f, g, F = falcon_decode_sk(e['sk'])
            out.append(line(f'falcon{nn}-kat-{e["count"]}', logn, 12289, f, g, F))
    # Falcon: sampler trace files (first key block of each).
    for nn, logn in ((512, 9), (1024, 10)):
        text = open(os.path.join(HERE, f'falcon{nn}-sampler-trace-key.txt')).read()
        vals = {}
        for name in ('f', 'g', 'F', 'G'):
            m = re.search(r'^' + name + r' = ([-0-9 \n]+?)\n(?=[A-Za-z]|\Z)', text, re.M)
            vals[name] = [int(x) for x in m.group(1).split()]
            assert len(vals[name]) == nn, (name, len(vals[name]))
        out.append(line(f'falcon{nn}-sampler-trace', logn, 12289, vals['f'], vals['g'], vals['F'], vals['G']))
    # HAWK: intermediate-value files (full quadruples; f, g regenerated and compared).
    for nn, logn in ((512, 9), (1024, 10)):
        text = open(os.path.join(HERE, f'IntermediateValues{nn}.txt')).read()
        vals = {}
        for name in ('kgseed', 'f', 'g', 'F', 'G'):
            m = re.search(r'^' + name + r' = (.*)$', text, re.M)
            vals[name] = m.group(1).strip()
        f, g = hawk_regenerate_fg(bytes.fromhex(vals['kgseed']), logn)
        assert f == json.loads(vals['f']) and g == json.loads(vals['g'])
        out.append(line(f'hawk{nn}-intermediate', logn, 1, f, g, json.loads(vals['F']), json.loads(vals['G'])))
    # HAWK: secret keys of the deterministic keygen vectors, the valid cases and the KATs.
    for nn, logn in ((512, 9), (1024, 10)):
        sks = []
        for t in json.load(open(os.path.join(HERE, f'hawk{nn}_keygen_det.json')))['tests']:
            sks.append((f'hawk{nn}-keygen_det-{t["tcId"]}', t['sk']))
        for t in json.load(open(os.path.join(HERE, f'hawk{nn}-valid-sk.json')))['valid']:
            sks.append((f'hawk{nn}-valid-{t["tcId"]}', t['sk']))
        kat = {512: 'PQCsignKAT_184.sk.txt', 1024: 'PQCsignKAT_360.sk.txt'}[nn]
        count = None
        for l in open(os.path.join(HERE, kat)):
            if l.startswith('count = '):
                count = int(l.split('=')[1])
            if l.startswith('sk = '):
                sks.append((f'hawk{nn}-kat-{count}', l.split('=')[1].strip()))
        for ident, sk in sks:
            kgseed, F2, G2 = hawk_sk_parity(sk, logn)
            f, g = hawk_regenerate_fg(kgseed, logn)
            out.append(line(ident, logn, 1, f, g, None, None, F2, G2))
    with open(os.path.join(HERE, 'ntru_keys.txt'), 'w') as fh:
        fh.write('\n'.join(out) + '\n')
    print(len(out), 'keys')


if __name__ == '__main__':
    main()
