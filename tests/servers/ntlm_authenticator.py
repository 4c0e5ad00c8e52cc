#!/usr/bin/env python3
"""An NTLM authenticator for squid's test proxy, speaking squid's helper
protocol on standard input and output, one exchange at a time:

    YR <Type 1, Base64>  ->  TT <Type 2, Base64>   (a challenge with target info)
    KK <Type 3, Base64>  ->  AF <user>             (an NTLMv2 answer that proves the password)
                         ->  NA <reason>           (anything else)

It knows one user, whose name and password file it is given:
    ntlm_authenticator.py USER PASSWORD_FILE
The domain is not checked, so any client domain passes. Python's standard
library only (its MD4 is gone with OpenSSL 3, so MD4 is written out here).
"""

import base64
import hashlib
import hmac
import os
import struct
import sys
import time

SIGNATURE = b"NTLMSSP\0"
DOMAIN = "CORVEL"
COMPUTER = "PROXY"

NEGOTIATE_UNICODE = 0x00000001
REQUEST_TARGET = 0x00000004
NEGOTIATE_NTLM = 0x00000200
NEGOTIATE_ALWAYS_SIGN = 0x00008000
TARGET_TYPE_DOMAIN = 0x00010000
NEGOTIATE_EXTENDED_SESSIONSECURITY = 0x00080000
NEGOTIATE_TARGET_INFO = 0x00800000
NEGOTIATE_VERSION = 0x02000000
NEGOTIATE_128 = 0x20000000
NEGOTIATE_KEY_EXCH = 0x40000000
NEGOTIATE_56 = 0x80000000
# What the challenge grants of what the client asks for.
GRANTABLE = (NEGOTIATE_UNICODE | REQUEST_TARGET | NEGOTIATE_NTLM | NEGOTIATE_ALWAYS_SIGN
             | NEGOTIATE_EXTENDED_SESSIONSECURITY | NEGOTIATE_VERSION | NEGOTIATE_128
             | NEGOTIATE_KEY_EXCH | NEGOTIATE_56)


def md4(data):
    """MD4 (RFC 1320)."""
    def rotl(x, n):
        x &= 0xFFFFFFFF
        return ((x << n) | (x >> (32 - n))) & 0xFFFFFFFF

    message = data + b"\x80" + b"\0" * ((55 - len(data)) % 64) + struct.pack("<Q", len(data) * 8)
    h = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476]
    for block in range(0, len(message), 64):
        x = struct.unpack("<16I", message[block:block + 64])
        a, b, c, d = h
        for i in range(16):
            k, s = i, (3, 7, 11, 19)[i % 4]
            a, b, c, d = d, rotl(a + ((b & c) | (~b & d)) + x[k], s), b, c
        for i in range(16):
            k, s = (i % 4) * 4 + i // 4, (3, 5, 9, 13)[i % 4]
            a, b, c, d = d, rotl(a + ((b & c) | (b & d) | (c & d)) + x[k] + 0x5A827999, s), b, c
        for i in range(16):
            k, s = (0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15)[i], (3, 9, 11, 15)[i % 4]
            a, b, c, d = d, rotl(a + (b ^ c ^ d) + x[k] + 0x6ED9EBA1, s), b, c
        h = [(v + w) & 0xFFFFFFFF for v, w in zip(h, (a, b, c, d))]
    return struct.pack("<4I", *h)


def nt_owf_v2(user, password, domain):
    key = md4(password.encode("utf-16-le"))
    return hmac.new(key, (user.upper() + domain).encode("utf-16-le"), hashlib.md5).digest()


def nt_proof(user, password, domain, server_challenge, blob):
    """The first 16 bytes of an NTLMv2 response, for the rest of it (`blob`)."""
    return hmac.new(nt_owf_v2(user, password, domain), server_challenge + blob, hashlib.md5).digest()


def av_pair(av_id, value):
    return struct.pack("<HH", av_id, len(value)) + value


def target_info():
    timestamp = (int(time.time()) + 11644473600) * 10**7  # FILETIME
    return (av_pair(2, DOMAIN.encode("utf-16-le")) + av_pair(1, COMPUTER.encode("utf-16-le"))
            + av_pair(4, "corvel.test".encode("utf-16-le"))
            + av_pair(3, "proxy.corvel.test".encode("utf-16-le"))
            + av_pair(7, struct.pack("<Q", timestamp)) + av_pair(0, b""))


def challenge_message(negotiate, server_challenge):
    """A Type 2 message answering a Type 1 (`negotiate`)."""
    if len(negotiate) < 16 or negotiate[:8] != SIGNATURE or struct.unpack("<I", negotiate[8:12])[0] != 1:
        raise ValueError("not an NTLM negotiate message")
    asked = struct.unpack("<I", negotiate[12:16])[0]
    flags = (asked & GRANTABLE) | NEGOTIATE_NTLM | NEGOTIATE_TARGET_INFO | TARGET_TYPE_DOMAIN
    if flags & NEGOTIATE_UNICODE:
        name = DOMAIN.encode("utf-16-le")
    else:
        name = DOMAIN.encode("ascii")
    info = target_info()
    header = 56  # through the version field
    return (SIGNATURE + struct.pack("<I", 2)
            + struct.pack("<HHI", len(name), len(name), header)
            + struct.pack("<I", flags) + server_challenge + b"\0" * 8
            + struct.pack("<HHI", len(info), len(info), header + len(name))
            + bytes((6, 1)) + struct.pack("<H", 7601) + b"\0\0\0\x0f"
            + name + info)


def field(message, at, unicode):
    length, _, offset = struct.unpack("<HHI", message[at:at + 8])
    value = message[offset:offset + length]
    if len(value) != length:
        raise ValueError("a field runs past the message")
    return value.decode("utf-16-le" if unicode else "latin-1") if unicode is not None else value


def check_authenticate(message, server_challenge, user, password):
    """The user an authenticate message (Type 3) proves, or ValueError."""
    if len(message) < 64 or message[:8] != SIGNATURE or struct.unpack("<I", message[8:12])[0] != 3:
        raise ValueError("not an NTLM authenticate message")
    flags = struct.unpack("<I", message[60:64])[0]
    unicode = bool(flags & NEGOTIATE_UNICODE)
    nt = field(message, 20, None)
    domain = field(message, 28, unicode)
    name = field(message, 36, unicode)
    if name.lower() != user.lower():
        raise ValueError("unknown user")
    if len(nt) <= 24:
        raise ValueError("not an NTLMv2 response")
    if not hmac.compare_digest(nt[:16], nt_proof(name, password, domain, server_challenge, nt[16:])):
        raise ValueError("wrong password")
    return name


def serve(user, password, lines=sys.stdin, out=sys.stdout):
    challenge = None
    for line in lines:
        verb, _, token = line.strip().partition(" ")
        try:
            blob = base64.b64decode(token, validate=True)
            if verb == "YR":
                challenge = os.urandom(8)
                reply = "TT " + base64.b64encode(challenge_message(blob, challenge)).decode()
            elif verb == "KK" and challenge is not None:
                reply = "AF " + check_authenticate(blob, challenge, user, password)
                challenge = None
            else:
                reply = "BH unexpected " + verb
        except (ValueError, struct.error, UnicodeDecodeError) as e:
            challenge = None
            reply = "NA " + str(e)
        out.write(reply + "\n")
        out.flush()


if __name__ == "__main__":
    with open(sys.argv[2]) as f:
        serve(sys.argv[1], f.read().strip())
