// Which declarations a member or function name stands for: the member lookup
// over the classes of a receiver, with visibility, mixins, trait users and
// the magic-method fallback, and the choice of the called function or
// method. Flow analysis, code completion, inlay hints and refactoring all
// resolve names through here, so they agree on what a name means.
#pragma once

#include "syntax/Name.h"
#include "syntax/QualifiedName.h"
#include "syntax/TranslatedQualifiedName.h"
#include "types/TypeRefMask.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax::ast {
class CallSignature;
class TypeRef;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::nodes::tables {
class ITableConstant;
class ITableField;
class ITableFunction;
class ITableType;
class ITables;
} // namespace quorvale::php::nodes::tables

namespace quorvale::php::nodes::typeref {
class ICallSiteContext;
}

namespace quorvale::php::controlflow {
class ClassRefGraph;
class ClassRefNode;
} // namespace quorvale::php::controlflow

namespace quorvale::php::controlflow::typeref {
class TypeRefContext;
}

namespace quorvale::php::controlflow::analysis {
class IRoutine;
}

namespace quorvale::php::controlflow::analysis::helpers {

using nodes::typeref::TypeRefMask;

/// One declaration a member name stands for.
template <class T>
struct ResolvedMember {
    std::shared_ptr<const T> Member;
    /// The class through which the member was reached: the single receiver
    /// class when the receiver has exactly one, else the receiver class whose
    /// walk found it.
    ClassRefNode* Class = nullptr;
    /// The class, parent, interface or trait that declares the member.
    ClassRefNode* DeclaringClass = nullptr;
    /// The flag word of the class entry the member was found through: 0 for
    /// the receiver's own classes, a mixin's flags for mixin classes (bit 8:
    /// its methods may be called statically too).
    uint32_t Flags = 0;

    explicit operator bool() const noexcept { return static_cast<bool>(Member); }
};

/// The summary of one lookup.
template <class T>
struct ResolveMemberResult {
    /// How many entries the lookup left in the caller's list.
    int32_t Count = 0;
    /// Some receiver class had a declaration.
    bool ClassFound = false;
    /// A walked class takes undeclared properties (`stdClass`,
    /// `SimpleXMLElement`, `ArrayObject`).
    bool DynamicClass = false;
    /// The magic method found when the name itself was not (`__get`,
    /// `__call`, ...); empty when none.
    ResolvedMember<nodes::tables::ITableFunction> Magic;
};

/// How static an access is: `Undecided` for `A::m()` from inside a subclass
/// of `A` in an instance context, which forwards `$this`.
enum class StaticCall : uint8_t { No, Yes, Undecided };

/// The lookup and call resolution; no state of its own.
class PhpMemberResolution {
public:
    using ITableConstant = nodes::tables::ITableConstant;
    using ITableField = nodes::tables::ITableField;
    using ITableFunction = nodes::tables::ITableFunction;
    using ITableType = nodes::tables::ITableType;
    using ITables = nodes::tables::ITables;
    using TypeRefContext = typeref::TypeRefContext;
    /// The declaration of the class the routine's code lies in, or null.
    static const ITableType* EnclosingType(const IRoutine& routine, ClassRefGraph& graph);

    /// Whether an access through `type` (null: an instance access) is static.
    static StaticCall IsStaticCall(const IRoutine& routine, ClassRefGraph& graph, const syntax::ast::TypeRef* type);

    /// Whether `declaration`, one of several of a class, is one the routine
    /// should see (its own class, or an IDE helper file).
    static bool IsBestChoice(const IRoutine& routine, const ITableType& declaration);

    /// The node of `name`, never null: an unknown class gives a node without
    /// declaration. Inside its own class a routine sees its own declaration
    /// (plus IDE helpers) of a name declared several times; type arguments
    /// bind the node.
    static ClassRefNode& ResolveClassNode(const IRoutine& routine, ClassRefGraph& graph, TypeRefContext& context,
                                          const syntax::QualifiedName& name,
                                          std::span<const TypeRefMask> typeArguments = {});

    /// The generic lookup: appends to `result` the declarations `getter`
    /// answers for the classes of `receiver` (or of `type` when the mask is
    /// empty or mixed). `magic` (may be empty) names the method looked for
    /// when nothing visible is found.
    template <class Member>
    static ResolveMemberResult<Member>
    ResolveMember(const IRoutine& routine, ClassRefGraph& graph, TypeRefContext& context,
                  std::vector<ResolvedMember<Member>>& result, TypeRefMask receiver, const syntax::ast::TypeRef* type,
                  const std::function<std::shared_ptr<const Member>(const ITableType&)>& getter,
                  std::u16string_view magic);

    /// Removes, last to first, the entries of `[start, start + count)` for
    /// which `keep` is false, appending them to `removed`; true when one of
    /// the range is left.
    template <class Member>
    static bool FilterMembers(std::vector<ResolvedMember<Member>>& list, std::size_t start, std::size_t count,
                              const std::function<bool(const ResolvedMember<Member>&)>& keep,
                              std::vector<ResolvedMember<Member>>& removed);

    /// The merged type of the entries of `[start, start + count)`, each read
    /// with its declaring class as `self` and the class reached as `static`;
    /// none when `count` is 0.
    template <class Member>
    static std::optional<TypeRefMask>
    MergeType(TypeRefContext& context, const std::vector<ResolvedMember<Member>>& list, std::size_t start,
              std::size_t count,
              const std::function<TypeRefMask(const Member&, const nodes::typeref::ICallSiteContext*)>& typeOf);

    // Calls. The lookup of member templates above is instantiated for
    // properties, class constants and methods.

    /// The function `name` stands for: the project's, then (for an
    /// unqualified name in a namespace) the global fallback, then the same in
    /// `wellKnown` (may be null). `found` is set from the project's tables
    /// only, so a function of a disabled extension is typed yet still unknown.
    static std::shared_ptr<const ITableFunction> GetFunction(const ITables& tables, const ITables* wellKnown,
                                                             const syntax::TranslatedQualifiedName& name, bool& found);

    /// The methods `name` stands for on the receiver, those that accept the
    /// call's arguments first (all when none does).
    static ResolveMemberResult<ITableFunction> ResolveMethodCall(const IRoutine& routine, ClassRefGraph& graph,
                                                                 TypeRefContext& context,
                                                                 std::vector<ResolvedMember<ITableFunction>>& result,
                                                                 TypeRefMask receiver, const syntax::ast::TypeRef* type,
                                                                 const syntax::Name& name,
                                                                 const syntax::ast::CallSignature* signature);

    /// Whether `method`, reached through an entry of `flags`, accepts the
    /// call as written (static-ness and the argument count).
    static bool IsValidMethodCall(const IRoutine& routine, ClassRefGraph& graph, const ITableFunction& method,
                                  uint32_t flags, const syntax::ast::TypeRef* type,
                                  const syntax::ast::CallSignature* signature);

    /// How many class entries a lookup looks at; later ones are ignored.
    static constexpr std::size_t MaxClassEntries = 32;
};

} // namespace quorvale::php::controlflow::analysis::helpers
