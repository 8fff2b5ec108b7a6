#!/usr/bin/env python3
"""An implementation of Quillet's strong format of its own, written from the format's description
alone, to check the program against: it encrypts and decrypts strong files and texts.

  strong_format.py check
  strong_format.py encrypt-file IN OUT --password P [--exponent E] [--cost M,T,L] [--seed S]
  strong_format.py decrypt-file IN OUT --password P
  strong_format.py encrypt-text --password P [--seed S]    (plain bytes on stdin, text on stdout)
  strong_format.py decrypt-text --password P               (text on stdin, plain bytes on stdout)

Passwords are given as text and encoded in GBK, as the program holds them. --seed makes the
salts and nonce prefix repeatable (for known-answer files); without it they are random.
Exit status: 0 done, 2 wrong password, 3 damaged, 4 python3-cryptography or python3-argon2 missing,
1 anything else.
"""
import argparse
import base64
import hashlib
import hmac
import os
import struct
import sys

MAGIC = b"\x89QLT\r\n\x1a\n"
HEADER_SIZE = 120
TAG_SIZE = 16
PREFIX = b"QLT1:"
WRITTEN_COST = (65536, 3, 4)  # memory KiB, passes, lanes
BOUNDS = ((8192, 1048576), (1, 16), (1, 16))

EXIT_WRONG_PASSWORD = 2
EXIT_DAMAGED = 3
EXIT_MISSING = 4


class Damaged(Exception):
    pass


class WrongPassword(Exception):
    pass


def modules():
    try:
        from argon2.low_level import Type, hash_secret_raw
        from cryptography.hazmat.primitives.ciphers.aead import AESGCM
    except ImportError as error:
        sys.stderr.write(f"strong_format.py: {error}; install python3-cryptography and python3-argon2\n")
        sys.exit(EXIT_MISSING)
    return Type, hash_secret_raw, AESGCM


def hkdf(ikm, salt, info, length):
    prk = hmac.new(salt, ikm, hashlib.sha256).digest()
    okm, block, counter = b"", b"", 1
    while len(okm) < length:
        block = hmac.new(prk, block + info + bytes([counter]), hashlib.sha256).digest()
        okm += block
        counter += 1
    return okm[:length]


def master_key(password, kdf_salt, cost):
    Type, hash_secret_raw, _ = modules()
    memory, passes, lanes = cost
    return hash_secret_raw(password, kdf_salt, time_cost=passes, memory_cost=memory, parallelism=lanes,
                           hash_len=32, type=Type.ID, version=0x13)


def keys(master, kdf_salt, file_salt):
    check = hkdf(master, kdf_salt, b"quillet strong v1 key check", 16)
    file_keys = hkdf(master, file_salt, b"quillet strong v1 file keys", 64)
    return check, file_keys[:32], file_keys[32:]


def nonce(prefix, index, last):
    return prefix + struct.pack(">I", index) + (b"\x01" if last else b"\x00")


def randomness(seed):
    """kdf salt, file salt, nonce prefix."""
    if seed is None:
        data = os.urandom(39)
    else:
        data = hashlib.sha256(b"quillet test " + seed.encode()).digest() + hashlib.sha256(seed.encode()).digest()
    return data[:16], data[16:32], data[32:39]


def encrypt(plain, password, exponent=20, cost=WRITTEN_COST, seed=None):
    _, _, AESGCM = modules()
    kdf_salt, file_salt, prefix = randomness(seed)
    master = master_key(password, kdf_salt, cost)
    check, aes_key, mac_key = keys(master, kdf_salt, file_salt)
    head = MAGIC + bytes([1, 1, 1, exponent]) + struct.pack("<III", *cost) + kdf_salt + file_salt + prefix + b"\0"
    head += check
    head += hashlib.sha256(head).digest()[:8]
    head += hmac.new(mac_key, head, hashlib.sha256).digest()
    assert len(head) == HEADER_SIZE
    gcm = AESGCM(aes_key)
    chunk = 1 << exponent
    count = len(plain) // chunk + 1
    out = [head]
    for i in range(count):
        out.append(gcm.encrypt(nonce(prefix, i, i == count - 1), plain[i * chunk:(i + 1) * chunk], head))
    return b"".join(out)


def decrypt(data, password):
    _, _, AESGCM = modules()
    from cryptography.exceptions import InvalidTag
    if len(data) < 8 or data[:8] != MAGIC:
        raise Damaged("not a strong file")
    if len(data) < HEADER_SIZE:
        raise Damaged("short header")
    head = data[:HEADER_SIZE]
    version, kdf, aead, exponent = head[8:12]
    if (version, kdf, aead) != (1, 1, 1) or not 16 <= exponent <= 20 or head[63] != 0:
        raise Damaged("unknown version, algorithm or chunk size, or reserved byte set")
    if hashlib.sha256(head[:80]).digest()[:8] != head[80:88]:
        raise Damaged("header checksum")
    cost = struct.unpack("<III", head[12:24])
    if any(not low <= value <= high for value, (low, high) in zip(cost, BOUNDS)):
        raise Damaged("cost out of bounds")
    kdf_salt, file_salt, prefix = head[24:40], head[40:56], head[56:63]
    master = master_key(password, kdf_salt, cost)
    check, aes_key, mac_key = keys(master, kdf_salt, file_salt)
    if not hmac.compare_digest(check, head[64:80]):
        raise WrongPassword()
    if not hmac.compare_digest(hmac.new(mac_key, head[:88], hashlib.sha256).digest(), head[88:]):
        raise Damaged("header MAC")
    gcm = AESGCM(aes_key)
    sealed_chunk = (1 << exponent) + TAG_SIZE
    body = data[HEADER_SIZE:]
    plain, at, index = [], 0, 0
    while True:
        rest = len(body) - at
        last = rest < sealed_chunk
        # A full chunk that ends the file exactly cannot be the last one: the last is shorter.
        if rest < TAG_SIZE:
            raise Damaged("file ends inside a chunk")
        piece = body[at:at + (rest if last else sealed_chunk)]
        try:
            plain.append(gcm.decrypt(nonce(prefix, index, last), piece, head))
        except InvalidTag:
            raise Damaged(f"chunk {index} does not authenticate")
        at += len(piece)
        index += 1
        if last:
            return b"".join(plain)


def parse_cost(text):
    values = tuple(int(v) for v in text.split(","))
    if len(values) != 3:
        raise argparse.ArgumentTypeError("memory,passes,lanes")
    return values


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["check", "encrypt-file", "decrypt-file", "encrypt-text", "decrypt-text"])
    parser.add_argument("paths", nargs="*")
    parser.add_argument("--password", default="")
    parser.add_argument("--exponent", type=int, default=20)
    parser.add_argument("--cost", type=parse_cost, default=WRITTEN_COST)
    parser.add_argument("--seed")
    args = parser.parse_args()
    password = args.password.encode("gbk")
    modules()
    if args.command == "check":
        return 0
    try:
        if args.command == "encrypt-file":
            with open(args.paths[0], "rb") as source:
                data = encrypt(source.read(), password, args.exponent, args.cost, args.seed)
            with open(args.paths[1], "wb") as target:
                target.write(data)
        elif args.command == "decrypt-file":
            with open(args.paths[0], "rb") as source:
                data = decrypt(source.read(), password)
            with open(args.paths[1], "wb") as target:
                target.write(data)
        elif args.command == "encrypt-text":
            data = encrypt(sys.stdin.buffer.read(), password, args.exponent, args.cost, args.seed)
            sys.stdout.buffer.write(PREFIX + base64.b64encode(data))
        else:
            text = b"".join(sys.stdin.buffer.read().split())
            if not text.startswith(PREFIX):
                raise Damaged("no QLT1: prefix")
            try:
                data = base64.b64decode(text[len(PREFIX):], validate=True)
            except ValueError:
                raise Damaged("not base64")
            sys.stdout.buffer.write(decrypt(data, password))
    except WrongPassword:
        sys.stderr.write("strong_format.py: wrong password\n")
        return EXIT_WRONG_PASSWORD
    except Damaged as error:
        sys.stderr.write(f"strong_format.py: damaged: {error}\n")
        return EXIT_DAMAGED
    return 0


if __name__ == "__main__":
    sys.exit(main())
