// A global function ("f" of a book) or a method ("m" of a type).
#pragma once

#include "library/manual/model/FunctionParameter.h"
#include "library/manual/model/Member.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvale::php::manual::model {

struct Function : Member {
    /// "p": parameters in declaration order.
    std::optional<std::vector<FunctionParameter>> Parameters;
    /// "t": documented return type (PHPDoc syntax).
    std::optional<std::u16string> ReturnType;
    /// "h": declared return type.
    std::optional<std::u16string> ReturnTypeHint;
    /// "r"
    std::optional<LocalizedString> ReturnSummary;
    /// "e": the extension that provides it.
    std::optional<std::u16string> Extension;
    /// "k": the function this one aliases, or the procedural function a method stands for.
    std::optional<std::u16string> Alias;
    /// "throws": exception class name and optional description, in book order.
    std::optional<std::vector<std::pair<std::u16string, std::optional<LocalizedString>>>> Throws;

    friend bool operator==(const Function&, const Function&) = default;
};

} // namespace quorvale::php::manual::model
