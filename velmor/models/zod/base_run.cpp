#include "velmor/models/zod/base_run.hpp"

namespace velmor {

bool HeaderReader<zod::BaseRun>::read(KeptEntries& kept, zod::BaseRun& out, std::string& err) {
    bool seen[3] = {false, false, false};
    // Entries in document order (only those of the header are kept).
    for (auto& [key, value] : kept) {
        int idx = -1;
        for (int i = 0; i < 3; ++i)
            if (key == keys[i]) idx = i;
        if (idx < 0) continue;
        if (seen[idx]) {
            err = "duplicate field `" + key + "`";
            return false;
        }
        seen[idx] = true;
        bool ok = idx == 0   ? Codec<std::string>::read_buffered(value, out.start_time, err)
                  : idx == 1 ? Codec<std::string>::read_buffered(value, out.end_time, err)
                             : Codec<zod::Environment>::read_buffered(value, out.environment, err);
        if (!ok) return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!seen[i]) {
            err = "missing field `" + std::string(keys[i]) + "`";
            return false;
        }
    }
    return true;
}

}  // namespace velmor
