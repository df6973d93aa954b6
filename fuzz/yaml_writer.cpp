// libFuzzer target: the YAML writer's emitter against libyaml's. The input
// is read as a program of writer calls (nested mappings and sequences,
// keys, texts of all sorts of characters, numbers, booleans, null); both
// emitters get the same calls and must write the same text, byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "libyaml_events.hpp"
#include "velmor/models/mapping/text_writers.hpp"

namespace {

// Characters the texts are made of: the indicators, blanks and breaks that
// steer the choice of style, and characters of every width and printability.
const char32_t kAscii[] = {U' ', U'\n', U'\t', U'\r', U':', U'#', U'-', U'?', U'\'', U'"', U'\\', U',', U'[',
                           U']', U'{', U'}', U'&', U'*', U'!', U'|', U'>', U'%', U'@', U'`', U'.', U'~', U'a',
                           U'b', U'z', U'0', U'1', U'9', U'e', U'+', U'_', U'/', U'=', 0x00, 0x01, 0x1F, 0x7F};
const char32_t kOther[] = {0x80,  0x85,   0x9F,   0xA0,   0xE9,   0xFF,    0x100,   0x7FF,  0x800,
                           0x2028, 0x2029, 0x20AC, 0xD7FF, 0xE000, 0xFEFF,  0xFFFD,  0xFFFE, 0xFFFF,
                           0x10000, 0x1F600, 0x10FFFF};

void append_utf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s.push_back(char(c));
    } else if (c < 0x800) {
        s.push_back(char(0xC0 | (c >> 6)));
        s.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        s.push_back(char(0xE0 | (c >> 12)));
        s.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(char(0x80 | (c & 0x3F)));
    } else {
        s.push_back(char(0xF0 | (c >> 18)));
        s.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        s.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(char(0x80 | (c & 0x3F)));
    }
}

class Program {
public:
    Program(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool done() const { return p_ == end_; }
    uint8_t byte() { return p_ == end_ ? 0 : *p_++; }

    std::string text() {
        std::string s;
        const uint8_t b = byte();
        const size_t length = b < 0xF0 ? b % 24 : 130 + b % 16;  // long keys are not simple
        for (size_t i = 0; i < length && !done(); ++i) {
            const uint8_t c = byte();
            if (c < 0x80) append_utf8(s, kAscii[c % std::size(kAscii)]);
            else if (c < 0xC0) append_utf8(s, U'a' + c % 26);
            else append_utf8(s, kOther[c % std::size(kOther)]);
        }
        return s;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// Writes the program's calls into `w`.
void run(Program prog, velmor::YamlWriter& w) {
    struct Frame {
        bool mapping;
        bool key_next;
    };
    std::vector<Frame> stack;
    auto value = [&](uint8_t op) {
        switch (op % 10) {
            case 0:
            case 1:
            case 2: w.str(prog.text()); break;
            case 3:
                w.begin_map(0, nullptr);
                stack.push_back({true, true});
                return;
            case 4:
                w.begin_seq(0);
                stack.push_back({false, false});
                return;
            case 5: w.i64(int64_t(op) * 12345 - 700000); break;
            case 6: w.f64(op == 6 ? 0.5 : op * 1e-3); break;
            case 7: w.boolean(op & 1); break;
            case 8: w.null(); break;
            default: w.str(""); break;
        }
    };
    value(3);  // the root is a mapping
    for (int steps = 0; !prog.done() && steps < 4000 && !stack.empty(); ++steps) {
        Frame& top = stack.back();
        const uint8_t op = prog.byte();
        if (top.mapping && top.key_next) {
            if (op % 8 == 0) {
                w.end_map();
                stack.pop_back();
                if (!stack.empty() && stack.back().mapping) stack.back().key_next = true;
                continue;
            }
            w.key(prog.text());
            top.key_next = false;
            continue;
        }
        if (!top.mapping && op % 8 == 0) {
            w.end_seq();
            stack.pop_back();
            if (!stack.empty() && stack.back().mapping) stack.back().key_next = true;
            continue;
        }
        if (top.mapping) top.key_next = true;
        value(prog.byte());
    }
    while (!stack.empty()) {
        Frame top = stack.back();
        stack.pop_back();
        if (top.mapping) {
            if (!top.key_next) w.null();
            w.end_map();
        } else {
            w.end_seq();
        }
        if (!stack.empty() && stack.back().mapping) stack.back().key_next = true;
    }
}

[[noreturn]] void fault(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "velmor fuzz: %s\n--- velmor\n%s\n--- libyaml\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmor::YamlWriter ours;
    velmor::fuzz::LibyamlEvents reference_events;
    velmor::YamlWriter reference(&reference_events);
    run(Program(data, size), ours);
    run(Program(data, size), reference);
    const bool a = ours.finish(), b = reference.finish();
    if (a != b) fault("one emitter fails", ours.error(), reference.error());
    const std::string x = ours.take(), y = reference.take();
    if (x != y) fault("the emitters write different text", x, y);
    return 0;
}
