// One component of a project as the template features see it: a Blade
// component ("<x-...>") or a Livewire component ("<livewire:...>").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::utils {

/// One attribute a component accepts (for a Livewire component also its
/// fields and methods, which "wire:" values name).
struct BladeAttributeEntry {
    std::optional<std::u16string> Name;
    std::u16string Detail;

    friend bool operator==(const BladeAttributeEntry&, const BladeAttributeEntry&) = default;
};

/// One component of a project: a Blade component ("<x-...>") or a Livewire
/// component ("<livewire:...>"). The framework support may compute the
/// description and the attributes lazily by deriving from it.
class BladeComponentMeta {
public:
    virtual ~BladeComponentMeta() = default;

    /// Empty for a component of the application itself.
    std::u16string Namespace;
    /// The name as found, with "." or "/" between folder parts.
    std::u16string RawName;
    /// The id as written by the user, case kept.
    std::u16string OriginalCaseId;
    /// The id in dotted kebab case.
    std::u16string KebabCaseId;
    /// The file that defines the component (a view or a class), when known.
    std::optional<std::u16string> FilePath;
    /// Where in that file; `Line` -1 when unknown.
    int32_t Line = -1;
    int32_t Character = 0;

    /// The namespace followed by "::", or empty.
    std::u16string Prefix() const { return Namespace.empty() ? std::u16string() : Namespace + u"::"; }
    /// A one-line description for lists and hovers.
    virtual std::u16string Description() const { return description_; }
    /// The attribute entries, in the component's order.
    virtual std::vector<BladeAttributeEntry> GetAttributes() const { return attributes_; }

    void SetDescription(std::u16string text) { description_ = std::move(text); }
    void SetAttributes(std::vector<BladeAttributeEntry> entries) { attributes_ = std::move(entries); }

private:
    std::u16string description_;
    std::vector<BladeAttributeEntry> attributes_;
};

using BladeComponentList = std::vector<std::shared_ptr<const BladeComponentMeta>>;

} // namespace quorvale::languageserver::utils
