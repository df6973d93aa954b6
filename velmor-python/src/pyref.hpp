// Small helpers shared by the binding: an owning reference, argument
// binding with the binding's TypeError texts, and the guard that turns a
// broken invariant inside a call into the fatal-error exception.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace velmor::py {

// Owns one strong reference.
class Ref {
public:
    Ref() = default;
    explicit Ref(PyObject* p) : p_(p) {}  // steals
    static Ref borrow(PyObject* p) {
        Py_XINCREF(p);
        return Ref(p);
    }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            Py_XDECREF(p_);
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Py_XDECREF(p_); }

    PyObject* get() const { return p_; }
    PyObject* release() { return std::exchange(p_, nullptr); }
    explicit operator bool() const { return p_ != nullptr; }

private:
    PyObject* p_ = nullptr;
};

// A new str from UTF-8 text.
inline Ref str(std::string_view s) {
    return Ref(PyUnicode_FromStringAndSize(s.data(), Py_ssize_t(s.size())));
}

// The interpreter's generic attribute lookup, without raising AttributeError
// when nothing is found (nullptr and no exception): the fallbacks to fields
// are the common case and should not pay for an exception.
inline PyObject* generic_getattr_or_null(PyObject* self, PyObject* name) {
#if PY_VERSION_HEX < 0x030F0000
    return _PyObject_GenericGetAttrWithDict(self, name, nullptr, 1);
#else
    PyObject* r = PyObject_GenericGetAttr(self, name);
    if (r == nullptr && PyErr_ExceptionMatches(PyExc_AttributeError)) PyErr_Clear();
    return r;
#endif
}

// Adds "while processing '{name}'" to the pending exception; a failure to
// add the note is ignored.
void add_note_processing(const char* name);

// "'bytes' object is not an instance of 'str'" (or "'None' is not an
// instance of 'str'"), as a TypeError.
void raise_not_instance(PyObject* value, const char* expected);

// The UTF-8 text of a str argument; on failure the exception carries the
// note naming the parameter.
bool str_arg(PyObject* value, const char* param, std::string_view& out);

// Binds fastcall arguments to parameter names: `out` receives borrowed
// references (nullptr for parameters not given). `full_name` is
// "Class.method()". Parameters after `required` are optional.
bool bind_args(const char* full_name, std::initializer_list<const char*> params, size_t required,
               PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** out);

// Pauses the cyclic garbage collector while a whole tree of new objects is
// built: none of them can be garbage yet, and collections triggered by the
// allocations would only walk the growing tree again and again.
class GcPause {
public:
    GcPause() : was_enabled_(PyGC_Disable()) {}
    ~GcPause() {
        if (was_enabled_) PyGC_Enable();
    }
    GcPause(const GcPause&) = delete;
    GcPause& operator=(const GcPause&) = delete;

private:
    int was_enabled_;
};

// The fatal-error exception class (derives from BaseException).
PyObject* fatal_error_type();

// Runs `body`, which returns its result or `failure` with an exception set; a
// C++ exception escaping it becomes the fatal-error exception (or, for
// memory exhaustion, MemoryError) and `failure`.
template <class R, class F>
R guarded(F&& body, R failure) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        // An allocation of the interpreter's may have set MemoryError already.
        if (!PyErr_Occurred()) PyErr_NoMemory();
    } catch (const std::exception& e) {
        try {
            PyObject* type = fatal_error_type();
            PyErr_SetString(type ? type : PyExc_SystemError, e.what());
        } catch (...) {
            Py_FatalError("uncaught panic at ffi boundary");
        }
    } catch (...) {
        try {
            PyObject* type = fatal_error_type();
            PyErr_SetString(type ? type : PyExc_SystemError, "unknown C++ exception");
        } catch (...) {
            Py_FatalError("uncaught panic at ffi boundary");
        }
    }
    return failure;
}

// The same for a body returning a new reference, nullptr on failure.
template <class F>
PyObject* guarded(F&& body) noexcept {
    return guarded<PyObject*>(std::forward<F>(body), nullptr);
}

// Runs `work`, which touches no Python object, with the interpreter lock
// released, so that other threads run meanwhile; a C++ exception it throws
// is thrown again once the lock is held.
template <class F>
void without_interpreter_lock(F&& work) {
    std::exception_ptr failure;
    Py_BEGIN_ALLOW_THREADS
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    Py_END_ALLOW_THREADS
    if (failure) std::rethrow_exception(failure);
}

}  // namespace velmor::py
