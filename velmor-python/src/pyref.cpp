#include "pyref.hpp"

#include <vector>

namespace velmor::py {

void add_note_processing(const char* name) {
    PyObject* exc = PyErr_GetRaisedException();
    if (exc == nullptr) return;
    PyObject* note = PyUnicode_FromFormat("while processing '%s'", name);
    if (note == nullptr) {
        PyErr_Clear();
    } else {
        PyObject* r = PyObject_CallMethod(exc, "add_note", "O", note);
        if (r == nullptr) PyErr_Clear();
        Py_XDECREF(r);
        Py_DECREF(note);
    }
    PyErr_SetRaisedException(exc);
}

void raise_not_instance(PyObject* value, const char* expected) {
    if (value == Py_None) {
        PyErr_Format(PyExc_TypeError, "'None' is not an instance of '%s'", expected);
        return;
    }
    PyObject* qualname = PyType_GetQualName(Py_TYPE(value));
    if (qualname == nullptr) return;
    PyErr_Format(PyExc_TypeError, "'%U' object is not an instance of '%s'", qualname, expected);
    Py_DECREF(qualname);
}

bool str_arg(PyObject* value, const char* param, std::string_view& out) {
    if (!PyUnicode_Check(value)) {
        raise_not_instance(value, "str");
        add_note_processing(param);
        return false;
    }
    Py_ssize_t size;
    const char* data = PyUnicode_AsUTF8AndSize(value, &size);
    if (data == nullptr) {
        add_note_processing(param);
        return false;
    }
    out = std::string_view(data, size_t(size));
    return true;
}

bool bind_args(const char* full_name, std::initializer_list<const char*> params, size_t required,
               PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** out) {
    const size_t n = params.size();
    const char* const* names = params.begin();
    for (size_t i = 0; i < n; ++i) out[i] = nullptr;
    if (size_t(nargs) > n) {
        if (required == n)
            PyErr_Format(PyExc_TypeError, "%s takes %zu positional arguments but %zd were given",
                         full_name, n, nargs);
        else
            PyErr_Format(PyExc_TypeError,
                         "%s takes from %zu to %zu positional arguments but %zd were given", full_name,
                         required, n, nargs);
        return false;
    }
    for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = args[i];
    if (kwnames != nullptr) {
        Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
        for (Py_ssize_t k = 0; k < nkw; ++k) {
            PyObject* kw = PyTuple_GET_ITEM(kwnames, k);
            // Compared without encoding: a name with a lone surrogate is
            // just another unexpected keyword.
            size_t i = 0;
            while (i < n && PyUnicode_EqualToUTF8(kw, names[i]) != 1) ++i;
            if (i == n) {
                PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%U'", full_name, kw);
                return false;
            }
            if (out[i] != nullptr) {
                PyErr_Format(PyExc_TypeError, "%s got multiple values for argument '%s'", full_name,
                             names[i]);
                return false;
            }
            out[i] = args[nargs + k];
        }
    }
    std::string missing;
    size_t count = 0;
    for (size_t i = 0; i < required; ++i) {
        if (out[i] != nullptr) continue;
        if (count++) missing += ", ";
        missing += "'";
        missing += names[i];
        missing += "'";
    }
    if (count) {
        PyErr_Format(PyExc_TypeError, "%s missing %zu required positional argument%s: %s", full_name,
                     count, count == 1 ? "" : "s", missing.c_str());
        return false;
    }
    return true;
}

PyObject* fatal_error_type() {
    // Made once; kept for the life of the process.
    static PyObject* type = PyErr_NewExceptionWithDoc(
        "velmor._velmor.FatalError",
        "A broken internal invariant of velmor met during a call (a bug; please report it).",
        PyExc_BaseException, nullptr);
    return type;
}

}  // namespace velmor::py
