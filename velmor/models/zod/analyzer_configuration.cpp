#include "velmor/models/zod/analyzer_configuration.hpp"

namespace velmor::zod {

std::vector<std::string> default_enabled_package_managers() {
    // Alphabetical ignoring case, as the analyzer lists them ("Pipenv"
    // before "PNPM").
    return {
        "Bazel",   "Bower",   "Bundler",          "Cargo", "Carthage", "CocoaPods",       "Composer",
        "Conan",   "GoMod",   "GradleInspector",  "Maven", "NPM",      "NuGet",           "PIP",
        "Pipenv",  "PNPM",    "Poetry",           "Pub",   "SBT",      "SpdxDocumentFile", "Stack",
        "SwiftPM", "Tycho",   "Unmanaged",        "Yarn",  "Yarn2",
    };
}

}  // namespace velmor::zod
