// The members shared by functions, types and constants or properties of a book.
#pragma once

#include "library/manual/model/CompatibilityInfo.h"
#include "library/manual/model/LocalizedString.h"
#include "library/manual/model/MemberAttributes.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::manual::model {

struct Member {
    /// "n": function, method, constant, property or case name, or a class name with "\" between
    /// namespace parts and no leading "\".
    std::optional<std::u16string> Name;
    /// "ta": template type parameter names.
    std::optional<std::vector<std::u16string>> TypeArguments;
    /// "d"
    std::optional<LocalizedString> Summary;
    /// "a"
    MemberAttributes Attributes = MemberAttributes::None;
    /// "c"
    std::optional<CompatibilityInfo> Compatibility;
    /// "see": one cross-reference as written in the source.
    std::optional<std::u16string> SeeAlso;
    /// "u": page name in the online manual, without base address or extension.
    std::optional<std::u16string> Uri;
    /// "an": extra markers such as "@pure".
    std::optional<std::vector<std::u16string>> Annotations;

    friend bool operator==(const Member&, const Member&) = default;
};

} // namespace quorvale::php::manual::model
