// Factories of library nodes that source declarations need (the implicit
// members of enums, trait methods under their visible names). The library
// sits above this layer, so it installs them once at start-up; until it does,
// those members are simply absent.
#pragma once

#include "types/QualifiedNameSpec.h"
#include "types/nodes/NodeInterfaces.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {
class NamingContext;
}

namespace quorvale::php::nodes {

class BaseNode;

/// A parameter of a library method made for a source declaration.
struct LibraryParameterSpec {
    std::u16string Name;
    /// The declared type text; empty for none.
    std::u16string TypeHint;
};

class ISemanticModelFactory {
public:
    virtual ~ISemanticModelFactory() = default;

    /// A property owned by `parent` (a type node); `keepAlive` owns `parent`.
    /// `attributes` are manual-model member attributes.
    virtual std::shared_ptr<const IFieldNode> CreateLibraryField(std::shared_ptr<const void> keepAlive,
                                                                 const BaseNode* parent, std::u16string_view name,
                                                                 int32_t attributes,
                                                                 std::optional<std::u16string> typeText) const = 0;
    /// A method owned by `parent`, as `CreateLibraryField`.
    virtual std::shared_ptr<const IMethodNode> CreateLibraryMethod(std::shared_ptr<const void> keepAlive,
                                                                   const BaseNode* parent, std::u16string_view name,
                                                                   int32_t attributes,
                                                                   std::vector<LibraryParameterSpec> parameters,
                                                                   std::optional<std::u16string> returnType) const = 0;
    /// A trait method as a member of the type that uses the trait.
    virtual std::shared_ptr<const IMethodNode>
    CreateAliasedMethod(std::shared_ptr<const IMethodNode> method, text::SharedString name,
                        std::optional<syntax::PhpMemberAttributes> memberFlags,
                        std::shared_ptr<const tables::ITableType> containingType,
                        std::shared_ptr<const tables::ITableType> traitType, typeref::QualifiedNameSpec traitUse,
                        const syntax::NamingContext* naming) const = 0;
};

class SemanticModelHooks {
public:
    SemanticModelHooks() = delete;

    /// The installed factory, or null.
    static const ISemanticModelFactory* Factory() noexcept;
    /// `factory` must live for the rest of the process (a static object).
    static void Install(const ISemanticModelFactory* factory) noexcept;
};

} // namespace quorvale::php::nodes
