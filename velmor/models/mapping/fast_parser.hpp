// The YAML front end's fast path: a parser for the part of YAML that ZOD
// documents use, which yields exactly the events that libyaml yields for it
// (values, styles and marks), at the same points of the text.
//
// It follows libyaml's scanner and parser step by step (tokens, simple keys,
// indentation levels, the parser's states), so that it looks exactly as far
// ahead as libyaml before it yields an event; it differs in how it reads the
// text: in place, without decoding it into a buffer of its own, and without
// copying the scalars that need no unescaping or folding. Whatever lies
// outside that part of YAML (anchors, aliases, tags, directives, some
// characters) and every error ends it: it hands over, and the document is
// read again with libyaml, which gives the exact error texts and positions.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "velmor/models/mapping/event_source.hpp"

namespace velmor {

class FastParser {
public:
    // What next() produced.
    enum class Step : uint8_t { Node, DocumentStart, DocumentEnd, StreamEnd, HandOver };

    explicit FastParser(std::string_view text);
    ~FastParser();
    FastParser(const FastParser&) = delete;
    FastParser& operator=(const FastParser&) = delete;

    // Whether the fast path can take the text at all: valid UTF-8 holding only
    // characters that libyaml reads and that are no line breaks or byte order
    // marks beyond LF and CR.
    static bool takes_text(std::string_view text);

    // The next event of the stream (stream start excepted). A Node event is
    // written to `e`; a text built for it (unescaped or folded) is kept in
    // `*owned`, which the caller gives back with recycle() once the event is
    // done with. Other steps leave `e` alone, except the stream end, whose
    // mark is written. After HandOver, the parser is done.
    Step next(Event& e, std::string*& owned);
    void recycle(std::string* buffer);

private:
    struct Bail {};
    enum class Tok : uint8_t;
    enum class State : uint8_t;
    struct Token;
    struct SimpleKey;

    // --- text position ----------------------------------------------------
    char at(size_t k) const { return p_ + k < end_ ? p_[k] : '\0'; }
    bool at_end() const { return p_ >= end_; }
    bool blankz(size_t k) const;
    bool is_break_at(size_t k) const;
    Mark mark() const {
        return Mark{uint64_t(p_ - base_) - continuation_, line_,
                    uint32_t(uint64_t(p_ - line_start_) - (continuation_ - line_continuation_))};
    }
    void count(const char* from, const char* to);  // passed [from, to)
    void skip() { ++p_; }  // one ASCII character
    void skip_line();      // one line break, CRLF as one

    // --- tokens -------------------------------------------------------------
    Token& head();
    Token* peek_token();
    void skip_token();
    void fetch_more_tokens();
    void fetch_next_token();
    void stale_simple_keys();
    void save_simple_key();
    void remove_simple_key();
    void increase_flow_level();
    void decrease_flow_level();
    void roll_indent(int64_t column, int64_t number, Tok type, const Mark& m);
    void unroll_indent(int64_t column, const Mark& m);
    void enqueue(Tok type, const Mark& start);
    void compact_tokens();
    void insert(size_t at, Tok type, const Mark& m);
    void fetch_stream_end();
    void fetch_document_indicator(Tok type);
    void fetch_flow_collection_start(Tok type);
    void fetch_flow_collection_end(Tok type);
    void fetch_flow_entry();
    void fetch_block_entry();
    void fetch_value();
    void fetch_indicator(Tok type);
    void scan_to_next_token();
    void scan_block_scalar(bool literal);
    void scan_flow_scalar(bool single);
    bool scan_simple_quoted(bool single, const Mark& start);
    void scan_plain_scalar();
    std::string* take_buffer();

    // --- parser -------------------------------------------------------------
    Step parse(Event& e, std::string*& owned);
    Step parse_document_start(Event& e, bool implicit);
    Step parse_document_content(Event& e, std::string*& owned);
    Step parse_document_end();
    Step parse_node(Event& e, std::string*& owned, bool block, bool indentless_sequence);
    Step parse_block_sequence_entry(Event& e, std::string*& owned, bool first);
    Step parse_indentless_sequence_entry(Event& e, std::string*& owned);
    Step parse_block_mapping_key(Event& e, std::string*& owned, bool first);
    Step parse_block_mapping_value(Event& e, std::string*& owned);
    Step parse_flow_sequence_entry(Event& e, std::string*& owned, bool first);
    Step parse_flow_sequence_entry_mapping_key(Event& e, std::string*& owned);
    Step parse_flow_sequence_entry_mapping_end(Event& e);
    Step parse_flow_mapping_key(Event& e, std::string*& owned, bool first);
    Step parse_flow_mapping_value(Event& e, std::string*& owned, bool empty);
    Step flow_value(Event& e, std::string*& owned, Tok end, State after);
    Step node_or_empty(Event& e, std::string*& owned, uint32_t empty_before, State after, bool block,
                       bool indentless_sequence, const Mark& m);
    Step collection_end(Event& e, EventKind kind);
    static constexpr uint32_t bits(std::initializer_list<Tok> types);
    Step empty_scalar(Event& e, const Mark& m);
    Step collection_event(Event& e, EventKind kind, const Mark& m);
    void pop_state();

    const char* base_;
    const char* end_;
    const char* p_;
    bool ascii_;

    // Line and character accounting: marks count characters, so the
    // continuation bytes of UTF-8 sequences passed are counted as the scan
    // goes (not at all in ASCII text).
    uint32_t line_ = 0;
    const char* line_start_;
    uint64_t continuation_ = 0;       // before p_
    uint64_t line_continuation_ = 0;  // before line_start_

    // Scanner.
    std::vector<Token> tokens_;
    size_t tokens_head_ = 0;
    uint64_t tokens_parsed_ = 0;
    bool token_available_ = false;
    bool stream_start_produced_ = false;
    int64_t indent_ = -1;
    std::vector<int64_t> indents_;
    bool simple_key_allowed_ = false;
    std::vector<SimpleKey> simple_keys_;  // one per flow level, the block context first
    size_t lowest_possible_ = 0;          // no key below this level is possible
    int64_t flow_level_ = 0;

    // Parser.
    State state_;
    std::vector<State> states_;
    bool done_ = false;

    // Built texts: in use by tokens and events, or free for reuse.
    std::vector<std::unique_ptr<std::string>> buffers_;
    std::vector<std::string*> free_buffers_;
};

// Whether documents are read with the fast path first. Always, but in
// development builds, where the environment variable
// VELMOR_YAML_FAST_PATH=off (or 0) turns it off for the whole process, so
// that the test suite can run on libyaml alone.
bool fast_path_enabled();

}  // namespace velmor
