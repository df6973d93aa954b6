// Between str and UTF-8 text in one step each way, sixteen bytes at a time
// where they are ASCII.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <string_view>

namespace velmor::py {

// The UTF-8 form of a str's characters, made from the str's own immutable
// data, so that it can be made without the interpreter lock (while the str
// is kept alive).
class Utf8Text {
public:
    Utf8Text() = default;
    ~Utf8Text();
    Utf8Text(const Utf8Text&) = delete;
    Utf8Text& operator=(const Utf8Text&) = delete;

    // `kind`, `data` and `length` as PyUnicode_KIND, PyUnicode_DATA and
    // PyUnicode_GET_LENGTH give them. False when the characters hold a
    // surrogate, which UTF-8 cannot encode.
    bool encode(int kind, const void* data, size_t length);
    std::string_view view() const { return std::string_view(buf_, size_); }

private:
    char* buf_ = nullptr;
    size_t size_ = 0;
};

// A new str of the UTF-8 text: measured (its length in characters and its
// widest character), made at the width that holds it, and decoded straight
// into it. Text that is not well-formed UTF-8 goes to PyUnicode_DecodeUTF8
// (strict), which raises its own error.
PyObject* str_from_utf8(std::string_view text);

}  // namespace velmor::py
