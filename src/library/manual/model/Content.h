// The root of a manual book.
#pragma once

#include "library/manual/model/ConstantOrProperty.h"
#include "library/manual/model/Function.h"
#include "library/manual/model/Type.h"
#include "library/manual/model/extended/ClassAlias.h"
#include "library/manual/model/extended/ServiceDefinition.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::manual::model {

struct Content {
    /// "v": the PHP version the content was made for.
    std::optional<std::u16string> PhpVersion;
    /// "f"
    std::optional<std::vector<Function>> Functions;
    /// "c"
    std::optional<std::vector<ConstantOrProperty>> Constants;
    /// "t"
    std::optional<std::vector<Type>> Types;
    /// "a"
    std::optional<std::vector<specialized::ClassAlias>> ClassAliases;
    /// "s"
    std::optional<std::vector<specialized::ServiceDefinition>> Services;
    /// In memory only: never read from or written to a book.
    bool IsPrefered = false;

    friend bool operator==(const Content&, const Content&) = default;
};

} // namespace quorvale::php::manual::model
