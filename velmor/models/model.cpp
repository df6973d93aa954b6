#include "velmor/models/model.hpp"

namespace velmor::models {

std::string ValidationError::display() const {
    switch (kind_) {
        case Kind::InvalidField: return "Field '" + field_ + "' is invalid: " + message_;
        case Kind::MissingField: return "Missing required field: " + field_;
        case Kind::OutOfRange: return "Value out of range for field '" + field_ + "': " + message_;
        case Kind::Generic: break;
    }
    return "Generic validation error: " + message_;
}

}  // namespace velmor::models
