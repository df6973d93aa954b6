// The checks of a document beyond its mapping, and their error.
#pragma once

#include <optional>
#include <string>

namespace velmor::models {

class ValidationError {
public:
    enum class Kind { InvalidField, MissingField, OutOfRange, Generic };

    static ValidationError invalid_field(std::string field, std::string message) {
        return ValidationError(Kind::InvalidField, std::move(field), std::move(message));
    }
    static ValidationError missing_field(std::string field) {
        return ValidationError(Kind::MissingField, std::move(field), {});
    }
    static ValidationError out_of_range(std::string field, std::string message) {
        return ValidationError(Kind::OutOfRange, std::move(field), std::move(message));
    }
    static ValidationError generic(std::string message) {
        return ValidationError(Kind::Generic, {}, std::move(message));
    }

    Kind kind() const { return kind_; }
    const std::string& field() const { return field_; }
    const std::string& message() const { return message_; }
    std::string display() const;

private:
    ValidationError(Kind kind, std::string field, std::string message)
        : kind_(kind), field_(std::move(field)), message_(std::move(message)) {}

    Kind kind_;
    std::string field_;
    std::string message_;
};

// A document root checks itself after reading; most accept every document.
template <class Root>
struct Model {
    static std::optional<ValidationError> validate(const Root&) { return std::nullopt; }
};

}  // namespace velmor::models
