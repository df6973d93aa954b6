// The header every run starts with. It is flattened into the run: its keys
// stand in the run's own mapping, are read from the entries the run does not
// declare (buffered), and are written as the run's first entries.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/environment.hpp"

namespace velmor::zod {

struct BaseRun {
    std::string start_time;  // timestamps stay text
    std::string end_time;
    Environment environment;
};

}  // namespace velmor::zod

template <>
struct velmor::HeaderReader<velmor::zod::BaseRun> {
    static constexpr std::string_view keys[] = {"start_time", "end_time", "environment"};
    static bool keeps(std::string_view key) { return key == keys[0] || key == keys[1] || key == keys[2]; }
    static bool read(KeptEntries& kept, zod::BaseRun& out, std::string& err);
};

template <>
struct velmor::HeaderWriter<velmor::zod::BaseRun> {
    static constexpr size_t entries = 3;
    static bool write(const zod::BaseRun& v, Writer& w) {
        return w.key("start_time") && w.str(v.start_time) && w.key("end_time") && w.str(v.end_time) &&
               w.key("environment") &&
               Codec<zod::Environment>::write(v.environment, w, Codec<zod::Environment>::hint);
    }
};
