#include "serializer.hpp"

#include <unordered_map>

#include "object.hpp"

namespace velmor::py {

namespace {

// The caches below are process-wide. A lock keeps them whole where the
// interpreter lock does not (the module runs without it where it can); it is
// never held while Python code runs.
PyMutex cache_lock;

// Strings made once per process for the static texts the model writes:
// record type names and field keys. Interned, kept for the process.
PyObject* static_str(const char* data, size_t size) {
    static std::unordered_map<const char*, PyObject*> cache;
    PyMutex_Lock(&cache_lock);
    auto it = cache.find(data);
    PyObject* found = it != cache.end() ? it->second : nullptr;
    PyMutex_Unlock(&cache_lock);
    if (found != nullptr) return found;
    PyObject* s = PyUnicode_FromStringAndSize(data, Py_ssize_t(size));
    if (s == nullptr) return nullptr;
    PyUnicode_InternInPlace(&s);
    PyMutex_Lock(&cache_lock);
    auto [pos, added] = cache.emplace(data, s);
    found = pos->second;
    PyMutex_Unlock(&cache_lock);
    if (!added) Py_DECREF(s);  // another thread made it first
    return found;
}

// The field-name tuple of a record type, made once per type (new reference).
PyObject* names_tuple(const char* type_name, const std::vector<const char*>& keys) {
    struct Entry {
        std::vector<const char*> keys;
        PyObject* tuple;
    };
    static std::unordered_map<const char*, Entry> cache;
    PyMutex_Lock(&cache_lock);
    auto it = cache.find(type_name);
    PyObject* found = it != cache.end() && it->second.keys == keys ? Py_NewRef(it->second.tuple) : nullptr;
    PyMutex_Unlock(&cache_lock);
    if (found != nullptr) return found;
    PyObject* tuple = PyTuple_New(Py_ssize_t(keys.size()));
    if (tuple == nullptr) return nullptr;
    for (size_t i = 0; i < keys.size(); ++i) {
        PyObject* s = static_str(keys[i], std::char_traits<char>::length(keys[i]));
        if (s == nullptr) {
            Py_DECREF(tuple);
            return nullptr;
        }
        PyTuple_SET_ITEM(tuple, Py_ssize_t(i), Py_NewRef(s));
    }
    // One type name written with other keys is not expected; such a tuple
    // is used once and not cached.
    PyMutex_Lock(&cache_lock);
    if (cache.emplace(type_name, Entry{keys, tuple}).second) Py_INCREF(tuple);
    PyMutex_Unlock(&cache_lock);
    return tuple;
}

}  // namespace

Serializer::~Serializer() {
    for (Frame& f : stack_) release(f);
    Py_XDECREF(result_);
}

void Serializer::release(Frame& f) {
    for (PyObject* o : f.items) Py_XDECREF(o);
    f.items.clear();
    Py_CLEAR(f.dict);
    Py_CLEAR(f.pending_key);
}

bool Serializer::fail() {
    if (!PyErr_Occurred()) PyErr_SetString(fatal_error_type(), "PyObject pointer is null");
    failed_ = true;
    return false;
}

bool Serializer::value(PyObject* v) {
    if (v == nullptr) return fail();
    if (stack_.empty()) {
        result_ = v;
        return true;
    }
    Frame& top = stack_.back();
    if (top.kind == Frame::Map) {
        if (top.pending_key == nullptr) {
            Py_DECREF(v);
            PyErr_SetString(PyExc_ValueError, "map value serialized before its key");
            return fail();
        }
        PyObject* k = top.pending_key;
        top.pending_key = nullptr;
        int rc = PyDict_SetItem(top.dict, k, v);
        Py_DECREF(k);
        Py_DECREF(v);
        return rc == 0 || fail();
    }
    top.items.push_back(v);
    return true;
}

bool Serializer::null() { return !failed_ && value(Py_NewRef(Py_None)); }
bool Serializer::boolean(bool v) { return !failed_ && value(PyBool_FromLong(v)); }
bool Serializer::i64(int64_t v) { return !failed_ && value(PyLong_FromLongLong(v)); }
bool Serializer::u64(uint64_t v) { return !failed_ && value(PyLong_FromUnsignedLongLong(v)); }
bool Serializer::f64(double v) { return !failed_ && value(PyFloat_FromDouble(v)); }

bool Serializer::str(std::string_view v) {
    return !failed_ && value(PyUnicode_FromStringAndSize(v.data(), Py_ssize_t(v.size())));
}

bool Serializer::begin_record(std::string_view type_name, size_t fields) {
    if (failed_) return false;
    Frame f;
    f.kind = Frame::Record;
    f.name = type_name.data();
    f.name_size = type_name.size();
    f.items.reserve(fields);
    f.keys.reserve(fields);
    stack_.push_back(std::move(f));
    return true;
}

bool Serializer::field(std::string_view key) {
    if (failed_) return false;
    stack_.back().keys.push_back(key.data());
    return true;
}

bool Serializer::end_record() {
    if (failed_) return false;
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    Ref names(names_tuple(f.name, f.keys));
    if (!names) {
        release(f);
        return fail();
    }
    if (plain_) {
        PyObject* dict = PyDict_New();
        bool ok = dict != nullptr;
        for (size_t i = 0; ok && i < f.items.size(); ++i)
            ok = PyDict_SetItem(dict, PyTuple_GET_ITEM(names.get(), Py_ssize_t(i)), f.items[i]) == 0;
        release(f);
        if (!ok) Py_CLEAR(dict);
        return value(dict);
    }
    PyObject* type_name = static_str(f.name, f.name_size);
    if (type_name == nullptr) {
        release(f);
        return fail();
    }
    PyObject* obj = object::make_object(type_name, names.get(), f.items);
    return value(obj);
}

bool Serializer::begin_map(size_t, const char* type_hint) {
    if (failed_) return false;
    Frame f;
    f.kind = Frame::Map;
    f.name = type_hint;
    f.dict = PyDict_New();
    if (f.dict == nullptr) return fail();
    stack_.push_back(std::move(f));
    return true;
}

bool Serializer::key(std::string_view key) {
    if (failed_) return false;
    Frame& top = stack_.back();
    Py_XDECREF(top.pending_key);
    top.pending_key = PyUnicode_FromStringAndSize(key.data(), Py_ssize_t(key.size()));
    return top.pending_key != nullptr || fail();
}

bool Serializer::end_map() {
    if (failed_) return false;
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    Py_CLEAR(f.pending_key);
    if (f.name == nullptr || plain_) {
        PyObject* dict = f.dict;
        f.dict = nullptr;
        return value(dict);
    }
    PyObject* type_name = static_str(f.name, std::char_traits<char>::length(f.name));
    PyObject* obj = type_name ? object::make_object_from_dict(type_name, f.dict) : nullptr;
    release(f);
    return value(obj);
}

bool Serializer::begin_seq(size_t elements) {
    if (failed_) return false;
    Frame f;
    f.kind = Frame::Seq;
    f.items.reserve(elements);
    stack_.push_back(std::move(f));
    return true;
}

bool Serializer::end_seq() {
    if (failed_) return false;
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    PyObject* list = PyList_New(Py_ssize_t(f.items.size()));
    if (list == nullptr) {
        release(f);
        return fail();
    }
    for (size_t i = 0; i < f.items.size(); ++i) PyList_SET_ITEM(list, Py_ssize_t(i), f.items[i]);
    f.items.clear();
    return value(list);
}

bool Serializer::custom_error(std::string message) {
    if (!failed_) PyErr_SetString(PyExc_ValueError, message.c_str());
    failed_ = true;
    return false;
}

PyObject* Serializer::result() {
    if (failed_ || result_ == nullptr) {
        if (!PyErr_Occurred()) PyErr_SetString(fatal_error_type(), "PyObject pointer is null");
        return nullptr;
    }
    PyObject* r = result_;
    result_ = nullptr;
    return r;
}

}  // namespace velmor::py
