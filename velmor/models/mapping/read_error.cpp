#include "velmor/models/mapping/read_error.hpp"

namespace velmor {

static bool at_start(const Mark& m) { return m.line == 0 && m.column == 0; }

static void append_position(std::string& out, const Mark& m) {
    out += " at line ";
    out += std::to_string(m.line + 1);
    out += " column ";
    out += std::to_string(m.column + 1);
}

std::string ReadError::display() const {
    std::string out;
    switch (kind) {
        case Kind::None: break;
        case Kind::Message:
            if (!path.empty() && path != ".") {
                out += path;
                out += ": ";
            }
            out += message;
            if (!at_start(mark)) append_position(out, mark);
            break;
        case Kind::Parser:
            out += message;
            if (!at_start(mark)) {
                append_position(out, mark);
            } else if (offset != 0) {
                out += " at position ";
                out += std::to_string(offset);
            }
            if (has_context) {
                out += ", ";
                out += context;
                if (!at_start(context_mark) &&
                    !(context_mark.line == mark.line && context_mark.column == mark.column))
                    append_position(out, context_mark);
            }
            break;
        case Kind::Eof: out = "EOF while parsing a value"; break;
        case Kind::MoreThanOneDocument:
            out = "deserializing from YAML containing more than one document is not supported";
            break;
        case Kind::Recursion:
            out = "recursion limit exceeded";
            if (!at_start(mark)) append_position(out, mark);
            break;
        case Kind::Repetition: out = "repetition limit exceeded"; break;
        case Kind::UnknownAnchor:
            out = "unknown anchor";
            if (!at_start(mark)) append_position(out, mark);
            break;
    }
    return out;
}

}  // namespace velmor
