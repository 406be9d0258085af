// The rule table of the caret grammar and the operations its actions share.
#pragma once

#include "codesense/parser/CodeSenseContext.h"
#include "codesense/parser/RuleLookup.h"
#include "syntax/QualifiedName.h"
#include "text/Span.h"

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvale::php::syntax::ast {
class TypeRef;
}

namespace quorvale::php::codesense::parser {

class Parser;
class QualifiedNameInfo;

/// Made per recognition: the presence conditions of the table are decided
/// against this context when the lookup is first asked for.
class Language {
public:
    /// The table's entries are numbered from 1 to this.
    static constexpr int32_t EntryCount = 109;

    Language(int32_t offset, int32_t flags, CodeSenseContext context)
        : offset_(offset), flags_(flags), context_(context) {}

    /// Caret offset in the token buffer's text.
    int32_t Offset() const noexcept { return offset_; }
    /// The recognition flags: 2 lets the caret stand just after an element,
    /// 8 marks a completion request.
    int32_t Flags() const noexcept { return flags_; }
    const CodeSenseContext& Context() const noexcept { return context_; }

    /// The start symbol: its rules (the element rules) answer a `RecognizedNode`.
    static constexpr std::string_view StartSymbol = "NodeInfo";

    /// The built entries present in this context, grouped by result symbol.
    const RuleLookup& Rules();
    /// Whether table entry `number` (1 to `EntryCount`) is present in this context.
    bool IsPresent(int32_t number) const;
    /// The built entries in table order, whatever their conditions.
    static std::span<const RuleEntry> Table();

    /// The context with no type or property and an empty naming context:
    /// names inside use statements are written fully qualified.
    CodeSenseContext CtxWithoutNs() const;
    static CodeSenseContext CtxWithoutNs(const CodeSenseContext& context);

    /// The declared (or generated) name of a type, the empty name for none.
    static syntax::QualifiedName FullName(const syntax::ast::TypeDecl* type);
    /// `name` fully qualified, in `ns` when it has parts.
    static syntax::QualifiedName FullName(const syntax::Name& name, const std::optional<syntax::QualifiedName>& ns);
    /// The text, with a leading "\" for a fully qualified name unless `noBackslash`.
    static std::u16string QualifiedNameString(const syntax::QualifiedName& name, bool noBackslash);
    /// Null gives none.
    static std::optional<std::u16string> QualifiedNameString(const QualifiedNameInfo* info);
    /// A `ReservedTypeRef` for a simple `parent`, `self` or `static`, else a
    /// `ClassTypeRef` of the name translated through the caret's naming context.
    static syntax::ast::TypeRef* TypeRef(Parser& parser, syntax::Span span, const syntax::QualifiedName& name);

    static bool IsAfterVarUse(std::u16string_view lookup) noexcept;
    static bool IsAfterTypeUse(std::u16string_view lookup) noexcept;
    /// `whenCall` before "(", `whenValue` after a variable use or before ";",
    /// otherwise both.
    static int32_t GuessNodeType(std::u16string_view lookup, int32_t whenCall, int32_t whenValue) noexcept;
    /// The language constructs that look like functions ("echo", "exit", ...).
    static bool IsBuiltinFunction(std::u16string_view name) noexcept;
    static bool IsBuiltinFunction(const QualifiedNameInfo* info) noexcept;

private:
    int32_t offset_;
    int32_t flags_;
    CodeSenseContext context_;
    std::optional<RuleLookup> lookup_;
};

} // namespace quorvale::php::codesense::parser
