"""`Object`, the node class of every tree: construction, access, equality,
repr, per-type classes, and its conversions to plain data, JSON and YAML."""
import json
import math
import weakref

import pytest

import velmor.zod as zod
from conftest import run_python
from velmor.zod import Object


def notes(info):
    return getattr(info.value, "__notes__", [])


class TestConstruction:
    def test_fields_in_insertion_order(self):
        obj = Object("T", {"b": 1, "a": [2]})
        assert obj.__type__ == "T"
        assert obj.keys() == ["b", "a"]
        assert obj.values() == [1, [2]]
        assert obj.items() == [("b", 1), ("a", [2])]
        assert list(obj) == ["b", "a"]
        assert len(obj) == 2

    @pytest.mark.parametrize("obj", [Object("T"), Object("T", None), Object(type_name="T", fields=None)])
    def test_without_fields(self, obj):
        assert len(obj) == 0 and repr(obj) == "T()" and not obj
        assert obj == Object("T", {})

    def test_values_are_shared_not_copied(self):
        value = [1]
        obj = Object("T", {"a": value})
        value.append(2)
        assert obj.a is value and obj.a == [1, 2]

    def test_dict_subclass_is_read_from_its_storage(self):
        class Odd(dict):
            def keys(self):
                return ["zzz"]

            def __iter__(self):
                return iter(["zzz"])

        assert Object("T", Odd(a=1, b=2)).keys() == ["a", "b"]

    def test_str_subclass_names_become_plain_str(self):
        class S(str):
            pass

        obj = Object(S("T"), {S("a"): 1})
        assert type(obj.__type__) is str and type(obj.keys()[0]) is str

    @pytest.mark.parametrize(
        "call, message, note",
        [
            (lambda: Object(), "Object.__new__() missing 1 required positional argument: 'type_name'", None),
            (
                lambda: Object("T", {}, 3),
                "Object.__new__() takes from 1 to 2 positional arguments but 3 were given",
                None,
            ),
            (lambda: Object("T", x=1), "Object.__new__() got an unexpected keyword argument 'x'", None),
            (
                lambda: Object("T", **{"fields\udc80": 1}),
                "Object.__new__() got an unexpected keyword argument 'fields\udc80'",
                None,
            ),
            (lambda: Object("T", type_name="U"), "Object.__new__() got multiple values for argument 'type_name'", None),
            (lambda: Object(5), "'int' object is not an instance of 'str'", "while processing 'type_name'"),
            (lambda: Object(None), "'None' is not an instance of 'str'", "while processing 'type_name'"),
            (lambda: Object("T", [("a", 1)]), "'list' object is not an instance of 'dict'", "while processing 'fields'"),
            (lambda: Object("T", {1: "x"}), "'int' object is not an instance of 'str'", None),
        ],
    )
    def test_argument_errors(self, call, message, note):
        with pytest.raises(TypeError) as info:
            call()
        assert str(info.value) == message
        assert notes(info) == ([note] if note else [])

    def test_lone_surrogate_in_a_name(self):
        with pytest.raises(UnicodeEncodeError):
            Object("\ud800")
        with pytest.raises(UnicodeEncodeError):
            Object("T", {"\ud800": 1})


class TestAccess:
    def test_members_win_over_fields_of_the_same_name(self):
        obj = Object("T", {"keys": 1, "name": 2, "__type__": 3})
        assert callable(obj.keys) and obj["keys"] == 1
        assert obj.name == 2 and obj["name"] == 2
        assert obj.__type__ == "T" and obj["__type__"] == 3

    def test_missing_attribute_names_the_type_name_not_the_class(self):
        class Mine(Object):
            pass

        with pytest.raises(AttributeError) as info:
            Mine("T", {"a": 1}).missing
        assert str(info.value) == "'T' object has no attribute 'missing'"

    def test_attribute_error_of_a_class_member_falls_back_to_the_fields(self):
        class Mine(Object):
            @property
            def gone(self):
                raise AttributeError("gone")

            @property
            def broken(self):
                raise KeyError("broken")

        obj = Mine("T", {"gone": 1, "broken": 2})
        assert obj.gone == 1
        with pytest.raises(KeyError):
            obj.broken

    def test_missing_item_and_membership(self):
        obj = Object("T", {"a": None})
        assert "a" in obj and "b" not in obj
        with pytest.raises(KeyError) as info:
            obj["b"]
        assert info.value.args == ("b",)

    @pytest.mark.parametrize("op", [lambda o: o[1], lambda o: 1 in o, lambda o: None in o])
    def test_non_str_names_are_type_errors(self, op):
        with pytest.raises(TypeError) as info:
            op(Object("T", {"a": 1}))
        assert notes(info) == ["while processing 'name'"]

    def test_repeated_name_is_found_first(self):
        # Only reachable through a dict whose keys are equal as text but
        # not as objects, which a str subclass with its own hashing gives.
        class K(str):
            def __hash__(self):
                return id(self)

            def __eq__(self, other):
                return self is other

        obj = Object("T", {K("a"): 1, K("a"): 2})
        assert obj.keys() == ["a", "a"]
        assert obj.a == 1 and obj["a"] == 1
        assert obj.to_dict() == {"a": 2}
        assert json.loads(obj.to_json()) == {"a": 2}

    def test_dir_lists_members_then_fields(self):
        obj = Object("T", {"b": 1, "a": 2})
        assert obj.__dir__() == ["__type__", "keys", "values", "items", "to_dict", "to_json", "to_yaml", "b", "a"]
        assert dir(obj) == sorted(obj.__dir__())

    def test_dict_and_list_of_an_object(self):
        obj = Object("T", {"a": 1, "b": 2})
        assert dict(obj) == {"a": 1, "b": 2} and list(obj) == ["a", "b"]

    def test_immutable(self):
        obj = Object("T", {"a": 1})
        with pytest.raises(TypeError):
            obj["a"] = 2
        with pytest.raises(TypeError):
            del obj["a"]
        with pytest.raises(AttributeError):
            obj.a = 2
        with pytest.raises(TypeError):
            weakref.ref(obj)


class TestReprAndEquality:
    def test_repr(self):
        assert repr(Object("T", {"a": "x", "b": [1]})) == "T(a='x', b=[1])"
        assert repr(Object("T", {"o": Object("U", {"z": None})})) == "T(o=U(z=None))"

    def test_repr_of_lone_surrogates_is_replaced(self):
        assert repr(Object("T", {"a": "\ud800"})) == "T(a='\\ud800')"

        class Bad:
            def __repr__(self):
                return "\ud800"

        assert repr(Object("T", {"a": Bad()})) == "T(a=\ufffd)"
        assert json.loads(Object("T", {"a": Bad()}).to_json()) == {"a": "\ufffd"}

    def test_repr_error_propagates(self):
        class Boom:
            def __repr__(self):
                raise RuntimeError("boom")

        with pytest.raises(RuntimeError, match="boom"):
            repr(Object("T", {"a": Boom()}))

    @pytest.mark.parametrize(
        "a, b, equal",
        [
            (Object("T", {"a": 1}), Object("T", {"a": 1.0}), True),
            (Object("T", {"a": 1, "b": 2}), Object("T", {"b": 2, "a": 1}), False),
            (Object("T", {"a": 1}), Object("U", {"a": 1}), False),
            (Object("T", {"a": 1}), Object("T", {"a": 1, "b": 2}), False),
            (Object("T", {"a": 1}), Object("T", {"b": 1}), False),
            (Object("T", {"a": float("nan")}), Object("T", {"a": float("nan")}), False),
            (Object("T", {"a": [Object("U")]}), Object("T", {"a": [Object("U")]}), True),
            (Object("T", {"a": 1}), {"a": 1}, False),
            (Object("T"), 5, False),
        ],
    )
    def test_equality(self, a, b, equal):
        assert (a == b) is equal
        assert (a != b) is (not equal)

    def test_equality_ignores_the_class(self):
        assert zod.Package("Package", {"a": 1}) == Object("Package", {"a": 1})

    def test_not_equal_uses_the_full_equality_protocol(self):
        class Mine(Object):
            def __eq__(self, other):
                return True

        # The subclass's reflected method answers first.
        assert (Object("T") != Mine("U")) is False
        assert (Object("T") != Object("U")) is True

    def test_comparison_errors_propagate(self):
        class Boom:
            def __eq__(self, other):
                raise RuntimeError("eq")

        with pytest.raises(RuntimeError):
            Object("T", {"a": Boom()}) == Object("T", {"a": 1})
        with pytest.raises(RuntimeError):
            Object("T", {"a": Boom()}) != Object("T", {"a": 1})

    def test_shared_values_are_compared_with_eq_and_its_truth_value(self):
        nan = float("nan")
        obj = Object("T", {"a": nan})
        assert obj != Object("T", {"a": nan})
        assert obj != obj

        class Answer:
            def __init__(self, result):
                self.result = result

            def __eq__(self, other):
                if isinstance(self.result, Exception):
                    raise self.result
                return self.result

        class Unsure:
            def __bool__(self):
                raise ValueError("unsure")

        for result, equal in (("yes", True), ([], False), (Unsure(), ValueError), (RuntimeError("eq"), RuntimeError)):
            shared = Answer(result)
            a, b = Object("T", {"a": shared}), Object("T", {"a": shared})
            if isinstance(equal, bool):
                assert (a == b) is equal and (a != b) is not equal
            else:
                with pytest.raises(equal):
                    a == b

    def test_ordering_and_hashing_are_refused(self):
        obj = Object("T")
        for op in (lambda: obj < obj, lambda: obj <= obj, lambda: obj > obj, lambda: obj >= obj, lambda: hash(obj)):
            with pytest.raises(TypeError):
                op()
        assert Object.__hash__ is None and zod.Package.__hash__ is None


class TestPerTypeClasses:
    def test_per_type_class_shape(self):
        cls = zod.Package
        assert cls.__mro__ == (cls, Object, object)
        assert cls.__name__ == cls.__qualname__ == "Package"
        assert cls.__module__ == "velmor.zod" and Object.__module__ == "velmor.zod"

    def test_per_type_class_builds_its_own_instances_with_any_type_name(self):
        obj = zod.Package("Project", {"a": 1})
        assert type(obj) is zod.Package and obj.__type__ == "Project"

    def test_per_type_instances_have_a_dict_and_weak_references(self):
        obj = zod.Package("Package")
        obj.extra = 5
        assert obj.extra == 5 and weakref.ref(obj)() is obj

    def test_object_is_subclassable(self):
        class Mine(Object):
            def hello(self):
                return self.__type__

        obj = Mine("T", {"a": 1})
        assert type(obj) is Mine and obj.hello() == "T" and obj.a == 1

    @pytest.mark.parametrize("cls", ["Object", "Package", "subclass"])
    def test_a_chain_deeper_than_the_stack_is_freed(self, cls):
        # Each object holds the next: freeing one level per nested call would
        # overflow the stack, once when the chain is dropped and once when the
        # interpreter exits holding another.
        script = (
            "import sys\n"
            "import velmor.zod as zod\n"
            "class Mine(zod.Object):\n"
            "    pass\n"
            "cls = {'Object': zod.Object, 'Package': zod.Package, 'subclass': Mine}[sys.argv[1]]\n"
            "def chain():\n"
            "    x = 1\n"
            "    for _ in range(500_000):\n"
            "        x = cls('T', {'a': x})\n"
            "    return x\n"
            "x = chain()\n"
            "del x\n"
            "print('freed', flush=True)\n"
            "x = chain()\n"
        )
        code, out, err = run_python(script, cls)
        assert (code, out) == (0, "freed\n"), err

    def test_docstrings(self):
        assert Object.__text_signature__ == "(type_name, fields=None)"
        assert Object.keys.__doc__ == "The field names, in the order they are declared on the model."
        assert Object.to_dict.__doc__ == "A plain, recursively converted `dict` — handy for `json.dumps` or `pprint`."
        assert Object.to_json.__doc__ == "The subtree rooted at this object, serialized as pretty-printed JSON."
        assert Object.to_yaml.__doc__ == "The subtree rooted at this object, serialized as YAML."
        assert Object.__type__.__doc__ == "The name of the model this object was deserialized from."
        assert Object.values.__doc__ is None and Object.items.__text_signature__ == "($self)"


class TestConversions:
    def test_to_dict_keeps_field_order_and_goes_all_the_way_down(self):
        obj = Object("T", {"a": {"k": Object("U", {"z": 1, "y": [Object("V", {"b": 2})]})}, "t": (Object("W"),)})
        plain = obj.to_dict()
        assert plain == {"a": {"k": {"z": 1, "y": [{"b": 2}]}}, "t": (Object("W"),)}
        assert list(plain["a"]["k"]) == ["z", "y"]
        assert type(plain["t"][0]) is Object  # tuples are not walked

    def test_to_dict_keeps_non_str_keys_and_other_values(self):
        value = {1: "x"}
        tags = {"s"}
        plain = Object("T", {"a": value, "s": tags}).to_dict()
        assert plain == {"a": {1: "x"}, "s": {"s"}}
        assert plain["a"] is not value and plain["s"] is tags

    def test_to_json_sorts_keys_at_every_depth(self):
        obj = Object("T", {"b": 1, "a": {"d": Object("U", {"z": 1, "y": 2}), "c": [True, None]}})
        assert obj.to_json() == (
            '{\n  "a": {\n    "c": [\n      true,\n      null\n    ],\n    "d": {\n      "y": 2,\n      "z": 1\n'
            "    }\n  },\n  \"b\": 1\n}"
        )
        assert obj.to_yaml() == "a:\n  c:\n  - true\n  - null\n  d:\n    y: 2\n    z: 1\nb: 1\n"

    def test_empty_object(self):
        assert Object("T").to_dict() == {} and Object("T").to_json() == "{}" and Object("T").to_yaml() == "{}\n"

    @pytest.mark.parametrize(
        "value, in_json, in_yaml",
        [
            (True, "true", "true"),
            (False, "false", "false"),
            (None, "null", "null"),
            (-(2**63), str(-(2**63)), str(-(2**63))),
            (2**64 - 1, "18446744073709551615", "18446744073709551615"),  # kept exact
            (2**64, "1.8446744073709552e+19", "1.8446744073709552e19"),
            (1.5, "1.5", "1.5"),
            (float("nan"), "null", "null"),
            (float("inf"), "null", "null"),
            (float("-inf"), "null", "null"),
            # too large for a float, so its repr; the front end reads those
            # digits as text, so the YAML writer leaves them plain
            (10**400, '"1' + "0" * 400 + '"', "1" + "0" * 400),
            ((1, 2), '"(1, 2)"', "(1, 2)"),
            (b"x", "\"b'x'\"", "b'x'"),
            ("true", '"true"', "'true'"),
            ("\ud800", '"\'\\\\ud800\'"', "'''\\ud800'''"),
        ],
    )
    def test_scalar_values(self, value, in_json, in_yaml):
        obj = Object("T", {"a": value})
        assert obj.to_json() == '{\n  "a": ' + in_json + "\n}"
        assert obj.to_yaml() == f"a: {in_yaml}\n"

    @pytest.mark.parametrize(
        "name, module, written",
        [
            ("bool", "numpy", False),
            ("bool_", "numpy", False),
            ("bool", "numpyx", "R"),
            ("boolean", "numpy", "R"),
            ("numpy.bool", "builtins", "R"),  # the full name alone does not make it numpy's
            ("bool", None, "R"),
        ],
    )
    def test_numpy_booleans_are_known_by_name_and_module(self, name, module, written):
        cls = type(name, (), {"__module__": module, "__bool__": lambda self: False, "__repr__": lambda self: "R"})
        assert json.loads(Object("T", {"a": cls()}).to_json()) == {"a": written}

    def test_index_and_float_protocols(self):
        class Idx:
            def __index__(self):
                return 7

        class Flt:
            def __float__(self):
                return 2.5

        assert json.loads(Object("T", {"i": Idx(), "f": Flt()}).to_json()) == {"f": 2.5, "i": 7}

    def test_sets_become_their_repr(self):
        assert json.loads(Object("T", {"s": {1}}).to_json()) == {"s": "{1}"}

    def test_later_equal_keys_replace_earlier_ones(self):
        class K(str):
            def __hash__(self):
                return id(self)

            def __eq__(self, other):
                return self is other

        assert json.loads(Object("T", {"a": {K("k"): 1, K("k"): 2}}).to_json()) == {"a": {"k": 2}}

    def test_non_str_dict_key_is_refused_without_a_note(self):
        obj = Object("T", {"a": [{1: "x"}]})
        for method in (obj.to_json, obj.to_yaml):
            with pytest.raises(TypeError) as info:
                method()
            assert str(info.value) == "'int' object is not an instance of 'str'"
            assert notes(info) == []
        assert obj.to_dict() == {"a": [{1: "x"}]}

    def test_lone_surrogate_key(self):
        with pytest.raises(UnicodeEncodeError):
            Object("T", {"a": {"\ud800": 1}}).to_json()

    def test_repr_failure_propagates(self):
        class Boom:
            def __repr__(self):
                raise RuntimeError("boom")

        with pytest.raises(RuntimeError, match="boom"):
            Object("T", {"a": Boom()}).to_json()

    def test_dict_changed_while_walked(self):
        data = {"a": None, "b": None}

        class Grow:
            def __repr__(self):
                data["c"] = 1
                return "g"

        data["a"] = Grow()
        with pytest.raises(Exception, match="dictionary changed size during iteration"):
            Object("T", {"d": data}).to_json()

    def test_dict_keys_changed_while_walked(self):
        data = {"a": None, "b": 1}

        class Swap:
            def __repr__(self):
                del data["a"]
                data["c"] = 2
                return "s"

        data["a"] = Swap()
        with pytest.raises(Exception, match="dictionary keys changed during iteration"):
            Object("T", {"d": data}).to_json()

    def test_self_containing_value_is_refused_cleanly(self):
        loop = []
        loop.append(loop)
        obj = Object("T", {"a": loop})
        for method in (obj.to_dict, obj.to_json, obj.to_yaml):
            with pytest.raises(RecursionError):
                method()

    def test_nan_stays_a_float_in_to_dict(self):
        assert math.isnan(Object("T", {"a": float("nan")}).to_dict()["a"])
