// The member bookkeeping of one analysed type: what it inherits from its
// parents, interfaces and traits, and the checks of each member it declares
// against the inherited one of the same name (final, visibility, signature,
// `#[Override]`), then the abstract members a concrete class leaves open.
#pragma once

#include "syntax/Name.h"
#include "text/Span.h"
#include "types/TypeRefMask.h"
#include "types/errors/CommonError.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::php::controlflow {
class ClassRefGraph;
class ClassRefNode;
} // namespace quorvale::php::controlflow

namespace quorvale::php::controlflow::typeref {
class TypeRefContext;
}

namespace quorvale::php::nodes::typeref {
class ITypeRef;
}

namespace quorvale::php::syntax::ast {
class MethodDecl;
class TraitsUse;
class TypeRef;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::nodes {
class TypeNode;
class TypeHintValue;
} // namespace quorvale::php::nodes

namespace quorvale::php::nodes::validation {

enum class MemberKind : uint8_t { Method, Property };

/// A member's kind and name; names compare ignoring case.
struct MemberName {
    MemberKind Kind = MemberKind::Method;
    syntax::Name Name;

    friend bool operator==(const MemberName& a, const MemberName& b) noexcept {
        return a.Kind == b.Kind && a.Name == b.Name;
    }
    struct Hash {
        std::size_t operator()(const MemberName& key) const noexcept {
            return static_cast<std::size_t>(
                static_cast<uint32_t>(key.Name.GetHashCode() ^ static_cast<int32_t>(key.Kind)));
        }
    };
};

/// A recorded member; `IsImplementation` when it was reached through a
/// concrete class (or is an implicit enum member), so an abstract one of
/// these is never reported unimplemented.
struct MemberInfo {
    std::shared_ptr<const INode> Member;
    bool IsImplementation = false;
    /// Taken from a trait of the analysed type itself.
    bool FromOwnTrait = false;
};

using MemberMap = std::pmr::unordered_map<MemberName, MemberInfo, MemberName::Hash>;

/// A member map with the storage of its entries: a cleared map gives its
/// entries back to its own pool, so the map taken again allocates nothing for
/// as many members as it held before.
struct PooledMemberMap {
    std::pmr::unsynchronized_pool_resource Storage;
    MemberMap Map{&Storage};
    /// The bases still to walk, kept for the next type.
    std::vector<controlflow::ClassRefNode*> Pending;
};

class OverloadHelper {
public:
    using CommonError = controlflow::analysis::errors::CommonError;

    /// Set in the accumulated flags when a base could not be resolved.
    static constexpr uint16_t UnresolvedBase = 0x4000;

    /// `errors` receives the reports; a null graph, type or list is an
    /// argument-null error naming "graph", "type" or "errorSink".
    OverloadHelper(controlflow::ClassRefGraph* graph, const TypeNode* type, std::vector<CommonError>* errors);
    ~OverloadHelper();
    OverloadHelper(const OverloadHelper&) = delete;
    OverloadHelper& operator=(const OverloadHelper&) = delete;

    /// Gives the member map back to its pool; later calls do nothing.
    void Dispose() noexcept;

    const TypeNode& Type() const noexcept { return *type_; }
    /// The analysed type is abstract, an interface or a trait.
    bool AllowsAbstracts() const;
    uint16_t AccumulatedFlags() const noexcept { return flags_; }
    void MarkUnresolvedBase() noexcept { flags_ |= UnresolvedBase; }

    /// Records the members of `node`'s declaration and of every type above it.
    void AddBase(controlflow::ClassRefNode& node, const syntax::ast::TypeRef* reference);
    /// Records the declared and trait members of a type; false when it
    /// recorded nothing (no type node, an alias).
    bool AddBaseMembers(const std::shared_ptr<const tables::ITableType>& declaration, bool implementation);
    /// The trait members the analysed type takes, checked against what its
    /// bases gave.
    void AddTraitMembers();
    void AddImplementationMethod(const std::shared_ptr<const IMethodNode>& method);
    void AddImplementationProperty(const std::shared_ptr<const IFieldNode>& property);
    /// The requirements a base interface's or trait's doc comment places on
    /// a class using it ("require-extends", "require-implements"); reports
    /// at `reference`, else at the type's name.
    void CheckExtendsImplements(const tables::ITableType& base, const syntax::ast::TypeRef* reference);
    /// Reports the unimplemented abstract members of a concrete class.
    void FinalizeDeclaration();

    /// The method's `#[Override]` is answered by an abstract trait method of
    /// the same name: drops the report made before the trait was seen.
    void WithdrawOverrideReport(std::u16string_view methodName);

    /// A private method needs a private base, a protected one a base that is
    /// not public; a public method always passes.
    static bool CheckOverrideVisibility(uint16_t baseFlags, uint16_t newFlags) noexcept;

    /// The signature check of `method` against `base`; `fixSpan`/`fixText`
    /// receive the suggested repair when there is one.
    bool CheckOverrideCompatibility(const IMethodNode& base, const IMethodNode& method, syntax::Span& fixSpan,
                                    std::optional<std::u16string>& fixText);
    /// One declared type against another: `isReturn` makes the new type the
    /// narrower side, else the base type.
    bool CheckOverrideCompatibility(const TypeHintValue& baseType, const TypeHintValue& newType, bool isReturn);
    /// The return type of a base method the built-in library declares is
    /// not compared: PHP only warns of it, and runs the class.
    static bool IsIgnoredBaseMethodReturnType(const IMethodNode& base);
    /// The declaration spells "public" out (a stub then repeats it).
    static bool HasPublicModifier(const tables::ITableFunction& method);

private:
    struct CheckOptions {
        bool FromTrait = false;
        syntax::Span Span = syntax::Span::Invalid();
    };

    bool AddBaseMember(MemberKind kind, const std::shared_ptr<const INode>& member, bool fromTrait, bool implementation,
                       const syntax::ast::TraitsUse* traitUse);
    void CheckOverrides(const MemberInfo& recorded, const std::shared_ptr<const IMethodNode>& method,
                        const CheckOptions& options);
    bool OverrideTypeCheck(const typeref::ITypeRef& type, typeref::TypeRefMask wider,
                           const controlflow::typeref::TypeRefContext& table);
    bool IsOwnMember(const INode& member) const;
    std::u16string Header(const IMethodNode& method) const;

    controlflow::ClassRefGraph* graph_;
    const TypeNode* type_;
    std::vector<CommonError>* errors_;
    std::unique_ptr<PooledMemberMap> members_;
    MemberMap* map_ = nullptr;
    std::atomic<int32_t> disposed_{0};
    uint16_t flags_ = 0;
};

} // namespace quorvale::php::nodes::validation
