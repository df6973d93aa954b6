#include "object.hpp"

#include <cmath>
#include <cstring>
#include <string>

#include "unicode.hpp"

namespace velmor::py::object {

namespace {

struct ObjectObj {
    PyObject_HEAD
    PyObject* type_name;  // str
    PyObject* names;      // tuple of str, one per field
    PyObject** values;    // one strong reference per field
    Py_ssize_t count;
};

ObjectObj* as_obj(PyObject* o) { return reinterpret_cast<ObjectObj*>(o); }

PyObject* object_type_ptr = nullptr;
PyObject* registry = nullptr;  // type name (str) -> per-type class, for the process

// The UTF-8 text of a str that is known to encode (field and type names).
std::string_view utf8(PyObject* s) {
    Py_ssize_t n;
    const char* p = PyUnicode_AsUTF8AndSize(s, &n);
    return p ? std::string_view(p, size_t(n)) : std::string_view();
}

// An exact str holding the text of a str or str subclass; nullptr with
// UnicodeEncodeError for text without a UTF-8 form.
PyObject* exact_str(PyObject* s) {
    Py_ssize_t n;
    const char* p = PyUnicode_AsUTF8AndSize(s, &n);
    if (p == nullptr) return nullptr;
    if (PyUnicode_CheckExact(s)) return Py_NewRef(s);
    return PyUnicode_FromStringAndSize(p, n);
}

void release_values(std::vector<PyObject*>& values) {
    for (PyObject* v : values) Py_XDECREF(v);
    values.clear();
}

// Fills a newly allocated instance; takes over the references. Without
// memory for the values it releases them and leaves the instance empty (safe
// to drop), with MemoryError set.
bool fill(PyObject* self, PyObject* type_name, PyObject* names, std::vector<PyObject*>& values) {
    ObjectObj* o = as_obj(self);
    o->type_name = type_name;
    o->names = names;
    if (!values.empty()) {
        o->values = static_cast<PyObject**>(PyMem_Malloc(values.size() * sizeof(PyObject*)));
        if (o->values == nullptr) {
            release_values(values);
            PyErr_NoMemory();
            return false;
        }
        std::memcpy(o->values, values.data(), values.size() * sizeof(PyObject*));
    }
    o->count = Py_ssize_t(values.size());
    values.clear();
    return true;
}

// --- Object.__new__ -----------------------------------------------------------

PyObject* object_new(PyTypeObject* cls, PyObject* args, PyObject* kwds) {
    return guarded([&]() -> PyObject* {
        const char* full = "Object.__new__()";
        Py_ssize_t nargs = PyTuple_GET_SIZE(args);
        if (nargs > 2) {
            PyErr_Format(PyExc_TypeError,
                         "%s takes from 1 to 2 positional arguments but %zd were given", full, nargs);
            return nullptr;
        }
        PyObject* type_name = nargs > 0 ? PyTuple_GET_ITEM(args, 0) : nullptr;
        PyObject* fields = nargs > 1 ? PyTuple_GET_ITEM(args, 1) : nullptr;
        if (kwds != nullptr) {
            Py_ssize_t pos = 0;
            PyObject *k, *v;
            while (PyDict_Next(kwds, &pos, &k, &v)) {
                // Compared without encoding: a name with a lone surrogate is
                // just another unexpected keyword.
                PyObject** slot = nullptr;
                if (PyUnicode_EqualToUTF8(k, "type_name") == 1) slot = &type_name;
                else if (PyUnicode_EqualToUTF8(k, "fields") == 1) slot = &fields;
                if (slot == nullptr) {
                    PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%U'", full, k);
                    return nullptr;
                }
                if (*slot != nullptr) {
                    PyErr_Format(PyExc_TypeError, "%s got multiple values for argument '%U'", full, k);
                    return nullptr;
                }
                *slot = v;
            }
        }
        if (type_name == nullptr) {
            PyErr_Format(PyExc_TypeError, "%s missing 1 required positional argument: 'type_name'", full);
            return nullptr;
        }
        if (!PyUnicode_Check(type_name)) {
            raise_not_instance(type_name, "str");
            add_note_processing("type_name");
            return nullptr;
        }
        Ref name(exact_str(type_name));
        if (!name) {
            add_note_processing("type_name");
            return nullptr;
        }
        std::vector<PyObject*> values;
        Ref names;
        if (fields == nullptr || fields == Py_None) {
            names = Ref(PyTuple_New(0));
        } else if (PyDict_Check(fields)) {
            // The dict's own storage, in insertion order: overridden methods
            // of a dict subclass are not consulted.
            names = Ref(PyTuple_New(PyDict_GET_SIZE(fields)));
            if (!names) return nullptr;
            Py_ssize_t pos = 0, i = 0;
            PyObject *k, *v;
            while (PyDict_Next(fields, &pos, &k, &v)) {
                if (!PyUnicode_Check(k)) {
                    raise_not_instance(k, "str");
                    release_values(values);
                    return nullptr;
                }
                PyObject* key = exact_str(k);
                if (key == nullptr) {
                    release_values(values);
                    return nullptr;
                }
                PyTuple_SET_ITEM(names.get(), i++, key);
                values.push_back(Py_NewRef(v));
            }
        } else {
            raise_not_instance(fields, "dict");
            add_note_processing("fields");
            return nullptr;
        }
        if (!names) {
            release_values(values);
            return nullptr;
        }
        PyObject* self = cls->tp_alloc(cls, 0);
        if (self == nullptr) {
            release_values(values);
            return nullptr;
        }
        if (!fill(self, name.release(), names.release(), values)) {
            Py_DECREF(self);
            return nullptr;
        }
        return self;
    });
}

// --- slots ------------------------------------------------------------------------

int object_traverse(PyObject* self, visitproc visit, void* arg) {
    ObjectObj* o = as_obj(self);
    Py_VISIT(Py_TYPE(self));
    for (Py_ssize_t i = 0; i < o->count; ++i) Py_VISIT(o->values[i]);
    return 0;
}

int object_clear(PyObject* self) {
    ObjectObj* o = as_obj(self);
    for (Py_ssize_t i = 0; i < o->count; ++i) Py_CLEAR(o->values[i]);
    return 0;
}

// A chain of objects nested as deep as memory allows is freed through the
// interpreter's trashcan, which defers the deeper levels instead of recursing
// once per level. (Subclasses get it from the interpreter's own dealloc.)
void object_dealloc(PyObject* self) {
    PyTypeObject* tp = Py_TYPE(self);
    PyObject_GC_UnTrack(self);
    Py_TRASHCAN_BEGIN(self, object_dealloc)
    ObjectObj* o = as_obj(self);
    for (Py_ssize_t i = 0; i < o->count; ++i) Py_XDECREF(o->values[i]);
    PyMem_Free(o->values);
    Py_XDECREF(o->names);
    Py_XDECREF(o->type_name);
    tp->tp_free(self);
    Py_DECREF(tp);
    Py_TRASHCAN_END
}

Py_ssize_t object_len(PyObject* self) { return as_obj(self)->count; }

PyObject* object_getitem(PyObject* self, PyObject* name) {
    return guarded([&] { return getitem_field(self, name); });
}

int object_contains(PyObject* self, PyObject* name) { return contains_field(self, name); }

PyObject* object_iter(PyObject* self) {
    Ref names(field_names_list(self));
    if (!names) return nullptr;
    return PyObject_GetIter(names.get());
}

PyObject* object_repr(PyObject* self) {
    return guarded([&] { return repr(self); });
}

PyObject* object_getattro(PyObject* self, PyObject* name) {
    return guarded([&] { return getattr_field(self, name); });
}

// Python `a == b` and its truth value: 1, 0, or -1 with an exception set.
// Unlike PyObject_RichCompareBool there is no identity shortcut, so a shared
// NaN is not equal to itself and a raising `__eq__` is always called.
int python_equal(PyObject* a, PyObject* b) {
    Ref result(PyObject_RichCompare(a, b, Py_EQ));
    return result ? PyObject_IsTrue(result.get()) : -1;
}

PyObject* object_richcompare(PyObject* self, PyObject* other, int op) {
    if (op == Py_NE) {
        int eq = python_equal(self, other);
        if (eq < 0) return nullptr;
        return PyBool_FromLong(!eq);
    }
    if (op != Py_EQ) Py_RETURN_NOTIMPLEMENTED;
    if (!is_object(other)) Py_RETURN_FALSE;
    ObjectObj* a = as_obj(self);
    ObjectObj* b = as_obj(other);
    if (utf8(a->type_name) != utf8(b->type_name) || a->count != b->count) Py_RETURN_FALSE;
    for (Py_ssize_t i = 0; i < a->count; ++i)
        if (utf8(PyTuple_GET_ITEM(a->names, i)) != utf8(PyTuple_GET_ITEM(b->names, i))) Py_RETURN_FALSE;
    for (Py_ssize_t i = 0; i < a->count; ++i) {
        // Hold the values: comparing may run code that drops the objects.
        Ref x = Ref::borrow(a->values[i]);
        Ref y = Ref::borrow(b->values[i]);
        int eq = python_equal(x.get(), y.get());
        if (eq < 0) return nullptr;
        if (!eq) Py_RETURN_FALSE;
    }
    Py_RETURN_TRUE;
}

PyObject* get_type_name(PyObject* self, void*) { return Py_NewRef(as_obj(self)->type_name); }

const char* const kObjectDirNames[] = {"__type__", "keys", "values", "items", "to_dict", "to_json", "to_yaml"};
constexpr size_t kObjectDirCount = sizeof(kObjectDirNames) / sizeof(kObjectDirNames[0]);

PyObject* m_dir(PyObject* self, PyObject*) {
    return guarded([&] { return dir_list(self, kObjectDirNames, kObjectDirCount); });
}
PyObject* m_keys(PyObject* self, PyObject*) {
    return guarded([&] { return field_names_list(self); });
}
PyObject* m_values(PyObject* self, PyObject*) {
    return guarded([&]() -> PyObject* {
        ObjectObj* o = as_obj(self);
        PyObject* list = PyList_New(o->count);
        if (list == nullptr) return nullptr;
        for (Py_ssize_t i = 0; i < o->count; ++i) PyList_SET_ITEM(list, i, Py_NewRef(o->values[i]));
        return list;
    });
}
PyObject* m_items(PyObject* self, PyObject*) {
    return guarded([&] { return items_list(self); });
}
PyObject* m_to_dict(PyObject* self, PyObject*) {
    return guarded([&] {
        GcPause pause;
        return to_dict(self);
    });
}

PyObject* json_of_object(PyObject* self, bool yaml);

PyObject* m_to_json(PyObject* self, PyObject*) {
    return guarded([&] { return json_of_object(self, false); });
}
PyObject* m_to_yaml(PyObject* self, PyObject*) {
    return guarded([&] { return json_of_object(self, true); });
}

PyGetSetDef object_getset[] = {
    {"__type__", get_type_name, nullptr, "The name of the model this object was deserialized from.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef object_methods[] = {
    {"__dir__", m_dir, METH_NOARGS, "__dir__($self)\n--\n\n"},
    {"keys", m_keys, METH_NOARGS, "keys($self)\n--\n\nThe field names, in the order they are declared on the model."},
    {"values", m_values, METH_NOARGS, "values($self)\n--\n\n"},
    {"items", m_items, METH_NOARGS, "items($self)\n--\n\n"},
    {"to_dict", m_to_dict, METH_NOARGS,
     "to_dict($self)\n--\n\nA plain, recursively converted `dict` \xe2\x80\x94 handy for `json.dumps` or `pprint`."},
    {"to_json", m_to_json, METH_NOARGS,
     "to_json($self)\n--\n\nThe subtree rooted at this object, serialized as pretty-printed JSON."},
    {"to_yaml", m_to_yaml, METH_NOARGS, "to_yaml($self)\n--\n\nThe subtree rooted at this object, serialized as YAML."},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot object_slots[] = {
    {Py_tp_doc, const_cast<char*>(
                    "Object(type_name, fields=None)\n--\n\n"
                    "A model instance: an ordered set of named fields plus the name of the model type it came from.")},
    {Py_tp_new, reinterpret_cast<void*>(object_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(object_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(object_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(object_clear)},
    {Py_mp_subscript, reinterpret_cast<void*>(object_getitem)},
    {Py_sq_contains, reinterpret_cast<void*>(object_contains)},
    {Py_mp_length, reinterpret_cast<void*>(object_len)},
    {Py_tp_iter, reinterpret_cast<void*>(object_iter)},
    {Py_tp_repr, reinterpret_cast<void*>(object_repr)},
    {Py_tp_getattro, reinterpret_cast<void*>(object_getattro)},
    {Py_tp_richcompare, reinterpret_cast<void*>(object_richcompare)},
    {Py_tp_getset, object_getset},
    {Py_tp_methods, object_methods},
    {0, nullptr},
};

PyType_Spec object_spec = {
    "velmor.zod.Object",
    sizeof(ObjectObj),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC,
    object_slots,
};

}  // namespace

PyObject* object_type() {
    if (object_type_ptr == nullptr) object_type_ptr = PyType_FromSpec(&object_spec);
    return object_type_ptr;
}

bool is_object(PyObject* o) {
    return object_type_ptr != nullptr && PyObject_TypeCheck(o, reinterpret_cast<PyTypeObject*>(object_type_ptr));
}

// --- field access ---------------------------------------------------------------

PyObject* type_name_of(PyObject* obj) { return as_obj(obj)->type_name; }

Py_ssize_t field_count(PyObject* obj) { return as_obj(obj)->count; }

PyObject* field_names_list(PyObject* obj) {
    ObjectObj* o = as_obj(obj);
    PyObject* list = PyList_New(o->count);
    if (list == nullptr) return nullptr;
    for (Py_ssize_t i = 0; i < o->count; ++i) PyList_SET_ITEM(list, i, Py_NewRef(PyTuple_GET_ITEM(o->names, i)));
    return list;
}

PyObject* find_field(PyObject* obj, std::string_view name) {
    ObjectObj* o = as_obj(obj);
    for (Py_ssize_t i = 0; i < o->count; ++i)
        if (utf8(PyTuple_GET_ITEM(o->names, i)) == name) return o->values[i];
    return nullptr;
}

PyObject* getattr_field(PyObject* obj, PyObject* name) {
    PyObject* r = generic_getattr_or_null(obj, name);
    if (r != nullptr || PyErr_Occurred()) return r;
    Py_ssize_t n;
    const char* text = PyUnicode_AsUTF8AndSize(name, &n);
    if (text == nullptr) return nullptr;
    PyObject* v = find_field(obj, std::string_view(text, size_t(n)));
    if (v != nullptr) return Py_NewRef(v);
    PyErr_Format(PyExc_AttributeError, "'%U' object has no attribute '%U'", as_obj(obj)->type_name, name);
    return nullptr;
}

PyObject* getitem_field(PyObject* obj, PyObject* name) {
    std::string_view text;
    if (!str_arg(name, "name", text)) return nullptr;
    PyObject* v = find_field(obj, text);
    if (v != nullptr) return Py_NewRef(v);
    PyErr_SetObject(PyExc_KeyError, name);
    return nullptr;
}

int contains_field(PyObject* obj, PyObject* name) {
    std::string_view text;
    if (!str_arg(name, "name", text)) return -1;
    return find_field(obj, text) != nullptr;
}

PyObject* items_list(PyObject* obj) {
    ObjectObj* o = as_obj(obj);
    Ref list(PyList_New(o->count));
    if (!list) return nullptr;
    for (Py_ssize_t i = 0; i < o->count; ++i) {
        PyObject* pair = PyTuple_Pack(2, PyTuple_GET_ITEM(o->names, i), o->values[i]);
        if (pair == nullptr) return nullptr;
        PyList_SET_ITEM(list.get(), i, pair);
    }
    return list.release();
}

PyObject* dir_list(PyObject* obj, const char* const* head, size_t head_count) {
    Ref list(PyList_New(0));
    if (!list) return nullptr;
    for (size_t i = 0; i < head_count; ++i) {
        Ref s(PyUnicode_FromString(head[i]));
        if (!s || PyList_Append(list.get(), s.get()) < 0) return nullptr;
    }
    if (obj != nullptr) {
        ObjectObj* o = as_obj(obj);
        for (Py_ssize_t i = 0; i < o->count; ++i)
            if (PyList_Append(list.get(), PyTuple_GET_ITEM(o->names, i)) < 0) return nullptr;
    }
    return list.release();
}

// The UTF-8 text of a value's repr, lone surrogates replaced by U+FFFD.
static bool append_repr(std::string& out, PyObject* value) {
    Ref r(PyObject_Repr(value));
    if (!r) return false;
    Py_ssize_t n;
    const char* p = PyUnicode_AsUTF8AndSize(r.get(), &n);
    if (p != nullptr) {
        out.append(p, size_t(n));
        return true;
    }
    PyErr_Clear();
    // One U+FFFD per lone surrogate (a decoder's "replace" would give one
    // per byte of its surrogate-escaped form).
    const Py_ssize_t len = PyUnicode_GET_LENGTH(r.get());
    const int kind = PyUnicode_KIND(r.get());
    const void* data = PyUnicode_DATA(r.get());
    for (Py_ssize_t i = 0; i < len; ++i) {
        Py_UCS4 c = PyUnicode_READ(kind, data, i);
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

PyObject* repr(PyObject* obj) {
    // Hold the object: a value's repr may run arbitrary code.
    Ref keep = Ref::borrow(obj);
    ObjectObj* o = as_obj(obj);
    std::string out(utf8(o->type_name));
    out.push_back('(');
    for (Py_ssize_t i = 0; i < o->count; ++i) {
        if (i) out += ", ";
        out += utf8(PyTuple_GET_ITEM(o->names, i));
        out.push_back('=');
        Ref v = Ref::borrow(o->values[i]);
        if (!append_repr(out, v.get())) return nullptr;
    }
    out.push_back(')');
    return PyUnicode_DecodeUTF8(out.data(), Py_ssize_t(out.size()), "strict");
}

// --- the class registry ---------------------------------------------------------

PyObject* class_for(PyObject* name) {
    if (registry == nullptr) {
        registry = PyDict_New();
        if (registry == nullptr) return nullptr;
    }
    PyObject* cls = nullptr;
    if (PyDict_GetItemRef(registry, name, &cls) < 0) return nullptr;
    if (cls != nullptr) {
        if (!PyType_Check(cls)) {
            raise_not_instance(cls, "type");
            Py_DECREF(cls);
            return nullptr;
        }
        return cls;
    }
    PyObject* base = object_type();
    if (base == nullptr) return nullptr;
    Ref ns(Py_BuildValue("{s:s}", "__module__", "velmor.zod"));
    if (!ns) return nullptr;
    Ref made(PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyType_Type), "O(O)O", name, base, ns.get()));
    if (!made) return nullptr;
    if (!PyType_Check(made.get())) {
        raise_not_instance(made.get(), "type");
        return nullptr;
    }
    if (PyDict_SetItem(registry, name, made.get()) < 0) return nullptr;
    Ref module(PyImport_ImportModule("velmor.zod"));
    if (!module) {
        PyErr_Clear();
        return made.release();
    }
    // A name the module already holds stays as it is: the document classes
    // share their names with the per-type classes of the document roots.
    int held = PyObject_HasAttrWithError(module.get(), name);
    if (held < 0) return nullptr;
    if (!held && PyObject_SetAttr(module.get(), name, made.get()) < 0) return nullptr;
    return made.release();
}

bool register_known_classes(PyObject* module, const char* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Ref name(PyUnicode_InternFromString(names[i]));
        if (!name) return false;
        Ref cls(class_for(name.get()));
        if (!cls || PyObject_SetAttr(module, name.get(), cls.get()) < 0) return false;
    }
    return true;
}

static PyObject* new_from_class(PyObject* cls, PyObject* type_name, PyObject* names,
                                std::vector<PyObject*>& values) {
    PyTypeObject* tp = reinterpret_cast<PyTypeObject*>(cls);
    // A class that constructs like `Object` itself is filled directly;
    // anything else (a user subclass with its own __new__ or __init__, a
    // metaclass with its own __call__) is called with a dict of the fields.
    if (tp->tp_new == reinterpret_cast<newfunc>(object_new) && tp->tp_init == PyBaseObject_Type.tp_init &&
        Py_TYPE(cls)->tp_call == PyType_Type.tp_call) {
        PyObject* self = tp->tp_alloc(tp, 0);
        if (self == nullptr) {
            release_values(values);
            return nullptr;
        }
        if (!fill(self, Py_NewRef(type_name), Py_NewRef(names), values)) {
            Py_DECREF(self);
            return nullptr;
        }
        return self;
    }
    Ref dict(PyDict_New());
    if (!dict) {
        release_values(values);
        return nullptr;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        if (PyDict_SetItem(dict.get(), PyTuple_GET_ITEM(names, Py_ssize_t(i)), values[i]) < 0) {
            release_values(values);
            return nullptr;
        }
    }
    release_values(values);
    return PyObject_CallFunctionObjArgs(cls, type_name, dict.get(), nullptr);
}

PyObject* make_object(PyObject* type_name, PyObject* names, std::vector<PyObject*>& values) {
    Ref cls(class_for(type_name));
    if (!cls) {
        release_values(values);
        return nullptr;
    }
    return new_from_class(cls.get(), type_name, names, values);
}

PyObject* make_object_from_dict(PyObject* type_name, PyObject* fields) {
    Ref names(PyTuple_New(PyDict_GET_SIZE(fields)));
    if (!names) return nullptr;
    std::vector<PyObject*> values;
    Py_ssize_t pos = 0, i = 0;
    PyObject *k, *v;
    while (PyDict_Next(fields, &pos, &k, &v)) {
        PyTuple_SET_ITEM(names.get(), i++, Py_NewRef(k));
        values.push_back(Py_NewRef(v));
    }
    return make_object(type_name, names.get(), values);
}

// --- conversions ----------------------------------------------------------------

PyObject* to_dict(PyObject* obj) {
    if (Py_EnterRecursiveCall(" while converting an Object to a dict")) return nullptr;
    Ref keep = Ref::borrow(obj);
    ObjectObj* o = as_obj(obj);
    Ref dict(PyDict_New());
    bool ok = bool(dict);
    for (Py_ssize_t i = 0; ok && i < o->count; ++i) {
        Ref v(to_plain(o->values[i]));
        ok = v && PyDict_SetItem(dict.get(), PyTuple_GET_ITEM(o->names, i), v.get()) == 0;
    }
    Py_LeaveRecursiveCall();
    return ok ? dict.release() : nullptr;
}

// Walks a list element by element, up to the smaller of its length at the
// start and its current length: the walk runs Python code (a value's repr, a
// key's hash) that may change it.
template <class F>
static bool walk_list(PyObject* list, const char* where, F&& f) {
    if (Py_EnterRecursiveCall(where)) return false;
    Ref keep = Ref::borrow(list);
    const Py_ssize_t n = PyList_GET_SIZE(list);
    bool ok = true;
    for (Py_ssize_t i = 0; ok && i < n && i < PyList_GET_SIZE(list); ++i) {
        Ref item = Ref::borrow(PyList_GET_ITEM(list, i));
        ok = f(item.get());
    }
    Py_LeaveRecursiveCall();
    return ok;
}

// Walks a dict's own storage in insertion order. A dict that changes its size,
// or swaps a key for another (which yields more entries than it had), stops
// the walk as Python's own iteration does.
template <class F>
static bool walk_dict(PyObject* dict, const char* where, F&& f) {
    if (Py_EnterRecursiveCall(where)) return false;
    Ref keep = Ref::borrow(dict);
    const Py_ssize_t size = PyDict_GET_SIZE(dict);
    Py_ssize_t remaining = size, pos = 0;
    PyObject *k, *v;
    bool ok = true;
    while (ok && PyDict_Next(dict, &pos, &k, &v)) {
        if (remaining-- == 0) {
            PyErr_SetString(PyExc_RuntimeError, "dictionary keys changed during iteration");
            ok = false;
            break;
        }
        Ref key = Ref::borrow(k), val = Ref::borrow(v);
        ok = f(key.get(), val.get());
        if (ok && PyDict_GET_SIZE(dict) != size) {
            PyErr_SetString(PyExc_RuntimeError, "dictionary changed size during iteration");
            ok = false;
        }
    }
    Py_LeaveRecursiveCall();
    return ok;
}

PyObject* to_plain(PyObject* value) {
    if (is_object(value)) return to_dict(value);
    if (PyList_Check(value)) {
        Ref out(PyList_New(0));
        bool ok = out && walk_list(value, " while converting a list", [&](PyObject* item) {
                      Ref conv(to_plain(item));
                      return conv && PyList_Append(out.get(), conv.get()) == 0;
                  });
        return ok ? out.release() : nullptr;
    }
    if (PyDict_Check(value)) {
        Ref out(PyDict_New());
        bool ok = out && walk_dict(value, " while converting a dict", [&](PyObject* key, PyObject* val) {
                      Ref conv(to_plain(val));
                      return conv && PyDict_SetItem(out.get(), key, conv.get()) == 0;
                  });
        return ok ? out.release() : nullptr;
    }
    return Py_NewRef(value);
}

// A boolean scalar of numpy: a type named "bool" (numpy 2) or "bool_"
// (numpy 1) whose module is "numpy". Failures of the look-up mean no.
static bool is_numpy_bool(PyObject* value) {
    PyTypeObject* tp = Py_TYPE(value);
    // tp_name ends in the type's name, after the module for a static type;
    // this cheap test spares every other value the look-ups below.
    const char* dot = std::strrchr(tp->tp_name, '.');
    const char* tail = dot ? dot + 1 : tp->tp_name;
    if (std::strcmp(tail, "bool") != 0 && std::strcmp(tail, "bool_") != 0) return false;
    Ref name(PyType_GetName(tp));
    Ref module(name ? PyType_GetModuleName(tp) : nullptr);
    if (!module) {
        PyErr_Clear();
        return false;
    }
    return PyUnicode_Check(module.get()) && PyUnicode_EqualToUTF8(module.get(), "numpy") == 1 &&
           (PyUnicode_EqualToUTF8(name.get(), "bool") == 1 || PyUnicode_EqualToUTF8(name.get(), "bool_") == 1);
}

static bool repr_to_json(PyObject* value, nlohmann::json& out) {
    std::string text;
    if (!append_repr(text, value)) return false;
    out = std::move(text);
    return true;
}

static bool object_to_json(PyObject* obj, nlohmann::json& out);

bool value_to_json(PyObject* value, nlohmann::json& out) {
    if (value == Py_None) {
        out = nullptr;
        return true;
    }
    if (is_object(value)) return object_to_json(value, out);
    if (PyList_Check(value)) {
        out = nlohmann::json::array();
        return walk_list(value, " while converting a list to JSON", [&](PyObject* item) {
            nlohmann::json j;
            if (!value_to_json(item, j)) return false;
            out.push_back(std::move(j));
            return true;
        });
    }
    if (PyDict_Check(value)) {
        out = nlohmann::json::object();
        return walk_dict(value, " while converting a dict to JSON", [&](PyObject* key, PyObject* val) {
            if (!PyUnicode_Check(key)) {
                raise_not_instance(key, "str");
                return false;
            }
            Py_ssize_t n;
            const char* text = PyUnicode_AsUTF8AndSize(key, &n);
            if (text == nullptr) return false;
            std::string key_text(text, size_t(n));
            nlohmann::json j;
            if (!value_to_json(val, j)) return false;
            out[key_text] = std::move(j);
            return true;
        });
    }
    if (PyBool_Check(value) || is_numpy_bool(value)) {
        int t = PyObject_IsTrue(value);
        if (t >= 0) {
            out = t == 1;
            return true;
        }
        PyErr_Clear();
    }
    if (PyLong_Check(value) || PyIndex_Check(value)) {
        Ref index(PyNumber_Index(value));
        if (index) {
            int overflow = 0;
            long long v = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
            if (overflow == 0 && !(v == -1 && PyErr_Occurred())) {
                out = int64_t(v);
                return true;
            }
            PyErr_Clear();
            if (overflow > 0) {
                // Up to 2^64 - 1 the integer stays exact.
                unsigned long long u = PyLong_AsUnsignedLongLong(index.get());
                if (!(u == (unsigned long long)-1 && PyErr_Occurred())) {
                    out = uint64_t(u);
                    return true;
                }
                PyErr_Clear();
            }
        } else {
            PyErr_Clear();
        }
    }
    if (PyFloat_Check(value) || PyLong_Check(value) || PyIndex_Check(value) ||
        (Py_TYPE(value)->tp_as_number && Py_TYPE(value)->tp_as_number->nb_float)) {
        double d = PyFloat_AsDouble(value);
        if (!(d == -1.0 && PyErr_Occurred())) {
            if (std::isfinite(d)) out = d;
            else out = nullptr;
            return true;
        }
        PyErr_Clear();
    }
    if (PyUnicode_Check(value)) {
        Py_ssize_t n;
        const char* text = PyUnicode_AsUTF8AndSize(value, &n);
        if (text != nullptr) {
            out = std::string(text, size_t(n));
            return true;
        }
        PyErr_Clear();
    }
    return repr_to_json(value, out);
}

static bool object_to_json(PyObject* obj, nlohmann::json& out) {
    if (Py_EnterRecursiveCall(" while converting an Object to JSON")) return false;
    Ref keep = Ref::borrow(obj);
    ObjectObj* o = as_obj(obj);
    out = nlohmann::json::object();
    bool ok = true;
    for (Py_ssize_t i = 0; ok && i < o->count; ++i) {
        nlohmann::json j;
        Ref v = Ref::borrow(o->values[i]);
        ok = value_to_json(v.get(), j);
        if (ok) out[std::string(utf8(PyTuple_GET_ITEM(o->names, i)))] = std::move(j);
    }
    Py_LeaveRecursiveCall();
    return ok;
}

}  // namespace velmor::py::object

// Object.to_json / Object.to_yaml go through the text writers.
#include "velmor/models/mapping/json_value.hpp"
#include "velmor/models/mapping/text_writers.hpp"

namespace velmor::py::object {
namespace {

PyObject* json_of_object(PyObject* self, bool yaml) {
    nlohmann::json value;
    if (!object_to_json(self, value)) return nullptr;
    std::string text;
    if (yaml) {
        YamlWriter w;
        if (!write_json_value(value, w) || !w.finish()) {
            PyErr_SetString(PyExc_ValueError, w.error().c_str());
            return nullptr;
        }
        text = w.take();
    } else {
        JsonWriter w;
        if (!write_json_value(value, w)) {
            PyErr_SetString(PyExc_ValueError, w.error().c_str());
            return nullptr;
        }
        text = w.take();
    }
    return str_from_utf8(text);
}

}  // namespace
}  // namespace velmor::py::object
