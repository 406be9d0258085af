// A class alias declared by a PHP library.
#pragma once

#include <optional>
#include <string>

namespace quorvale::php::manual::model::specialized {

struct ClassAlias {
    /// "a": the alias class name.
    std::optional<std::u16string> Alias;
    /// "c": the class it stands for.
    std::optional<std::u16string> ClassName;

    friend bool operator==(const ClassAlias&, const ClassAlias&) = default;
};

} // namespace quorvale::php::manual::model::specialized
