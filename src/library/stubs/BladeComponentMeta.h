// One Blade component as a package stub stores it. Ids, file positions and lazily computed data
// are the framework support's and are never stored.
#pragma once

#include "syntax/QualifiedName.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::library {

enum class BladeComponentType : std::int32_t {
    None = 0,
    View = 1,
    ViewComponent = 2,
    LivewireView = 3,
};

struct BladeComponentMeta {
    /// One attribute the component accepts.
    struct CompletionItem {
        /// "name"
        std::optional<std::u16string> Name;
        /// "summary"
        std::optional<std::u16string> Summary;

        friend bool operator==(const CompletionItem&, const CompletionItem&) = default;
    };

    /// "type"
    BladeComponentType Type = BladeComponentType::None;
    /// "namespace": the component's ids begin with it followed by "::".
    std::optional<std::u16string> Namespace;
    /// "rawname": the name as found, with "." or "/" between folder parts.
    std::optional<std::u16string> RawName;
    /// "className": the class behind a class-based component. A present but empty name is
    /// written as null.
    std::optional<syntax::QualifiedName> ClassName;
    /// "Attributes" (with its capital letter).
    std::optional<std::vector<CompletionItem>> Attributes;

    /// Exact comparison: class names compare by text, case and fully-qualified flag.
    friend bool operator==(const BladeComponentMeta& a, const BladeComponentMeta& b);
};

} // namespace quorvale::php::library
