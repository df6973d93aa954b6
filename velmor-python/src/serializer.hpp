// The Serializer: writes a model value into Python objects. Records become
// `Object`s of their per-type class, records written as maps become
// `Object`s when their position gives a type hint and dicts otherwise, maps
// dicts, sequences and sets lists, absent values None.
#pragma once

#include <string_view>
#include <vector>

#include "pyref.hpp"
#include "velmor/models/mapping/writer.hpp"

namespace velmor::py {

class Serializer final : public Writer {
public:
    // `plain`: records (and records written as maps) become dicts instead of
    // `Object`s, giving the plain form of the tree without building it.
    explicit Serializer(bool plain = false) : plain_(plain) {}
    ~Serializer() override;
    Serializer(const Serializer&) = delete;
    Serializer& operator=(const Serializer&) = delete;

    bool null() override;
    bool boolean(bool v) override;
    bool i64(int64_t v) override;
    bool u64(uint64_t v) override;
    bool f64(double v) override;
    bool str(std::string_view v) override;
    bool begin_record(std::string_view type_name, size_t fields) override;
    bool field(std::string_view key) override;
    bool end_record() override;
    bool begin_map(size_t entries, const char* type_hint) override;
    bool key(std::string_view key) override;
    bool end_map() override;
    bool begin_seq(size_t elements) override;
    bool end_seq() override;
    bool custom_error(std::string message) override;

    // The finished value (a new reference), or nullptr with the Python
    // exception of the first failure set.
    PyObject* result();

private:
    struct Frame {
        enum Kind : uint8_t { Record, Map, Seq } kind = Record;
        const char* name = nullptr;        // record type name / map type hint
        size_t name_size = 0;
        std::vector<PyObject*> items;      // record values / sequence elements
        std::vector<const char*> keys;     // record field keys (static text)
        PyObject* dict = nullptr;          // map
        PyObject* pending_key = nullptr;   // map
    };

    bool value(PyObject* v);  // steals
    bool fail();
    void release(Frame& f);

    std::vector<Frame> stack_;
    PyObject* result_ = nullptr;
    bool failed_ = false;
    bool plain_;
};

}  // namespace velmor::py
