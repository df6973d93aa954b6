// The YAML writer's emitter: the text libyaml's emitter writes for the
// events of a block-style document (UTF-8, Unicode characters written as
// they are, indentation 2, no line width), byte for byte, made without it.
//
// It follows libyaml's emitter step by step (its states, the analysis that
// picks a scalar's style, its writers) for the events the YAML writer makes:
// no tags, anchors or aliases, no flow collections but the empty ones, and
// texts of well-formed UTF-8. The fuzz target fuzz/yaml_writer.cpp compares
// the two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

// Where the YAML writer's events go.
class YamlEvents {
public:
    // The styles the writer asks for; the emitter may take another where the
    // text does not allow the one asked for.
    enum class Style : uint8_t { Plain, SingleQuoted, Literal };

    virtual ~YamlEvents() = default;
    virtual void scalar(std::string_view text, Style style) = 0;
    virtual void begin_mapping() = 0;
    virtual void end_mapping() = 0;
    virtual void begin_sequence() = 0;
    virtual void end_sequence() = 0;
    // Ends the document and the stream: the whole text, or false with
    // `error` set.
    virtual bool finish(std::string& text, std::string& error) = 0;
};

class YamlEmitter final : public YamlEvents {
public:
    YamlEmitter();

    void scalar(std::string_view text, Style style) override;
    void begin_mapping() override { emit(EventType::MappingStart); }
    void end_mapping() override { emit(EventType::MappingEnd); }
    void begin_sequence() override { emit(EventType::SequenceStart); }
    void end_sequence() override { emit(EventType::SequenceEnd); }
    bool finish(std::string& text, std::string& error) override;

private:
    enum class EventType : uint8_t {
        StreamStart,
        StreamEnd,
        DocumentStart,
        DocumentEnd,
        SequenceStart,
        SequenceEnd,
        MappingStart,
        MappingEnd,
        Scalar,
    };
    enum class ScalarStyle : uint8_t { Plain, SingleQuoted, DoubleQuoted, Literal };
    enum class State : uint8_t;
    struct Event {
        EventType type;
        ScalarStyle style = ScalarStyle::Plain;
        std::string_view text;  // Scalar: the caller's, or its copy while it waits
    };
    struct Waiting {
        Event event;
        std::string text;
    };
    struct Analysis {
        bool multiline, flow_plain_allowed, block_plain_allowed, single_quoted_allowed, block_allowed;
        ScalarStyle style;
    };

    void emit(EventType type, std::string_view text = {}, ScalarStyle style = ScalarStyle::Plain);
    bool need_more_events() const;
    void state_machine(const Event& e);
    void increase_indent(bool flow, bool indentless);
    void emit_document_start(const Event& e, bool first);
    void emit_document_end(const Event& e);
    void emit_flow_sequence_item(const Event& e, bool first);
    void emit_flow_mapping_key(const Event& e, bool first);
    void emit_flow_mapping_value(const Event& e, bool simple);
    void emit_block_sequence_item(const Event& e, bool first);
    void emit_block_mapping_key(const Event& e, bool first);
    void emit_block_mapping_value(const Event& e, bool simple);
    void emit_node(const Event& e, bool root, bool sequence, bool mapping, bool simple_key);
    void emit_scalar(const Event& e);
    bool check_empty(EventType start, EventType end) const;
    bool check_simple_key(const Event& e) const;
    void select_scalar_style(const Event& e);
    void analyze_scalar(std::string_view text);
    void process_scalar(std::string_view text);
    void pop_state();
    void pop_indent();
    void fail(const char* problem);

    // Output.
    void put(char c) {
        out_.push_back(c);
        ++column_;
    }
    void put_break() {
        out_.push_back('\n');
        column_ = 0;
    }
    void write_indent();
    void write_indicator(std::string_view indicator, bool need_whitespace, bool is_whitespace, bool is_indention);
    size_t write_break(std::string_view text, size_t i);
    bool write_lines(std::string_view text, bool single_quoted);
    void write_plain(std::string_view text, bool allow_breaks);
    void write_single_quoted(std::string_view text, bool allow_breaks);
    void write_double_quoted(std::string_view text, bool allow_breaks);
    void write_block_hints(std::string_view text);
    void write_literal(std::string_view text);

    // Waiting events: a ring whose slots keep their texts' room.
    std::vector<Waiting> events_;
    size_t events_head_ = 0, events_count_ = 0;
    const Event& waiting(size_t i) const { return events_[(events_head_ + i) & (events_.size() - 1)].event; }
    std::vector<State> states_;
    State state_;
    std::vector<int> indents_;
    int indent_ = -1;
    int flow_level_ = 0;
    bool root_context_ = false, sequence_context_ = false, mapping_context_ = false, simple_key_context_ = false;
    size_t column_ = 0;
    bool whitespace_ = true, indention_ = true;
    int open_ended_ = 0;
    Analysis scalar_{};
    std::string out_;
    const char* problem_ = nullptr;
};

}  // namespace velmor
