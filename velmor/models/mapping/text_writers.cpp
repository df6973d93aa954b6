#include "velmor/models/mapping/text_writers.hpp"

#include <charconv>
#include <cmath>

#include "velmor/models/mapping/scalar.hpp"

namespace velmor {

// --- JSON -------------------------------------------------------------------

void JsonWriter::newline_indent(size_t depth) {
    out_.push_back('\n');
    out_.append(depth * 2, ' ');
}

void JsonWriter::before_value() {
    if (stack_.empty() || !stack_.back().array) return;
    Frame& f = stack_.back();
    if (!f.empty) out_.push_back(',');
    f.empty = false;
    newline_indent(stack_.size());
}

bool JsonWriter::open(char c) {
    if (failed_) return false;
    before_value();
    out_.push_back(c);
    stack_.push_back(Frame{c == '[', true});
    return true;
}

bool JsonWriter::close(char c) {
    if (failed_) return false;
    bool empty = stack_.back().empty;
    stack_.pop_back();
    if (!empty) newline_indent(stack_.size());
    out_.push_back(c);
    return true;
}

bool JsonWriter::member(std::string_view key) {
    if (failed_) return false;
    Frame& f = stack_.back();
    if (!f.empty) out_.push_back(',');
    f.empty = false;
    newline_indent(stack_.size());
    string(key);
    out_ += ": ";
    return true;
}

void JsonWriter::string(std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    out_.push_back('"');
    size_t run = 0;  // start of the pending unescaped run
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out_.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\t': out_ += "\\t"; break;
            case '\n': out_ += "\\n"; break;
            case '\f': out_ += "\\f"; break;
            case '\r': out_ += "\\r"; break;
            default:
                out_ += "\\u00";
                out_.push_back(hex[c >> 4]);
                out_.push_back(hex[c & 0xF]);
        }
    }
    out_.append(s.data() + run, s.size() - run);
    out_.push_back('"');
}

bool JsonWriter::null() {
    if (failed_) return false;
    before_value();
    out_ += "null";
    return true;
}

bool JsonWriter::boolean(bool v) {
    if (failed_) return false;
    before_value();
    out_ += v ? "true" : "false";
    return true;
}

bool JsonWriter::i64(int64_t v) {
    if (failed_) return false;
    before_value();
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
    return true;
}

bool JsonWriter::u64(uint64_t v) {
    if (failed_) return false;
    before_value();
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
    return true;
}

bool JsonWriter::f64(double v) {
    if (failed_) return false;
    before_value();
    if (!std::isfinite(v)) out_ += "null";
    else append_json_float(out_, v);
    return true;
}

bool JsonWriter::str(std::string_view v) {
    if (failed_) return false;
    before_value();
    string(v);
    return true;
}

bool JsonWriter::custom_error(std::string message) {
    failed_ = true;
    error_ = std::move(message);
    return false;
}

// --- YAML -------------------------------------------------------------------

int YamlWriter::on_output(void* self, unsigned char* buffer, size_t size) {
    static_cast<YamlWriter*>(self)->out_.append(reinterpret_cast<const char*>(buffer), size);
    return 1;
}

YamlWriter::YamlWriter() {
    out_.reserve(128);
    yaml_emitter_initialize(&emitter_);
    yaml_emitter_set_output(&emitter_, &YamlWriter::on_output, this);
    yaml_emitter_set_unicode(&emitter_, 1);
    yaml_emitter_set_width(&emitter_, -1);
    yaml_emitter_set_indent(&emitter_, 2);
    yaml_event_t e;
    yaml_stream_start_event_initialize(&e, YAML_UTF8_ENCODING);
    if (!emit(e)) return;
    yaml_document_start_event_initialize(&e, nullptr, nullptr, nullptr, 1);
    emit(e);
}

YamlWriter::~YamlWriter() { yaml_emitter_delete(&emitter_); }

bool YamlWriter::emit(yaml_event_t& event) {
    if (failed_) {
        yaml_event_delete(&event);
        return false;
    }
    if (!yaml_emitter_emit(&emitter_, &event)) {
        failed_ = true;
        error_ = emitter_.problem ? emitter_.problem : "the YAML emitter failed";
        return false;
    }
    return true;
}

bool YamlWriter::scalar(std::string_view text, yaml_scalar_style_t style) {
    if (failed_) return false;
    yaml_event_t e;
    if (!yaml_scalar_event_initialize(&e, nullptr, nullptr,
                                      reinterpret_cast<yaml_char_t*>(const_cast<char*>(text.data())),
                                      int(text.size()), 1, 1, style)) {
        failed_ = true;
        error_ = "out of memory";
        return false;
    }
    return emit(e);
}

bool YamlWriter::i64(int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return plain(std::string_view(buf, size_t(r.ptr - buf)));
}

bool YamlWriter::u64(uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return plain(std::string_view(buf, size_t(r.ptr - buf)));
}

bool YamlWriter::f64(double v) {
    std::string s;
    append_number_text(s, v);
    return plain(s);
}

bool YamlWriter::str(std::string_view v) {
    // A line feed asks for a literal block; text that would read back as
    // something else (null, a boolean, a number) must be quoted. libyaml
    // falls back to a quoted style wherever the asked one is not allowed.
    if (v.find('\n') != std::string_view::npos) return scalar(v, YAML_LITERAL_SCALAR_STYLE);
    if (plain_reads_as_non_text(v)) return scalar(v, YAML_SINGLE_QUOTED_SCALAR_STYLE);
    return scalar(v, YAML_PLAIN_SCALAR_STYLE);
}

bool YamlWriter::begin_mapping() {
    if (failed_) return false;
    yaml_event_t e;
    yaml_mapping_start_event_initialize(&e, nullptr, nullptr, 1, YAML_BLOCK_MAPPING_STYLE);
    return emit(e);
}

bool YamlWriter::end_mapping() {
    if (failed_) return false;
    yaml_event_t e;
    yaml_mapping_end_event_initialize(&e);
    return emit(e);
}

bool YamlWriter::begin_seq(size_t) {
    if (failed_) return false;
    yaml_event_t e;
    yaml_sequence_start_event_initialize(&e, nullptr, nullptr, 1, YAML_BLOCK_SEQUENCE_STYLE);
    return emit(e);
}

bool YamlWriter::end_seq() {
    if (failed_) return false;
    yaml_event_t e;
    yaml_sequence_end_event_initialize(&e);
    return emit(e);
}

bool YamlWriter::custom_error(std::string message) {
    failed_ = true;
    error_ = std::move(message);
    return false;
}

bool YamlWriter::finish() {
    if (failed_) return false;
    yaml_event_t e;
    yaml_document_end_event_initialize(&e, 1);
    if (!emit(e)) return false;
    yaml_stream_end_event_initialize(&e);
    if (!emit(e)) return false;
    if (!yaml_emitter_flush(&emitter_)) {
        error_ = emitter_.problem ? emitter_.problem : "the YAML emitter failed";
        return false;
    }
    // libyaml closes an open-ended document (one ending in a keep-chomped
    // block scalar) with "..."; the output is always a single document.
    constexpr std::string_view marker = "...\n";
    if (out_.size() > marker.size() && out_.compare(out_.size() - marker.size(), marker.size(), marker) == 0 &&
        out_[out_.size() - marker.size() - 1] == '\n')
        out_.resize(out_.size() - marker.size());
    return true;
}

}  // namespace velmor
