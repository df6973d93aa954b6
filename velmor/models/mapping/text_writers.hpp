// The JSON writer (pretty, two-space indentation) and the YAML writer (on
// libyaml's emitter, block style). Both write into a growing string.
#pragma once

#include <yaml.h>

#include <string>
#include <vector>

#include "velmor/models/mapping/writer.hpp"

namespace velmor {

class JsonWriter final : public Writer {
public:
    JsonWriter() { out_.reserve(128); }

    bool null() override;
    bool boolean(bool v) override;
    bool i64(int64_t v) override;
    bool u64(uint64_t v) override;
    bool f64(double v) override;
    bool str(std::string_view v) override;
    bool begin_record(std::string_view, size_t) override { return open('{'); }
    bool field(std::string_view key) override { return member(key); }
    bool end_record() override { return close('}'); }
    bool begin_map(size_t, const char*) override { return open('{'); }
    bool key(std::string_view key) override { return member(key); }
    bool end_map() override { return close('}'); }
    bool begin_seq(size_t) override { return open('['); }
    bool end_seq() override { return close(']'); }
    bool custom_error(std::string message) override;

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }
    const std::string& error() const { return error_; }

private:
    struct Frame {
        bool array;
        bool empty;
    };
    void before_value();
    void newline_indent(size_t depth);
    bool open(char c);
    bool close(char c);
    bool member(std::string_view key);
    void string(std::string_view s);

    std::string out_;
    std::vector<Frame> stack_;
    std::string error_;
    bool failed_ = false;
};

class YamlWriter final : public Writer {
public:
    YamlWriter();
    ~YamlWriter() override;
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
    static int on_output(void* self, unsigned char* buffer, size_t size);
    bool emit(yaml_event_t& event);
    bool scalar(std::string_view text, yaml_scalar_style_t style);
    bool plain(std::string_view text) { return scalar(text, YAML_PLAIN_SCALAR_STYLE); }
    bool begin_mapping();
    bool end_mapping();

    yaml_emitter_t emitter_;
    std::string out_;
    std::string error_;
    bool failed_ = false;
};

}  // namespace velmor
