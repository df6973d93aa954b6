// The YAML front end's error and its one-line display.
#pragma once

#include <cstdint>
#include <string>

namespace velmor {

// A position in the text, counted from 0 (shown counted from 1).
struct Mark {
    uint64_t index = 0;
    uint32_t line = 0;
    uint32_t column = 0;  // in characters
};

struct ReadError {
    enum class Kind : uint8_t {
        None,
        Message,              // message, filled once with position and path
        Parser,               // libyaml's problem and context
        Eof,                  // "EOF while parsing a value"
        MoreThanOneDocument,  // a second document follows
        Recursion,            // nesting deeper than the limit
        Repetition,           // too many events replayed through aliases
        UnknownAnchor,        // alias to an anchor not defined before it
    };
    Kind kind = Kind::None;
    bool filled = false;   // Message: position and path are set
    std::string message;   // Message: the text; Parser: libyaml's problem
    std::string path;      // Message: "." for the root
    Mark mark;             // Message, Parser (problem), Recursion, UnknownAnchor
    uint64_t offset = 0;   // Parser: the problem's byte offset
    bool has_context = false;
    std::string context;   // Parser: libyaml's context
    Mark context_mark;

    explicit operator bool() const { return kind != Kind::None; }
    std::string display() const;
};

}  // namespace velmor
