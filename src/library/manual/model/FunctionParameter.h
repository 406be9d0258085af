// One parameter of a function or method of a book.
#pragma once

#include "library/manual/model/LocalizedString.h"

#include <optional>
#include <string>

namespace quorvale::php::manual::model {

struct FunctionParameter {
    /// "n": the name without "$".
    std::optional<std::u16string> Name;
    /// "d"
    std::optional<LocalizedString> Summary;
    /// "t": documented type (PHPDoc syntax).
    std::optional<std::u16string> Type;
    /// "h": declared type.
    std::optional<std::u16string> TypeHint;
    /// "r"
    bool IsByRef = false;
    /// "..."
    bool IsVariadic = false;
    /// "v": default value as PHP source text; empty for a default that is not spelled out,
    /// absent for a parameter without default.
    std::optional<std::u16string> InitialValue;
    /// Not part of the book; set by whoever turns the entry into a declaration.
    bool IsOptional = false;

    friend bool operator==(const FunctionParameter&, const FunctionParameter&) = default;
};

} // namespace quorvale::php::manual::model
