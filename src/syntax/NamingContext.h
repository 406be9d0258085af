// The namespace and use aliases in force while a namespace scope is parsed.
#pragma once

#include "syntax/AliasTable.h"
#include "syntax/QualifiedName.h"

#include <memory>
#include <optional>

namespace quorvale::php::syntax {

/// One per namespace scope of a file, used by one parse at a time.
class NamingContext {
public:
    NamingContext() = default;
    /// `currentNamespace`: the namespace's parts with an empty base name;
    /// absent in the global namespace.
    explicit NamingContext(std::optional<QualifiedName> currentNamespace)
        : currentNamespace_(std::move(currentNamespace)) {}

    const std::optional<QualifiedName>& CurrentNamespace() const noexcept { return currentNamespace_; }
    void SetCurrentNamespace(std::optional<QualifiedName> currentNamespace) {
        currentNamespace_ = std::move(currentNamespace);
    }

    /// The alias table, or null until `EnsureAliases` creates it. Assigning a
    /// key again replaces the earlier target.
    const AliasTable* Aliases() const noexcept { return aliases_.get(); }
    AliasTable& EnsureAliases() {
        if (!aliases_)
            aliases_ = std::make_unique<AliasTable>();
        return *aliases_;
    }

private:
    std::optional<QualifiedName> currentNamespace_;
    std::unique_ptr<AliasTable> aliases_;
};

} // namespace quorvale::php::syntax
