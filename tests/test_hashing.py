"""Keyed hashing of the model's sets and maps: SipHash-1-3 checked against an
independent implementation, a key of its own for every table, and documents
crafted to collide under a fixed hash read in full."""
import random

import pytest

from conftest import load_error
from velmor.zod import LicenseClassifications, VovArivaz

M64 = (1 << 64) - 1

# Two 8-byte blocks of printable UTF-8. Under the standard library's fixed
# string hash every text made of them with an even number of B has one hash,
# whatever the order.
A = bytes.fromhex("d096f0908b963733").decode()
B = bytes.fromhex("d0963377f0b08fa4").decode()


def colliding(count):
    """`count` distinct texts of as many blocks each, an even number of them B."""
    texts = []
    for i in range(count):
        chosen = [B if i >> b & 1 else A for b in range(count.bit_length())]
        texts.append("".join(chosen) + (B if chosen.count(B) % 2 else A))
    return texts


def rotl(x, bits):
    return (x << bits | x >> (64 - bits)) & M64


def siphash(key, message, c, d):
    """SipHash-c-d as the algorithm describes it, written apart from the C++."""
    k0, k1 = int.from_bytes(key[:8], "little"), int.from_bytes(key[8:], "little")
    v = [k0 ^ 0x736F6D6570736575, k1 ^ 0x646F72616E646F6D, k0 ^ 0x6C7967656E657261, k1 ^ 0x7465646279746573]

    def sipround():
        v[0] = (v[0] + v[1]) & M64
        v[1] = rotl(v[1], 13) ^ v[0]
        v[0] = rotl(v[0], 32)
        v[2] = (v[2] + v[3]) & M64
        v[3] = rotl(v[3], 16) ^ v[2]
        v[0] = (v[0] + v[3]) & M64
        v[3] = rotl(v[3], 21) ^ v[0]
        v[2] = (v[2] + v[1]) & M64
        v[1] = rotl(v[1], 17) ^ v[2]
        v[2] = rotl(v[2], 32)

    whole = len(message) - len(message) % 8
    words = [int.from_bytes(message[i : i + 8], "little") for i in range(0, whole, 8)]
    words.append(int.from_bytes(message[whole:], "little") | (len(message) & 0xFF) << 56)
    for m in words:
        v[3] ^= m
        for _ in range(c):
            sipround()
        v[0] ^= m
    v[2] ^= 0xFF
    for _ in range(d):
        sipround()
    return v[0] ^ v[1] ^ v[2] ^ v[3]


KEY = bytes(range(16))


class TestSipHash13:
    def test_the_reference_gives_the_published_sip_hash_2_4_values(self):
        # The algorithm's own examples: key 00..0f with an empty message and
        # with the 15 bytes 00..0e.
        assert siphash(KEY, b"", 2, 4) == 0x726FDB47DD0E0E31
        assert siphash(KEY, bytes(range(15)), 2, 4) == 0xA129CA6149BE45E5

    @pytest.mark.parametrize("key", [KEY, bytes(16), bytes([0xFF] * 16), random.Random(7).randbytes(16)])
    def test_every_length_in_one_write(self, testing, key):
        for length in range(0, 70):
            message = bytes((i * 37 + 11) & 0xFF for i in range(length))
            assert testing.siphash13(key, [("bytes", message)]) == siphash(key, message, 1, 3), length

    @pytest.mark.parametrize("length", [7, 8, 9, 23, 40])
    def test_any_split_of_the_writes_gives_the_same_hash(self, testing, length):
        message = bytes(range(100, 100 + length))
        expected = siphash(KEY, message, 1, 3)
        for i in range(length + 1):
            for j in range(i, length + 1):
                parts = [message[:i], message[i:j], message[j:]]
                assert testing.siphash13(KEY, [("bytes", p) for p in parts]) == expected, (i, j)

    @pytest.mark.parametrize("lead", range(0, 9))
    def test_words_and_bytes_are_written_little_endian_at_any_offset(self, testing, lead):
        head = bytes(range(lead))
        word, byte = 0x0123456789ABCDEF, 0xA5
        writes = [("bytes", head), ("u64", word), ("u8", byte), ("u64", M64), ("u8", 0)]
        message = head + word.to_bytes(8, "little") + bytes([byte]) + M64.to_bytes(8, "little") + b"\0"
        assert testing.siphash13(KEY, writes) == siphash(KEY, message, 1, 3)

    def test_a_text_is_written_after_its_length(self, testing):
        text = "ab€".encode()
        assert testing.siphash13(KEY, [("text", text)]) == siphash(KEY, len(text).to_bytes(8, "little") + text, 1, 3)

    @pytest.mark.parametrize("first, second", [(("ab", "c"), ("a", "bc")), (("", "x"), ("x", "")), (("a", ""), ("", "a"))])
    def test_texts_written_in_turn_are_told_apart_by_where_they_end(self, testing, first, second):
        def h(texts):
            return testing.siphash13(KEY, [("text", t.encode()) for t in texts])

        assert h(first) != h(second)


class TestTableKeys:
    def test_texts_that_collide_under_a_fixed_hash_hash_apart(self, testing):
        texts = [A + A, B + B, A + A + B + B, B + B + A + A, A + B + B + A] + colliding(2048)
        assert len(set(texts)) == len(texts)
        assert len(set(testing.text_hashes(texts))) == len(texts)

    @pytest.mark.parametrize("hashes, value", [("text_hashes", "x"), ("edge_hashes", (1, 2))])
    def test_each_table_hashes_the_same_value_differently(self, testing, hashes, value):
        tables = [getattr(testing, hashes)([value])[0] for _ in range(8)]
        assert len(set(tables)) == len(tables)


R0 = "repository:\n  vcs: {type: Git, url: u, revision: r}\n  vcs_processed: {type: Git, url: u, revision: r}\n  config: {}\n"
ENV = (
    "environment: {zod_version: '1.0', build_jdk: '17', java_version: '17', os: Linux, "
    "processors: 4, max_memory: 1024}"
)


class TestCollidingDocuments:
    """Documents full of texts that share one fixed hash: every key held once,
    in the order first seen."""

    def test_labels(self):
        keys = colliding(3000)
        text = R0 + "labels:\n" + "".join(f"  {k}: {i}\n" for i, k in enumerate(keys)) + f"  {keys[5]}: again\n"
        labels = VovArivaz.from_yaml_str(text).to_dict()["labels"]
        assert list(labels) == keys
        assert labels[keys[5]] == "again" and labels[keys[6]] == "6"

    def test_provenance_resolution_results(self):
        names = colliding(3000)
        ids = [f"NPM::{n}:1" for n in names + names[:10]]
        text = (
            R0 + "scanner: {start_time: t0, end_time: t1, " + ENV + ", config: {}, scanners: {}, files: [], "
            "provenances: [" + ", ".join(f"{{id: '{i}'}}" for i in ids) + "]}\n"
        )
        provenances = VovArivaz.from_yaml_str(text).scanner.provenances
        assert [p.id for p in provenances] == ids[:3000]

    def test_licence_classifications(self):
        names = colliding(3000)
        text = "categories: [" + ", ".join(f"{{name: {n}}}" for n in names) + "]\n"
        doc = LicenseClassifications.from_yaml_str(
            text + f"categorizations: [{{id: x, categories: [{', '.join(reversed(names))}]}}]\n"
        )
        assert [c.name for c in doc.categories] == names
        # Error texts show the blocks' one unassigned code point escaped.
        def shown(name):
            return name.replace("\U000102d6", "\\u{102d6}")

        message = load_error(text[:-2] + f", {{name: {names[1234]}}}]\n")
        assert message.endswith(f"duplicate license category name: {shown(names[1234])}")
        unknown = colliding(3001)[-1]
        message = load_error(text + f"categorizations: [{{id: x, categories: [{names[0]}, {unknown}]}}]\n")
        assert message.endswith(f"categorization 'x' references unknown category '{shown(unknown)}'")
