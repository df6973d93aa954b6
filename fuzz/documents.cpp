// libFuzzer target: arbitrary bytes as the text of one document type
// (VELMOR_FUZZ_ROOT). Every input either loads or gives an error; a document
// that loads writes valid JSON, its YAML reads back into a document that
// writes the same YAML and JSON again, and its JSON (JSON being YAML) reads
// back into a document that writes the same JSON again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "velmor/models/mapping/document.hpp"
#include "velmor/models/mapping/text_writers.hpp"
#include "velmor/models/model.hpp"
#include "velmor/models/zod/license_classifications.hpp"
#include "velmor/models/zod/repository_configuration.hpp"
#include "velmor/models/zod/vov_arivaz.hpp"

namespace {

using Root = velmor::zod::VELMOR_FUZZ_ROOT;

[[noreturn]] void fault(const char* what, std::string_view detail) {
    std::fprintf(stderr, "velmor fuzz: %s\n%.*s\n", what, int(detail.size()), detail.data());
    std::abort();
}

// Reads and validates; false with `error` set when the text is refused.
bool load(std::string_view text, Root& root, std::string& error) {
    if (!velmor::read_document(text, root, error)) {
        if (error.empty()) fault("a refused document without an error", text);
        return false;
    }
    if (auto invalid = velmor::models::Model<Root>::validate(root)) {
        error = invalid->display();
        return false;
    }
    return true;
}

std::string to_json(const Root& root) {
    velmor::JsonWriter w;
    if (!velmor::Codec<Root>::write(root, w, velmor::Codec<Root>::hint)) fault("to_json failed", w.error());
    return w.take();
}

std::string to_yaml(const Root& root) {
    velmor::YamlWriter w;
    if (!velmor::Codec<Root>::write(root, w, velmor::Codec<Root>::hint) || !w.finish())
        fault("to_yaml failed", w.error());
    return w.take();
}

// Whether a key of the JSON text is written with more than 1022 characters:
// YAML limits an implicit key, quotes included, to 1024 characters, so such
// JSON does not read back as YAML (the YAML writer uses the explicit form).
bool has_overlong_key(std::string_view json) {
    size_t at = 0;
    while ((at = json.find("\n", at)) != std::string_view::npos) {
        at = json.find_first_not_of(' ', at + 1);
        if (at == std::string_view::npos || json[at] != '"') continue;
        size_t end = at + 1, chars = 0;
        for (; end < json.size() && json[end] != '"'; ++end) {
            if (json[end] == '\\') ++end, chars += 2;
            else if ((static_cast<unsigned char>(json[end]) & 0xC0) != 0x80) ++chars;
        }
        if (end + 1 < json.size() && json[end + 1] == ':' && chars > 1022) return true;
        at = end;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Root root;
    std::string error;
    if (!load(text, root, error)) return 0;

    std::string json = to_json(root);
    if (!nlohmann::json::accept(json)) fault("to_json wrote invalid JSON", json);

    std::string yaml = to_yaml(root);
    Root again;
    if (!load(yaml, again, error)) fault(("to_yaml's text does not read back: " + error).c_str(), yaml);
    std::string yaml_again = to_yaml(again);
    if (yaml_again != yaml) fault("to_yaml's text reads back as another document", yaml + "---\n" + yaml_again);
    std::string json_again = to_json(again);
    if (json_again != json) fault("to_yaml's text reads back with other JSON", json + "\n" + json_again);

    Root from_json;
    if (!load(json, from_json, error)) {
        if (has_overlong_key(json)) return 0;
        fault(("to_json's text does not read back: " + error).c_str(), json);
    }
    std::string json_from_json = to_json(from_json);
    if (json_from_json != json) fault("to_json's text reads back as another document", json + "\n" + json_from_json);
    return 0;
}
