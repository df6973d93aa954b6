// libyaml's own emitter behind the YAML writer's events: the reference the
// emitter of velmor's own is checked against.
#pragma once

#include <yaml.h>

#include <string>
#include <string_view>

#include "velmor/models/mapping/yaml_emitter.hpp"

namespace velmor::fuzz {

class LibyamlEvents final : public YamlEvents {
public:
    LibyamlEvents() {
        yaml_emitter_initialize(&emitter_);
        yaml_emitter_set_output(&emitter_, &LibyamlEvents::on_output, this);
        yaml_emitter_set_unicode(&emitter_, 1);
        yaml_emitter_set_width(&emitter_, -1);
        yaml_emitter_set_indent(&emitter_, 2);
        yaml_event_t e;
        yaml_stream_start_event_initialize(&e, YAML_UTF8_ENCODING);
        emit(e);
        yaml_document_start_event_initialize(&e, nullptr, nullptr, nullptr, 1);
        emit(e);
    }
    ~LibyamlEvents() override { yaml_emitter_delete(&emitter_); }
    LibyamlEvents(const LibyamlEvents&) = delete;
    LibyamlEvents& operator=(const LibyamlEvents&) = delete;

    void scalar(std::string_view text, Style style) override {
        const yaml_scalar_style_t s = style == Style::Plain          ? YAML_PLAIN_SCALAR_STYLE
                                      : style == Style::SingleQuoted ? YAML_SINGLE_QUOTED_SCALAR_STYLE
                                                                     : YAML_LITERAL_SCALAR_STYLE;
        yaml_event_t e;
        if (!yaml_scalar_event_initialize(&e, nullptr, nullptr,
                                          reinterpret_cast<yaml_char_t*>(const_cast<char*>(text.data())),
                                          int(text.size()), 1, 1, s)) {
            failed_ = true;
            return;
        }
        emit(e);
    }
    void begin_mapping() override {
        yaml_event_t e;
        yaml_mapping_start_event_initialize(&e, nullptr, nullptr, 1, YAML_BLOCK_MAPPING_STYLE);
        emit(e);
    }
    void end_mapping() override {
        yaml_event_t e;
        yaml_mapping_end_event_initialize(&e);
        emit(e);
    }
    void begin_sequence() override {
        yaml_event_t e;
        yaml_sequence_start_event_initialize(&e, nullptr, nullptr, 1, YAML_BLOCK_SEQUENCE_STYLE);
        emit(e);
    }
    void end_sequence() override {
        yaml_event_t e;
        yaml_sequence_end_event_initialize(&e);
        emit(e);
    }
    bool finish(std::string& text, std::string& error) override {
        yaml_event_t e;
        yaml_document_end_event_initialize(&e, 1);
        emit(e);
        yaml_stream_end_event_initialize(&e);
        emit(e);
        if (!failed_ && !yaml_emitter_flush(&emitter_)) failed_ = true;
        if (failed_) {
            error = emitter_.problem ? emitter_.problem : "the YAML emitter failed";
            return false;
        }
        text = std::move(out_);
        return true;
    }

private:
    static int on_output(void* self, unsigned char* buffer, size_t size) {
        static_cast<LibyamlEvents*>(self)->out_.append(reinterpret_cast<const char*>(buffer), size);
        return 1;
    }
    void emit(yaml_event_t& e) {
        if (failed_) {
            yaml_event_delete(&e);
            return;
        }
        if (!yaml_emitter_emit(&emitter_, &e)) failed_ = true;
    }

    yaml_emitter_t emitter_;
    std::string out_;
    bool failed_ = false;
};

}  // namespace velmor::fuzz
