// A facade class: the class it stands for, named by its accessor. The
// framework support decides which classes are facades; until then none is.
#pragma once

#include "nodes/TypeNodeExtension.h"
#include "syntax/QualifiedName.h"

#include <memory>
#include <string>
#include <string_view>

namespace quorvale::php::nodes {

class TypeNode;

class TypeNodeFacade final : public TypeNodeExtension {
public:
    TypeNodeFacade(std::u16string accessor, std::unique_ptr<const TypeNodeExtension> next)
        : TypeNodeExtension(std::move(next)), accessor_(std::move(accessor)) {}

    /// The accessor text as the class declaration writes it.
    const std::u16string& Accessor() const noexcept { return accessor_; }
    /// The class the facade stands for.
    bool TryGetFacadeAccessor(syntax::QualifiedName& accessor) const {
        accessor = syntax::QualifiedName();
        return false;
    }

    /// Puts a facade extension in front of `chain` when `type` is a facade
    /// with `accessor`; false when it does not apply.
    static bool CreateIfAppliable(const TypeNode&, const tables::ITables*, std::u16string_view,
                                  std::unique_ptr<const TypeNodeExtension>&) {
        return false;
    }

private:
    std::u16string accessor_;
};

} // namespace quorvale::php::nodes
