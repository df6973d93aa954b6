// Loads a document from a file and prints it as JSON and YAML, or the error.
#include <fstream>
#include <iostream>
#include <sstream>

#include "velmor/models/mapping/document.hpp"
#include "velmor/models/mapping/text_writers.hpp"
#include "velmor/models/zod/license_classifications.hpp"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    velmor::zod::LicenseClassifications doc;
    std::string err;
    if (!velmor::read_document(text, doc, err)) {
        std::cout << "ERROR: " << err << "\n";
        return 1;
    }
    velmor::JsonWriter jw;
    velmor::Codec<velmor::zod::LicenseClassifications>::write(doc, jw, nullptr);
    std::cout << jw.text() << "\n";
    velmor::YamlWriter yw;
    velmor::Codec<velmor::zod::LicenseClassifications>::write(doc, yw, nullptr);
    yw.finish();
    std::cout << yw.take();
}
