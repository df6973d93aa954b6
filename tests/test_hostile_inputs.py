"""Documents made to cost a reader far more than their size: nesting that
only the parser sees, and aliases that replay much more than they write.
Each is read or refused in time and memory bounded by the text's length;
these tests pin the rules at sizes that show them (benchmarks/hostile.py
shows the costs)."""
import pytest

from conftest import load_error, position_of
from velmor.zod import RepositoryConfiguration, VovArivaz

R0 = (
    "repository:\n"
    "  vcs: {type: Git, url: u, revision: r}\n"
    "  vcs_processed: {type: Git, url: u, revision: r}\n"
    "  config: {}\n"
)


class TestNestingLimit:
    """No mapping or sequence may lie deeper than 1000 levels, the root
    mapping counted as the first, whether it is read or skipped. The value of
    `extra` (ignored by the result root) starts at level 2."""

    SHAPES = {
        "flow sequences": lambda d: "[" * d + "]" * d,
        "flow mappings": lambda d: "{a: " * d + "}" * d,
        "mixed flow": lambda d: "[{a: " * (d // 2) + "[" * (d % 2) + "]" * (d % 2) + "}]" * (d // 2),
        "block mappings": lambda d: "".join("\n" + " " * i + "k:" for i in range(1, d)) + " {}",
        "block sequences": lambda d: "".join("\n" + " " * i + "-" for i in range(1, d)) + " []",
    }

    @staticmethod
    def document(shape, depth, line_end="\n", tail=""):
        build = TestNestingLimit.SHAPES[shape]
        return (R0 + "extra: " + build(depth) + "\n" + tail).replace("\n", line_end)

    @pytest.mark.parametrize("line_end", ["\n", "\r\n"], ids=["LF", "CRLF"])
    @pytest.mark.parametrize("shape", list(SHAPES))
    def test_1000_levels_skip_and_the_1001st_fails_at_its_start(self, shape, line_end):
        VovArivaz.from_yaml_str(self.document(shape, 999, line_end))
        text = self.document(shape, 1000, line_end)
        # Level 1001 opens with the 1000th bracket of a flow nesting, and with
        # the one bracket that ends a block nesting.
        start = text.index("extra:")
        openers = [i for i in range(start, len(text)) if text[i] in "[{"]
        deepest = openers[999] if len(openers) >= 1000 else openers[0]
        assert load_error(text, VovArivaz) == "recursion limit exceeded at " + position_of(
            text.replace("\r\n", "\n"), deepest - text.count("\r", 0, deepest)
        )

    @pytest.mark.parametrize(
        "tail, outcome",
        [
            ("after: &a 1\n", None),
            ("after: [1\n", "did not find expected ',' or ']'"),
            ("]\n", "did not find expected key"),
        ],
        ids=["trailing anchor", "trailing unclosed list", "trailing junk"],
    )
    def test_what_follows_deep_nesting(self, tail, outcome):
        # Within the limit, what follows is read (libyaml reads the whole
        # text again for an anchor or an error); past it, the nesting is
        # reported first.
        if outcome is None:
            VovArivaz.from_yaml_str(self.document("flow sequences", 999, tail=tail))
        else:
            assert outcome in load_error(self.document("flow sequences", 999, tail=tail), VovArivaz)
        deep = self.document("flow sequences", 1000, tail=tail)
        assert load_error(deep, VovArivaz).startswith("recursion limit exceeded at line 5 column ")

    def test_read_values_keep_their_own_limit(self):
        # A JSON value read at level 7 (root, curations, packages, the
        # package, its curations, the mapping): 122 sequences reach level
        # 128, the 123rd is the 129th level.
        text = "curations:\n  packages:\n  - id: x\n    curations: {declared_license_mapping: {k: %s}}\n"
        RepositoryConfiguration.from_yaml_str(text % ("[" * 122 + "]" * 122))
        deep = text % ("[" * 123 + "]" * 123)
        assert load_error(deep, RepositoryConfiguration) == "recursion limit exceeded at " + position_of(
            deep, deep.index("[") + 122
        )


class TestReplayBudget:
    """Alias replays are bounded by what they produce as well as by their
    number: each replayed event costs 64, each byte of replayed scalar text
    8, and the total may reach 32 MiB or four times the text's length,
    whichever is larger."""

    FLOOR = 32 << 20

    @staticmethod
    def labels(length, aliases, padding=0):
        head = "# " + "x" * padding + "\n" if padding else ""
        values = "".join(f", b{i}: *x" for i in range(aliases))
        return head + R0 + "labels: {a: &x " + "A" * length + values + "}\n"

    @pytest.mark.parametrize(
        "aliases, padding, loads",
        [
            (41, 0, True),  # 41 replays of 100 000 bytes: within the floor
            (42, 0, False),  # 42: past it
            (42, 9_000_000, True),  # a text of 9 MB allows 36 MB
        ],
    )
    def test_replayed_scalar_bytes_count(self, aliases, padding, loads):
        assert 41 * (64 + 8 * 100_000) < self.FLOOR < 42 * (64 + 8 * 100_000)
        text = self.labels(100_000, aliases, padding)
        if loads:
            labels = VovArivaz.from_yaml_str(text)["labels"]
            assert len(labels) == aliases + 1 and labels[f"b{aliases - 1}"] == "A" * 100_000
        else:
            assert load_error(text, VovArivaz) == "repetition limit exceeded"

    @staticmethod
    def mapping(aliases):
        # Each alias replays 100 events and 98 bytes: 7184.
        x = "[&x [" + ",".join(["0"] * 98) + "]" + ", *x" * aliases + "]"
        return (
            "curations:\n  packages:\n  - id: x\n"
            "    curations: {comment: c, declared_license_mapping: {k: %s}}\n" % x
        )

    @pytest.mark.parametrize("aliases, loads", [(4_600, True), (4_700, False)])
    def test_replayed_events_count_within_the_event_rule(self, aliases, loads):
        # Both stay far within 100 times the document's events.
        assert 4_600 * 7184 < self.FLOOR < 4_700 * 7184
        text = self.mapping(aliases)
        if loads:
            doc = RepositoryConfiguration.from_yaml_str(text)
            mapped = doc.curations.packages[0].curations.declared_license_mapping["k"]
            assert len(mapped) == aliases + 1 and mapped[-1] == [0] * 98
        else:
            assert load_error(text, RepositoryConfiguration) == "repetition limit exceeded"

    def test_a_block_of_a_few_kb_aliased_a_few_hundred_times_loads(self):
        block = "{comment: &c '" + "a licence text line. " * 150 + "'}"
        text = (
            "curations:\n  packages:\n"
            "  - id: p0\n    curations: &b " + block + "\n"
            + "".join(f"  - id: p{i}\n    curations: *b\n" for i in range(1, 400))
        )
        doc = RepositoryConfiguration.from_yaml_str(text)
        packages = doc.curations.packages
        assert len(packages) == 400 and packages[399].curations.comment == packages[0].curations.comment

    def test_replay_of_a_large_anchored_node(self):
        # Recorded in several blocks, with texts too long to lie inline: the
        # replay gives the same texts, and errors the anchored positions.
        items = [("y" * (i % 7000)) + str(i) for i in range(300)]
        listed = ", ".join(f"'{t}'" for t in items)
        head = "curations:\n  packages:\n  - id: x\n    curations: {comment: c, declared_license_mapping: {k: %s}}\n"
        text = head % f"&a [{listed}]" + "  - id: y\n    curations: {declared_license_mapping: {k: *a}}\n"
        packages = RepositoryConfiguration.from_yaml_str(text).curations.packages
        assert packages[1].curations.declared_license_mapping["k"] == items
        text = head % f"&a [{listed}, [b]]" + "analyzer: {enabled_package_managers: *a}\n"
        assert load_error(text, RepositoryConfiguration) == (
            "analyzer.enabled_package_managers[300]: invalid type: sequence, expected a string at "
            + position_of(text, text.index("[b]"))
        )

    def test_anchors_under_a_skipped_value_still_serve_aliases(self):
        # Recorded compactly, in blocks: many events, long and short texts.
        items = ", ".join(f"'{'y' * (i % 7000)}'" for i in range(300))
        text = R0 + f"extra: &a [{items}]\nlabels: {{k: &t {'z' * 5000}, l: *t}}\n"
        labels = VovArivaz.from_yaml_str(text)["labels"]
        assert labels["l"] == "z" * 5000
