// `Object`, the node class of every document tree, the registry of its
// per-type subclasses, and the conversions of trees to plain Python data and
// to JSON values.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

#include "pyref.hpp"

namespace velmor::py::object {

// The class `Object` (made once per process); nullptr with an exception set
// when it cannot be made.
PyObject* object_type();

bool is_object(PyObject* o);

// The per-type class of `name`: looked up in the registry, or made, stored
// and published on the module "velmor.zod". New reference.
PyObject* class_for(PyObject* name);

// For each name: class_for, then setattr(module, name, class).
bool register_known_classes(PyObject* module, const char* const* names, size_t count);

// A new instance of the per-type class of `type_name` holding the fields:
// `names` is a tuple of str, `values` are new references taken over by the
// call (released on failure too).
PyObject* make_object(PyObject* type_name, PyObject* names, std::vector<PyObject*>& values);
// The same from a dict of fields in insertion order (a record written as a map).
PyObject* make_object_from_dict(PyObject* type_name, PyObject* fields);

// Field access used by the document classes.
PyObject* type_name_of(PyObject* obj);  // borrowed
Py_ssize_t field_count(PyObject* obj);
PyObject* field_names_list(PyObject* obj);                     // new list
PyObject* find_field(PyObject* obj, std::string_view name);    // borrowed or nullptr
PyObject* getattr_field(PyObject* obj, PyObject* name);        // new ref or AttributeError
PyObject* getitem_field(PyObject* obj, PyObject* name);        // new ref or KeyError
int contains_field(PyObject* obj, PyObject* name);             // 1, 0, or -1
PyObject* items_list(PyObject* obj);
PyObject* dir_list(PyObject* obj, const char* const* head, size_t head_count);
PyObject* repr(PyObject* obj);
PyObject* to_dict(PyObject* obj);

// The conversions of a tree.
PyObject* to_plain(PyObject* value);
bool value_to_json(PyObject* value, nlohmann::json& out);

}  // namespace velmor::py::object
