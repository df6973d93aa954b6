// velmor._velmor_testing: a test-only extension module. The public documents
// do not yet hold every kind of field, so this module declares records that
// do, with the same mapping declarations the model uses, and reads and
// writes them through the real front end, writers and serializer. It is
// built only for the development loop and never installed.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "object.hpp"
#include "pyref.hpp"
#include "serializer.hpp"
#include "velmor/models/mapping/document.hpp"
#include "velmor/models/mapping/json_value.hpp"
#include "velmor/models/mapping/text_writers.hpp"
#include "velmor/models/zod/coerce.hpp"
#include "velmor/models/zod/dependency_graph_edge.hpp"
#include "velmor/models/zod/identifier.hpp"
#include "velmor/models/zod/issue.hpp"
#include "velmor/models/zod/processed_declared_license.hpp"
#include "velmor/models/zod/provenance.hpp"
#include "velmor/models/zod/text_location.hpp"
#include "velmor/models/zod/license_source.hpp"
#include "velmor/models/zod/package_linkage.hpp"
#include "velmor/models/zod/severity.hpp"

namespace velmor::testing {

struct SampleItem {
    std::string key;
    int32_t value = 0;
};

struct Sample {
    std::string text;
    bool flag = false;
    int32_t i32 = 0;
    int64_t i64 = 0;
    double f64 = 0;
    std::optional<std::string> opt_text;
    std::optional<int32_t> opt_i32;
    std::optional<SampleItem> opt_item;
    std::vector<SampleItem> items;
    std::vector<std::string> texts;
    Set<std::string> tags;
    Map<std::string, std::string> labels;
    Map<std::string, SampleItem> item_map;
    std::optional<zod::Identifier> id;
    std::vector<zod::Identifier> ids;
    Set<zod::Identifier> id_set;
    Map<zod::Identifier, std::string> by_id;
    std::vector<zod::Severity> levels;
    Set<zod::LicenseSource> sources;
    zod::PackageLinkage linkage = zod::PackageLinkage::Dynamic;
    std::optional<std::string> start_lines;
    std::optional<zod::coerce::StringMap> options;
    Map<std::string, JsonValue> json;
};

// A record that ignores the keys it does not declare.
struct Lenient {
    Map<std::string, std::string> labels;
};

// The shared value types that only the runs of a result hold.
struct Shared {
    std::vector<zod::Issue> issues;
    std::optional<zod::Issue> issue;
    std::optional<zod::Provenance> provenance;
    std::optional<zod::Provenance> package_provenance;
    std::optional<zod::ProcessedDeclaredLicense> declared;
    Set<zod::TextLocation> locations;
};

// A record holding a provenance under a required key.
struct Held {
    zod::Provenance provenance;
};

}  // namespace velmor::testing

template <>
struct velmor::Mapping<velmor::testing::SampleItem> {
    using T = testing::SampleItem;
    static constexpr std::string_view name = "SampleItem";
    static constexpr auto fields = std::tuple{
        required<&T::key>("key"),
        defaulted<&T::value>("value"),
    };
};

template <>
struct velmor::Mapping<velmor::testing::Sample> {
    using T = testing::Sample;
    static constexpr std::string_view name = "Sample";
    static constexpr auto fields = std::tuple{
        defaulted<&T::text>("text"),
        defaulted<&T::flag>("flag"),
        defaulted<&T::i32>("i32"),
        defaulted<&T::i64>("i64"),
        defaulted<&T::f64>("f64"),
        optional<&T::opt_text>("opt_text"),
        optional<&T::opt_i32>("opt_i32"),
        optional<&T::opt_item>("opt_item"),
        defaulted<&T::items>("items"),
        defaulted<&T::texts>("texts"),
        defaulted<&T::tags>("tags"),
        defaulted<&T::labels>("labels"),
        defaulted<&T::item_map>("item_map"),
        optional<&T::id>("id"),
        defaulted<&T::ids>("ids"),
        defaulted<&T::id_set>("id_set"),
        defaulted<&T::by_id>("by_id"),
        defaulted<&T::levels>("levels"),
        defaulted<&T::sources>("sources"),
        defaulted<&T::linkage>("linkage"),
        optional<&T::start_lines, zod::coerce::OptionalStringFromScalar>("start_lines"),
        optional<&T::options, zod::coerce::OptionalStringMapFromScalars>("options"),
        defaulted<&T::json>("json"),
    };
};

template <>
struct velmor::Mapping<velmor::testing::Shared> {
    using T = testing::Shared;
    static constexpr std::string_view name = "Shared";
    static constexpr auto fields = std::tuple{
        defaulted<&T::issues>("issues"),
        optional<&T::issue>("issue"),
        optional<&T::provenance>("provenance"),
        optional<&T::package_provenance>("package_provenance"),
        optional<&T::declared>("declared"),
        defaulted<&T::locations>("locations"),
    };
};

template <>
struct velmor::Mapping<velmor::testing::Held> {
    using T = testing::Held;
    static constexpr std::string_view name = "Held";
    static constexpr auto fields = std::tuple{
        required<&T::provenance>("provenance"),
    };
};

template <>
struct velmor::Mapping<velmor::testing::Lenient> {
    using T = testing::Lenient;
    static constexpr std::string_view name = "Lenient";
    static constexpr bool ignore_unknown = true;
    static constexpr auto fields = std::tuple{
        defaulted<&T::labels>("labels"),
    };
};

namespace velmor::testing {
namespace {

using py::Ref;

// Reads a record from the argument, or raises ValueError with the error text.
template <class Root>
bool read_sample(PyObject* arg, Root& out) {
    std::string_view text;
    if (!py::str_arg(arg, "s", text)) return false;
    std::string error;
    if (!read_document(text, out, error)) {
        PyErr_SetString(PyExc_ValueError, error.c_str());
        return false;
    }
    return true;
}

PyObject* text_result(std::string_view t) {
    return PyUnicode_DecodeUTF8(t.data(), Py_ssize_t(t.size()), "strict");
}

template <class Root>
PyObject* load_json(PyObject* arg) {
    return py::guarded([&]() -> PyObject* {
        Root s;
        if (!read_sample(arg, s)) return nullptr;
        JsonWriter w;
        if (!Codec<Root>::write(s, w, Codec<Root>::hint)) {
            PyErr_SetString(PyExc_ValueError, w.error().c_str());
            return nullptr;
        }
        return text_result(w.text());
    });
}

PyObject* load(PyObject*, PyObject* arg) { return load_json<Sample>(arg); }
PyObject* load_shared(PyObject*, PyObject* arg) { return load_json<Shared>(arg); }
PyObject* load_held(PyObject*, PyObject* arg) { return load_json<Held>(arg); }
PyObject* load_lenient(PyObject*, PyObject* arg) { return load_json<Lenient>(arg); }

PyObject* load_yaml(PyObject*, PyObject* arg) {
    return py::guarded([&]() -> PyObject* {
        Sample s;
        if (!read_sample(arg, s)) return nullptr;
        YamlWriter w;
        if (!Codec<Sample>::write(s, w, Codec<Sample>::hint) || !w.finish()) {
            PyErr_SetString(PyExc_ValueError, w.error().c_str());
            return nullptr;
        }
        return text_result(w.take());
    });
}

// The node tree of a Sample. Its objects are instances of this module's own
// copy of the node class, which behaves as the public one.
template <class Root>
PyObject* tree_of(PyObject* arg) {
    return py::guarded([&]() -> PyObject* {
        Root s;
        if (!read_sample(arg, s)) return nullptr;
        py::Serializer ser;
        Codec<Root>::write(s, ser, Codec<Root>::hint);
        return ser.result();
    });
}

PyObject* load_tree(PyObject*, PyObject* arg) { return tree_of<Sample>(arg); }
PyObject* load_shared_tree(PyObject*, PyObject* arg) { return tree_of<Shared>(arg); }

// The hashes by which one new table would look up each item of a sequence;
// `hash_item(item, key, h)` sets an item's hash, or fails with an exception.
template <class HashItem>
PyObject* table_hashes(PyObject* arg, const char* message, HashItem&& hash_item) {
    return py::guarded([&]() -> PyObject* {
        Ref items(PySequence_Fast(arg, message));
        if (!items) return nullptr;
        Py_ssize_t n = PySequence_Fast_GET_SIZE(items.get());
        Ref out(PyList_New(n));
        if (!out) return nullptr;
        HashKey key = new_table_key();
        for (Py_ssize_t i = 0; i < n; ++i) {
            uint64_t h = 0;
            if (!hash_item(PySequence_Fast_GET_ITEM(items.get(), i), key, h)) return nullptr;
            PyObject* value = PyLong_FromUnsignedLongLong(h);
            if (value == nullptr) return nullptr;
            PyList_SET_ITEM(out.get(), i, value);
        }
        return out.release();
    });
}

// Graph edges given as (from, to) pairs: how well an identity of a few
// integers spreads.
PyObject* edge_hashes(PyObject*, PyObject* arg) {
    return table_hashes(arg, "edge_hashes() takes a sequence of (from, to) pairs",
                        [](PyObject* item, const HashKey& key, uint64_t& h) {
                            long long from = 0, to = 0;
                            if (!PyArg_ParseTuple(item, "LL", &from, &to)) return false;
                            zod::DependencyGraphEdge e;
                            e.from = from;
                            e.to = to;
                            h = hash_of(key, e);
                            return true;
                        });
}

PyObject* text_hashes(PyObject*, PyObject* arg) {
    return table_hashes(arg, "text_hashes() takes a sequence of str",
                        [](PyObject* item, const HashKey& key, uint64_t& h) {
                            Py_ssize_t size = 0;
                            const char* utf8 = PyUnicode_AsUTF8AndSize(item, &size);
                            if (utf8 == nullptr) return false;
                            h = hash_of(key, std::string(utf8, size_t(size)));
                            return true;
                        });
}

// SipHash-1-3 under a 16-byte key (two little-endian words) of a stream of
// writes, each a (kind, value) pair: ("bytes", b), ("text", b), ("u64", n)
// or ("u8", n).
PyObject* siphash13(PyObject*, PyObject* args) {
    return py::guarded([&]() -> PyObject* {
        Py_buffer key_bytes;
        PyObject* writes = nullptr;
        if (!PyArg_ParseTuple(args, "y*O", &key_bytes, &writes)) return nullptr;
        HashKey key;
        bool key_ok = key_bytes.len == 16;
        if (key_ok) {
            std::memcpy(&key.k0, key_bytes.buf, 8);
            std::memcpy(&key.k1, static_cast<const char*>(key_bytes.buf) + 8, 8);
        }
        PyBuffer_Release(&key_bytes);
        if (!key_ok) {
            PyErr_SetString(PyExc_ValueError, "the key is 16 bytes");
            return nullptr;
        }
        Ref seq(PySequence_Fast(writes, "siphash13() takes a sequence of (kind, value) writes"));
        if (!seq) return nullptr;
        SipHasher h(key);
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(seq.get()); ++i) {
            const char* kind = nullptr;
            PyObject* value = nullptr;
            if (!PyArg_ParseTuple(PySequence_Fast_GET_ITEM(seq.get(), i), "sO", &kind, &value)) return nullptr;
            std::string_view k(kind);
            if (k == "bytes" || k == "text") {
                char* data = nullptr;
                Py_ssize_t size = 0;
                if (PyBytes_AsStringAndSize(value, &data, &size) < 0) return nullptr;
                if (k == "bytes")
                    h.write(data, size_t(size));
                else
                    h.write_text(std::string_view(data, size_t(size)));
            } else if (k == "u64" || k == "u8") {
                unsigned long long v = PyLong_AsUnsignedLongLong(value);
                if (v == (unsigned long long)-1 && PyErr_Occurred()) return nullptr;
                if (k == "u64")
                    h.write_u64(v);
                else
                    h.write_u8(uint8_t(v));
            } else {
                PyErr_Format(PyExc_ValueError, "unknown write kind %s", kind);
                return nullptr;
            }
        }
        return PyLong_FromUnsignedLongLong(h.finish());
    });
}

PyMethodDef methods[] = {
    {"load", load, METH_O, "load(s)\n--\n\nReads a Sample and writes it with the JSON writer."},
    {"load_yaml", load_yaml, METH_O, "load_yaml(s)\n--\n\nReads a Sample and writes it with the YAML writer."},
    {"load_lenient", load_lenient, METH_O,
     "load_lenient(s)\n--\n\nReads a record that ignores unknown keys and writes it with the JSON writer."},
    {"load_tree", load_tree, METH_O, "load_tree(s)\n--\n\nReads a Sample and returns its node tree."},
    {"load_shared", load_shared, METH_O,
     "load_shared(s)\n--\n\nReads a record of the shared value types and writes it with the JSON writer."},
    {"load_shared_tree", load_shared_tree, METH_O,
     "load_shared_tree(s)\n--\n\nReads a record of the shared value types and returns its node tree."},
    {"load_held", load_held, METH_O,
     "load_held(s)\n--\n\nReads a record with a required provenance and writes it with the JSON writer."},
    {"edge_hashes", edge_hashes, METH_O,
     "edge_hashes(pairs)\n--\n\nThe identity hash of a graph edge for each (from, to) pair, under one new table "
     "key."},
    {"text_hashes", text_hashes, METH_O,
     "text_hashes(texts)\n--\n\nThe identity hash of each text, under one new table key."},
    {"siphash13", siphash13, METH_VARARGS,
     "siphash13(key, writes)\n--\n\nSipHash-1-3 under a 16-byte key of a sequence of (kind, value) writes: "
     "'bytes', 'text' (length-prefixed), 'u64' or 'u8'."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef_Slot slots[] = {
    {Py_mod_gil, Py_MOD_GIL_NOT_USED},
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "_velmor_testing", "Test-only records read through velmor's front end.", 0, methods,
    slots, nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace velmor::testing

PyMODINIT_FUNC PyInit__velmor_testing(void) { return PyModuleDef_Init(&velmor::testing::module_def); }
