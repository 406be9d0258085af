// A link of a type node's chain of member sources besides its declaration:
// the members its own doc comment declares, and later those that the enum
// support and the framework support add.
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <memory>

namespace quorvale::php::nodes {

/// Immutable once the type node is made; owns the rest of the chain.
class TypeNodeExtension {
public:
    explicit TypeNodeExtension(std::unique_ptr<const TypeNodeExtension> next) noexcept : next_(std::move(next)) {}
    TypeNodeExtension(const TypeNodeExtension&) = delete;
    TypeNodeExtension& operator=(const TypeNodeExtension&) = delete;
    virtual ~TypeNodeExtension() = default;

    const TypeNodeExtension* Next() const noexcept { return next_.get(); }

    /// The methods and fields this extension adds for the query flags; none by default.
    virtual NodeList<IMethodNode> GetMethods(MemberQueryFlags) const { return {}; }
    virtual NodeList<IFieldNode> GetFields(MemberQueryFlags) const { return {}; }
    /// One member by name, null when the extension has none.
    virtual std::shared_ptr<const tables::ITableFunction> TryGetMethod(const syntax::Name&) const { return nullptr; }
    virtual std::shared_ptr<const tables::ITableField> TryGetField(const syntax::VariableName&) const {
        return nullptr;
    }

    /// The first extension of class T from `chain` on, or null.
    template <class T>
    static const T* TryGetExtension(const TypeNodeExtension* chain) {
        for (; chain; chain = chain->Next())
            if (const T* found = dynamic_cast<const T*>(chain))
                return found;
        return nullptr;
    }

private:
    std::unique_ptr<const TypeNodeExtension> next_;
};

} // namespace quorvale::php::nodes
