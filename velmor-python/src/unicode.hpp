// A str made from UTF-8 text in one step: the text is measured (its length
// in characters and its widest character), the str made at the width that
// holds it, and the text decoded straight into it.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string_view>

namespace velmor::py {

// A new str of the UTF-8 text; text that is not well-formed UTF-8 goes to
// PyUnicode_DecodeUTF8 (strict), which raises its own error.
PyObject* str_from_utf8(std::string_view text);

}  // namespace velmor::py
