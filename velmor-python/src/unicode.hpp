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

// A str written from UTF-8 text in two passes over the same text, which may
// come in pieces of whole characters: the first measures it (its length in
// characters and its widest character), the str is then made at the width
// that holds it, and the second decodes the text straight into it.
class StrFromUtf8 {
public:
    StrFromUtf8() = default;
    ~StrFromUtf8() { Py_XDECREF(str_); }
    StrFromUtf8(const StrFromUtf8&) = delete;
    StrFromUtf8& operator=(const StrFromUtf8&) = delete;

    // First pass.
    void measure(std::string_view piece);
    // Between the passes: makes the str; false with an error set when
    // memory runs out.
    bool make();
    // Second pass; false once the text is not well-formed UTF-8.
    bool fill(std::string_view piece);
    // The finished str (a new reference), or nullptr when the text was not
    // what the first pass measured.
    PyObject* take();

    static void measure_piece(void* self, std::string_view piece) { static_cast<StrFromUtf8*>(self)->measure(piece); }
    static void fill_piece(void* self, std::string_view piece) { static_cast<StrFromUtf8*>(self)->fill(piece); }

private:
    size_t count_ = 0;        // bytes measured, less their continuation bytes
    unsigned largest_ = 0;    // the largest byte measured
    PyObject* str_ = nullptr;
    size_t at_ = 0;           // characters filled
    bool ok_ = true;
};

// A new str of the UTF-8 text, made by StrFromUtf8. Text that is not
// well-formed UTF-8 goes to PyUnicode_DecodeUTF8 (strict), which raises its
// own error.
PyObject* str_from_utf8(std::string_view text);

}  // namespace velmor::py
