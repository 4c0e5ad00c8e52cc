#!/usr/bin/env python3
"""Checks the test proxy's NTLM authenticator natively: its MD4 and NTLMv2
proof against the published test vectors, and whole exchanges in squid's
helper protocol."""

import base64
import io
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ntlm_authenticator as ntlm  # noqa: E402

NEGOTIATE = ntlm.SIGNATURE + struct.pack("<II", 1, 0xE2088297) + b"\0" * 16


def authenticate(challenge, user, password, domain="WORKGROUP"):
    """A client's Type 3 for a Type 2, its NTLMv2 answer made with `password`."""
    server_challenge = challenge[24:32]
    info_length, _, info_offset = struct.unpack("<HHI", challenge[40:48])
    info = challenge[info_offset:info_offset + info_length]
    blob = b"\x01\x01" + b"\0" * 6 + b"\0" * 8 + b"\xaa" * 8 + b"\0" * 4 + info + b"\0" * 4
    nt = ntlm.nt_proof(user, password, domain, server_challenge, blob) + blob
    payload = [b"", nt, domain.encode("utf-16-le"), user.encode("utf-16-le"), b"", b""]
    fields, offset = b"", 72
    for value in payload:
        fields += struct.pack("<HHI", len(value), len(value), offset)
        offset += len(value)
    head = ntlm.SIGNATURE + struct.pack("<I", 3) + fields + struct.pack("<I", ntlm.NEGOTIATE_UNICODE)
    return head + b"\0" * (72 - len(head)) + b"".join(payload)


def exchange(lines, user="corvel", password="clave"):
    out = io.StringIO()
    ntlm.serve(user, password, io.StringIO("".join(line + "\n" for line in lines)), out)
    return out.getvalue().splitlines()


def b64(data):
    return base64.b64encode(data).decode()


class Vectors(unittest.TestCase):
    def test_md4(self):
        for text, digest in [(b"", "31d6cfe0d16ae931b73c59d7e0c089c0"),
                             (b"abc", "a448017aaf21d8525fc10ae87aa6729d"),
                             (b"1234567890" * 8, "e33b4ddc9c38f2199c3e7b164fcc0536")]:
            self.assertEqual(ntlm.md4(text).hex(), digest)

    def test_ntlmv2_proof(self):
        # The NTLMv2 example of the protocol's documentation.
        self.assertEqual(ntlm.nt_owf_v2("User", "Password", "Domain").hex(),
                         "0c868a403bfd7a93a3001ef22ef02e3f")
        names = bytes.fromhex("02000c0044006f006d00610069006e00" "01000c00530065007200760065007200"
                              "00000000")
        blob = b"\x01\x01" + b"\0" * 14 + b"\xaa" * 8 + b"\0" * 4 + names + b"\0" * 4
        self.assertEqual(ntlm.nt_proof("User", "Password", "Domain", bytes.fromhex("0123456789abcdef"),
                                       blob).hex(), "68cd0ab851e51c96aabc927bebef6a1c")


class Exchanges(unittest.TestCase):
    def challenge(self):
        reply = exchange(["YR " + b64(NEGOTIATE)])[0]
        self.assertTrue(reply.startswith("TT "))
        return base64.b64decode(reply[3:])

    def test_challenge_is_well_formed_with_target_info(self):
        message = self.challenge()
        self.assertEqual(message[:12], ntlm.SIGNATURE + struct.pack("<I", 2))
        name_length, _, name_offset = struct.unpack("<HHI", message[12:20])
        flags = struct.unpack("<I", message[20:24])[0]
        info_length, _, info_offset = struct.unpack("<HHI", message[40:48])
        self.assertEqual(message[name_offset:name_offset + name_length], "CORVEL".encode("utf-16-le"))
        self.assertTrue(flags & ntlm.NEGOTIATE_TARGET_INFO)
        self.assertEqual(info_offset + info_length, len(message))
        info, pairs = message[info_offset:], []
        while info:
            av_id, length = struct.unpack("<HH", info[:4])
            pairs.append(av_id)
            info = info[4 + length:]
        self.assertEqual(pairs, [2, 1, 4, 3, 7, 0])

    def test_whole_exchanges(self):
        cases = [("the right password", "corvel", "clave", "AF corvel"),
                 ("the user in other letters", "CORVEL", "clave", "AF CORVEL"),
                 ("a wrong password", "corvel", "otra", "NA wrong password"),
                 ("another user", "alguien", "clave", "NA unknown user")]
        for name, user, password, expected in cases:
            with self.subTest(name):
                # The helper is stateful: the challenge it answers with is the
                # one the next KK must prove.
                out = io.StringIO()

                class Feed:
                    def __iter__(self):
                        yield "YR " + b64(NEGOTIATE) + "\n"
                        challenge = base64.b64decode(out.getvalue().split()[1])
                        yield "KK " + b64(authenticate(challenge, user, password)) + "\n"

                ntlm.serve("corvel", "clave", Feed(), out)
                self.assertEqual(out.getvalue().splitlines()[1], expected)

    def test_refuses_what_is_no_exchange(self):
        self.assertEqual(exchange(["KK " + b64(NEGOTIATE)]), ["BH unexpected KK"])
        self.assertTrue(exchange(["YR bm90IG50bG0="])[0].startswith("NA "))
        self.assertTrue(exchange(["YR !!"])[0].startswith("NA "))


if __name__ == "__main__":
    unittest.main()
