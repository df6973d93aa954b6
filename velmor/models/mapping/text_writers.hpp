// The JSON writer (pretty, two-space indentation) and the YAML writer
// (block style, libyaml's emitter's text). Both write into a growing string.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "velmor/models/mapping/writer.hpp"
#include "velmor/models/mapping/yaml_emitter.hpp"

namespace velmor {

class JsonWriter final : public Writer {
public:
    // Makes the buffer hold at least `capacity` bytes, keeping its content:
    // returns it, or nullptr when memory runs out.
    using Grow = char* (*)(void* owner, size_t capacity);

    // Takes the text written so far, whole UTF-8 characters.
    using Drain = void (*)(void* owner, std::string_view text);

    // `expected_size` sizes the output buffer up front (at least 128 bytes).
    // With `grow`, the buffer belongs to `owner` (the caller can then take
    // the text without a copy); by default the writer owns a heap buffer.
    explicit JsonWriter(size_t expected_size = 128, Grow grow = nullptr, void* owner = nullptr);
    // A writer that keeps a small buffer of its own and hands the text to
    // `drain` piece by piece: whenever the buffer fills, and at drain().
    JsonWriter(Drain drain, void* owner);
    void drain();
    ~JsonWriter() override {
        if (grow_ == nullptr) std::free(buf_);
    }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    bool null() override;
    bool boolean(bool v) override;
    bool i64(int64_t v) override;
    bool u64(uint64_t v) override;
    bool f64(double v) override;
    bool str(std::string_view v) override;
    bool begin_record(std::string_view, size_t) override { return open('{'); }
    bool field(std::string_view key) override;
    bool end_record() override { return close('}'); }
    bool begin_map(size_t, const char*) override { return open('{'); }
    bool key(std::string_view key) override { return member(key); }
    bool end_map() override { return close('}'); }
    bool begin_seq(size_t) override { return open('['); }
    bool end_seq() override { return close(']'); }
    bool custom_error(std::string message) override;

    std::string_view text() const { return std::string_view(buf_, size_); }
    std::string take() const { return std::string(text()); }
    // Whether the text is plain ASCII (no byte needs UTF-8 decoding).
    bool ascii() const { return non_ascii_ == 0; }
    const std::string& error() const { return error_; }

private:
    struct Frame {
        bool array;
        bool empty;
    };
    // Room for `extra` more bytes; returns where they go.
    char* reserve(size_t extra) {
        if (size_ + extra > cap_) grow(extra);
        return buf_ + size_;
    }
    void grow(size_t extra);
    void put(char c) { *reserve(1) = c, ++size_; }
    void put(std::string_view s);
    template <class Int>
    bool integer(Int v);
    void before_value();
    void newline_indent(size_t depth);
    bool open(char c);
    bool close(char c);
    bool member(std::string_view key);
    bool next_member();
    void string(std::string_view s);

    char* buf_ = nullptr;
    size_t size_ = 0, cap_ = 0;
    Grow grow_;
    Drain drain_ = nullptr;
    void* owner_;
    std::vector<Frame> stack_;
    std::string error_;
    unsigned non_ascii_ = 0;  // high bits seen in string contents
    bool failed_ = false;
};

class YamlWriter final : public Writer {
public:
    // By default the events go to the emitter of our own (yaml_emitter.hpp).
    explicit YamlWriter(YamlEvents* events = nullptr) : events_(events != nullptr ? events : &emitter_) {}
    YamlWriter(const YamlWriter&) = delete;
    YamlWriter& operator=(const YamlWriter&) = delete;

    bool null() override { return plain("null"); }
    bool boolean(bool v) override { return plain(v ? "true" : "false"); }
    bool i64(int64_t v) override;
    bool u64(uint64_t v) override;
    bool f64(double v) override;
    bool str(std::string_view v) override;
    bool begin_record(std::string_view, size_t) override { return begin_mapping(); }
    bool field(std::string_view key) override { return str(key); }
    bool end_record() override { return end_mapping(); }
    bool begin_map(size_t, const char*) override { return begin_mapping(); }
    bool key(std::string_view key) override { return str(key); }
    bool end_map() override { return end_mapping(); }
    bool begin_seq(size_t) override;
    bool end_seq() override;
    bool custom_error(std::string message) override;

    // Ends the document; false with error() set when the emitter failed.
    bool finish();
    std::string take() { return std::move(out_); }
    const std::string& error() const { return error_; }

private:
    bool scalar(std::string_view text, YamlEvents::Style style);
    bool plain(std::string_view text) { return scalar(text, YamlEvents::Style::Plain); }
    template <class Int>
    bool integer(Int v);
    bool begin_mapping();
    bool end_mapping();

    YamlEmitter emitter_;
    YamlEvents* events_;
    std::string out_;
    std::string error_;
    bool failed_ = false;
};

}  // namespace velmor
