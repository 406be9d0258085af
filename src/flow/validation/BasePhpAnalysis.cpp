/*
 * Walks a file's syntax tree and reports mistakes that can mostly be seen in the syntax itself. A
 * visit method makes its checks and hands over to the TreeVisitor walk for the children, except
 * where long chains are walked in a loop. VisitGlobalCode frames the run: it resets the per-file
 * state, the source text that spans are cut from among it, and makes the file-wide checks after
 * the walk. Reports from the walk end in HandleError, which adds them to the error list if one is
 * set.
 */
#include "flow/validation/BasePhpAnalysis.h"

#include "flow/validation/PatternSpan.h"
#include "flow/validation/SideEffects.h"
#include "nodes/AstExtension.h"
#include "nodes/AstHelpers.h"
#include "parser/CodeSourceUnit.h"
#include "pcre/Regex.h"
#include "pcre/RegexParseException.h"
#include "project/composer/ComposerNodesCollection.h"
#include "project/container/ProjectContainer.h"
#include "syntax/Errors.h"
#include "syntax/FatalErrors.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/comparison/SemanticComparer.h"
#include "syntax/comparison/SemanticEqualityExtensions.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/ExpressionValue.h"
#include "types/NameUtils.h"
#include "types/PathUtils.h"
#include "types/TypeHelpers.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/errors/Err.h"
#include "types/errors/LegacyErrorInfo.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace quorvale::php::nodes::validation {

using namespace syntax::ast;
using controlflow::analysis::ExpressionValue;
using controlflow::analysis::errors::Err;
using controlflow::analysis::errors::LegacyErrorInfo;
using syntax::Span;

namespace {

namespace errs = controlflow::analysis::errors;

/// Structural equality of expressions, for the duplicate checks.
struct StructuralHash {
    // Hash and equality have to come from the same comparer. If two equal expressions hashed
    // differently, they could land in different buckets and the duplicate would go unnoticed.
    std::size_t operator()(const LangElement* e) const {
        return static_cast<std::size_t>(syntax::comparison::SemanticComparer::Default().GetHashCode(e));
    }
};
struct StructuralEqual {
    bool operator()(const LangElement* a, const LangElement* b) const {
        return syntax::comparison::SemanticComparer::Default().Equals(a, b);
    }
};
using StructuralSet = std::unordered_set<const LangElement*, StructuralHash, StructuralEqual>;

/// One set per thread, cleared on the way out, so the duplicate checks
/// allocate only while a set grows past its largest size so far. The checks
/// never nest: they fill and clear the set before visiting children.
class PooledSet {
public:
    // Takes the thread's set as its last user left it, which is empty. Two of these alive on one
    // thread would see each other's entries, and the first to go would clear both.
    PooledSet() : set_(Cache()) {}
    // The swap hands the buckets to a temporary that frees them at once, whereas clear() keeps
    // them for the next use. The limit counts buckets, not entries. The set holds bare node
    // pointers, so emptying it also makes sure that none outlives its tree.
    ~PooledSet() {
        // Clearing writes every bucket: after one huge literal, each small
        // use would pay for its size again, so a grown set is let go.
        if (set_.bucket_count() > 1024)
            StructuralSet().swap(set_);
        else if (!set_.empty())
            set_.clear();
    }
    StructuralSet& operator*() noexcept { return set_; }
    StructuralSet* operator->() noexcept { return &set_; }

private:
    static StructuralSet& Cache() {
        thread_local StructuralSet set;
        return set;
    }
    StructuralSet& set_;
};

// Folds ASCII letters only: `A` is 65, and adding 32 gives 97, `a`. Other letters must match
// exactly, as PHP also treats its keywords and function names.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool InList(std::u16string_view name, std::span<const std::u16string_view> list) noexcept {
    return std::any_of(list.begin(), list.end(),
                       [&](std::u16string_view entry) { return EqualsIgnoreCase(entry, name); });
}

// Functions that take the pattern as their first argument. CheckSimpleFunctionCall reads that
// argument without asking which function it is, so one with the pattern elsewhere does not belong
// here.
constexpr std::array<std::u16string_view, 7> RegexFunctions = {
    u"preg_filter",           u"preg_grep",    u"preg_match_all", u"preg_match",
    u"preg_replace_callback", u"preg_replace", u"preg_split"};

constexpr std::array<std::u16string_view, 37> SpecialFunctions = {u"strlen",
                                                                  u"is_null",
                                                                  u"is_bool",
                                                                  u"is_long",
                                                                  u"is_int",
                                                                  u"is_integer",
                                                                  u"is_float",
                                                                  u"is_double",
                                                                  u"is_string",
                                                                  u"is_array",
                                                                  u"is_object",
                                                                  u"is_resource",
                                                                  u"is_scalar",
                                                                  u"boolval",
                                                                  u"intval",
                                                                  u"floatval",
                                                                  u"doubleval",
                                                                  u"strval",
                                                                  u"defined",
                                                                  u"chr",
                                                                  u"ord",
                                                                  u"call_user_func_array",
                                                                  u"call_user_func",
                                                                  u"in_array",
                                                                  u"sizeof",
                                                                  u"count",
                                                                  u"get_class",
                                                                  u"get_called_class",
                                                                  u"gettype",
                                                                  u"func_num_args",
                                                                  u"func_get_args",
                                                                  u"array_slice",
                                                                  u"array_key_exists",
                                                                  u"sprintf",
                                                                  u"printf",
                                                                  u"clone",
                                                                  u"clone"};

// A null type gives false, because a dynamic_cast of a null pointer is null. Callers can therefore
// pass an optional type as it is.
bool IsPrimitive(const TypeRef* type, PrimitiveTypeRef::PrimitiveType kind) noexcept {
    auto* primitive = dynamic_cast<const PrimitiveTypeRef*>(type);
    return primitive && primitive->Type() == kind;
}

bool IsBlank(char16_t c) noexcept {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Cuts the type from the source as it was written, for messages and replacements. The result is
// empty for a missing type, an invalid span or a span that ends past the text, as happens when no
// source text was kept.
std::u16string TypeText(const TypeRef* type, std::u16string_view text) {
    if (!type)
        return {};
    Span span = type->Span();
    if (!span.IsValid() || span.End() > static_cast<int32_t>(text.size()))
        return {};
    return std::u16string(text.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length())));
}

} // namespace

BasePhpAnalysis::BasePhpAnalysis(std::shared_ptr<controlflow::ClassRefGraph> graph, bool reportUnknown)
    : graph_(std::move(graph)), reportUnknown_(reportUnknown) {
    // The member is tested because the parameter has already been moved from. CheckAttributeClass
    // uses the graph without a test of its own and relies on this one.
    if (!graph_)
        throw ArgumentNullException("graph");
}

// The error is handed back whether or not there is a list to keep it, so without a list the walk
// still runs and just records nothing.
CommonError BasePhpAnalysis::HandleError(CommonError error) {
    if (errors_)
        errors_->push_back(error);
    return error;
}

// The arguments are copied into strings of their own, so a caller may pass views of temporaries,
// as CheckSignature does with the name it puts together.
void BasePhpAnalysis::Error(Span span, const syntax::ErrorInfo& info, std::span<const std::u16string_view> args) {
    HandleError(CommonError(LegacyErrorInfo::Get(info), span, std::vector<std::u16string>(args.begin(), args.end())));
}

void BasePhpAnalysis::OnSyntaxError(Span span, std::u16string_view text) {
    Error(span, syntax::FatalErrors::syntax_error, {text});
}

CommonError BasePhpAnalysis::UnsupportedConstruct(Span span, std::u16string_view construct,
                                                  std::u16string_view version) {
    return HandleError(
        CommonError(Err::UnsupportedConstruct(), span, {std::u16string(construct), std::u16string(version)}));
}

void BasePhpAnalysis::ReportOperator(const BinaryEx& x, std::u16string_view op, std::u16string_view version) {
    if (!x.Left() || !x.Right())
        return;
    int32_t start = x.Left()->Span().End(), end = x.Right()->Span().Start();
    if (start < 0 || end < start)
        return;
    UnsupportedConstruct(Span::FromBounds(start, end), u"operator " + std::u16string(op), version);
}

void BasePhpAnalysis::ReportAssignOperator(const AssignEx& x, std::u16string_view op, std::u16string_view version) {
    if (!x.Target() || !x.RValue())
        return;
    int32_t start = x.Target()->Span().End(), end = x.RValue()->Span().Start();
    if (start < 0 || end < start)
        return;
    UnsupportedConstruct(Span::FromBounds(start, end), u"assign operator " + std::u16string(op), version);
}

// Keeps a span of wanted length inside the text. With a text of 10 characters, start 8 and length
// 7 give length 2, and start 12 gives an empty span at 10. A negative start is the caller's
// mistake and throws.
Span BasePhpAnalysis::FixedSpan(int32_t start, int32_t length) const {
    if (start < 0)
        throw ArgumentOutOfRangeException("start");
    int32_t size = static_cast<int32_t>(Text().size());
    if (start > size)
        return Span(size, 0);
    return Span(start, std::min(length, size - start));
}

std::u16string_view BasePhpAnalysis::Between(int32_t start, int32_t end) const {
    std::u16string_view text = Text();
    // The empty view returned here has a null data pointer, unlike an empty piece of real text.
    // CheckModifierRange relies on that to tell "no text" from "no modifiers".
    if (start < 0 || end < start || end > static_cast<int32_t>(text.size()))
        return {};
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// ---- file level ----

void BasePhpAnalysis::VisitGlobalCode(GlobalCode& x) {
    // The walk fills the counter and the flag through VisitNamedTypeDecl and VisitNamespaceDecl,
    // so both are reset before it and read only after it. A value left from an earlier file would
    // trigger or suppress the file-wide checks.
    namedTypes_ = 0;
    namespaceSeen_ = false;
    text_.reset();
    if (auto* unit = dynamic_cast<const syntax::CodeSourceUnit*>(x.SourceUnit()))
        text_ = unit->CodeText();
    TreeVisitor::VisitGlobalCode(x);
    if (namespaceSeen_)
        CheckNamespaceMustBeTheOnlyStatement(x);
    // The file name is compared with the class name only when the file declares exactly one named
    // type. With two, it could not match both. A project that is no ProjectContainer, or has no
    // Composer nodes, is left out.
    if (namedTypes_ == 1 && x.SourceUnit()) {
        auto* container =
            dynamic_cast<const project::containers::ProjectContainer*>(AstHelpers::GetProject(x.SourceUnit()));
        std::shared_ptr<project::ComposerNodesCollection> composer = container ? container->ComposerNodes() : nullptr;
        if (composer)
            CheckPsrClassNameMissmatch(*composer, x.SourceUnit()->FilePath(), AstHelpers::GetDeclaredTypes(&x),
                                       [this](CommonError error) { HandleError(std::move(error)); });
    }
}

void BasePhpAnalysis::CheckPsrClassNameMissmatch(const project::IComposerNodesCollection& composer,
                                                 std::u16string_view filePath, std::span<TypeDecl* const> declaredTypes,
                                                 const std::function<void(CommonError)>& report) {
    try {
        text::SharedString root;
        project::PsrRule rule;
        std::u16string relative;
        // The order matters: TryGetPsrRule fills `root`, which IsSubPath then needs to work out
        // `relative`.
        if (!composer.TryGetPsrRule(filePath, root, rule) ||
            !controlflow::PathUtils::IsSubPath(root.View(), filePath, relative,
                                               text::StringComparison::OrdinalIgnoreCase))
            return;
        if (rule.Kind != 2)
            return;
        std::u16string_view fileName = controlflow::PathUtils::GetFileNameWithoutExtension(relative);
        for (TypeDecl* type : declaredTypes) {
            auto* named = dynamic_cast<NamedTypeDecl*>(type);
            if (!named || named->Name().Name().Value().View().empty())
                continue;
            if (text::EqualsIgnoreAsciiCase(fileName, named->Name().Name().Value().View()))
                continue;
            syntax::QualifiedName declared = named->QualifiedName();
            std::u16string qualified = declared.ToString();
            std::u16string_view prefix = rule.Prefix.View();
            // A class whose qualified name does not begin with the rule's prefix is none of this
            // rule's business. The size test comes first so that the names are compared over the
            // prefix's full length.
            if (qualified.size() < prefix.size() ||
                !text::EqualsIgnoreAsciiCase(std::u16string_view(qualified).substr(0, prefix.size()), prefix))
                continue;
            // Builds the path the rule asks for. With prefix `App\` and folder `src/`, the class
            // `App\Model\User` leaves `Model\User`, which becomes `Model/User`, and the expected
            // file ends in `src/Model/User.php`.
            std::u16string rest = qualified.substr(prefix.size());
            std::replace(rest.begin(), rest.end(), u'\\', u'/');
            std::u16string expectedFile(controlflow::PathUtils::TrimSlash(root.View()));
            std::u16string_view folder = controlflow::PathUtils::TrimSlash(rule.Path.View());
            if (!folder.empty()) {
                expectedFile += u'/';
                expectedFile += folder;
            }
            expectedFile += u'/';
            expectedFile += rest;
            expectedFile += u".php";
            syntax::QualifiedName expectedName;
            // The other way to agree is to rename the class after the file: `Usr.php` holding
            // `App\Model\User` suggests `App\Model\Usr`, with the namespace kept. A file name that
            // cannot be a class name leaves the suggestion empty.
            if (controlflow::typeref::helpers::TypeHelpers::IsValidClassName(fileName))
                expectedName = syntax::QualifiedName(syntax::Name(fileName), declared.NamespacesArray(), true);
            errs::PsrClassNameMissmatchError error(named->Name().Span(), declared, expectedName, expectedFile);
            error.SetText(std::u16string(fileName));
            report(std::move(error));
        }
    } catch (const std::exception&) {
        // A project without a usable autoload rule gets no report.
    }
}

void BasePhpAnalysis::CheckNamespaceMustBeTheOnlyStatement(const GlobalCode& x) {
    for (Statement* statement : x.Statements()) {
        // Doc comments, `declare` and empty statements may stand beside a namespace. Whatever else
        // is found at this level is reported once, at the first such statement, since the method
        // returns after it.
        if (!statement || dynamic_cast<NamespaceDecl*>(statement) || dynamic_cast<PHPDocStmt*>(statement) ||
            dynamic_cast<DeclareStmt*>(statement) || dynamic_cast<EmptyStmt*>(statement) ||
            !statement->Span().IsValid())
            continue;
        if (auto* html = dynamic_cast<EchoStmt::HtmlCode*>(statement)) {
            StringLiteral* literal = html->Text();
            std::u16string value = literal ? literal->ToString() : std::u16string();
            // Markup before the namespace is let through if it begins with an HTML comment or a
            // `#!` line, the latter being common in command-line scripts. An absent text counts as
            // empty and is reported.
            if (value.starts_with(u"<!--") || value.starts_with(u"#!"))
                continue;
        }
        HandleError(CommonError(Err::NamespaceMustBeTheOnlyStatement(), statement->Span()));
        return;
    }
}

void BasePhpAnalysis::VisitNamespaceDecl(NamespaceDecl& x) {
    namespaceSeen_ = true;
    // This concerns the form `namespace Foo;` alone, when no statement follows it. A namespace in
    // braces may be empty.
    if (x.IsUnbracketed() && (!x.Body() || x.Body()->Statements().empty()))
        HandleError(CommonError(Err::EmptyNamespaceDecl(), x.QualifiedName().Span(),
                                x.QualifiedName().QualifiedName().NamespacePhpName()));
    TreeVisitor::VisitNamespaceDecl(x);
}

// ---- types ----

void BasePhpAnalysis::VisitNamedTypeDecl(NamedTypeDecl& x) {
    // Goes on to this class's own VisitTypeDecl, so that a named enum also passes through
    // CheckEnum.
    ++namedTypes_;
    VisitTypeDecl(x);
}

void BasePhpAnalysis::VisitTypeDecl(TypeDecl& x) {
    if (syntax::PhpMemberAttributesExtensions::IsEnum(x.MemberAttributes()))
        CheckEnum(x);
    TreeVisitor::VisitTypeDecl(x);
}

void BasePhpAnalysis::CheckEnum(const TypeDecl& x) {
    TypeRef* backing = AstExtensions::GetEnumBackingType(x);
    if (backing && !IsPrimitive(backing, PrimitiveTypeRef::PrimitiveType::Int) &&
        !IsPrimitive(backing, PrimitiveTypeRef::PrimitiveType::String))
        HandleError(CommonError(Err::EnumBackingTypeMustBeIntOrString(), backing->Span(), TypeText(backing, Text())));
    std::vector<EnumCaseDecl*> cases;
    for (TypeMemberDecl* member : x.Members())
        if (auto* enumCase = dynamic_cast<EnumCaseDecl*>(member); enumCase && enumCase->Value())
            cases.push_back(enumCase);
    // Cases without a value were not collected, and a single value cannot clash with another.
    if (cases.size() < 2)
        return;
    PooledSet seen;
    for (EnumCaseDecl* enumCase : cases) {
        // When the insert fails, its iterator points to the equal expression that came first, and
        // the search below finds the case it belongs to. That search cannot fail, as the set holds
        // values of these cases only. For `case A = 1; case B = 1;` the report sits on the value
        // of B and names A as the earlier one.
        const auto inserted = seen->insert(enumCase->Value());
        if (inserted.second)
            continue;
        const auto* first = *inserted.first;
        auto earlier = std::find_if(cases.begin(), cases.end(), [&](EnumCaseDecl* c) { return c->Value() == first; });
        auto* named = dynamic_cast<const NamedTypeDecl*>(&x);
        HandleError(CommonError(Err::DuplicateEnumCaseValue(), enumCase->Value()->Span(),
                                {named ? std::u16string(named->Name().Name().Value().View()) : std::u16string(),
                                 std::u16string((*earlier)->Name().Name().Value().View()),
                                 std::u16string(enumCase->Name().Name().Value().View())}));
    }
}

void BasePhpAnalysis::VisitEnumCaseDecl(EnumCaseDecl& x) {
    const TypeDecl* type = x.ContainingType();
    if (!type || !syntax::PhpMemberAttributesExtensions::IsEnum(type->MemberAttributes())) {
        OnSyntaxError(x.Span(), u"case");
    } else {
        TypeRef* backing = AstExtensions::GetEnumBackingType(*type);
        auto* named = dynamic_cast<const NamedTypeDecl*>(type);
        std::u16string caseName(x.Name().Name().Value().View());
        std::u16string enumName = named ? std::u16string(named->Name().Name().Value().View()) : std::u16string();
        // Only a literal is compared with the backing type. The type of another expression, such
        // as a reference to a constant, is not worked out here.
        if (backing && x.Value() && dynamic_cast<PrimitiveTypeRef*>(backing) && dynamic_cast<Literal*>(x.Value())) {
            using P = PrimitiveTypeRef::PrimitiveType;
            auto literal = AstExtension::GetLiteralPrimitiveType(x.Value());
            P want = static_cast<PrimitiveTypeRef*>(backing)->Type();
            // Doubt counts as a fit: a literal of unknown kind or a backing type outside the four
            // named ones passes. For `enum E: int`, `case A = 'x'` has want Int and literal
            // String, so no line matches and a mismatch is reported. An int literal also fits
            // float and bool.
            bool fits = !literal || (want == P::Int && *literal == P::Int) ||
                        (want == P::String && *literal == P::String) ||
                        (want == P::Float && (*literal == P::Float || *literal == P::Int)) ||
                        (want == P::Bool && (*literal == P::Bool || *literal == P::Int)) ||
                        (want != P::Int && want != P::String && want != P::Float && want != P::Bool);
            // `*literal` may be read here because an empty optional has already counted as a fit.
            if (!fits)
                HandleError(
                    CommonError(Err::TypeMismatch(), x.Value()->Span(),
                                {PrimitiveTypeRef(Span::Invalid(), *literal).ToString(), TypeText(backing, Text())}));
        }
        // The value must be there exactly when the enum has a backing type: `case A;` is an error
        // in `enum E: int`, and `case A = 1;` is one in a plain enum.
        if (backing && !x.Value())
            HandleError(CommonError(Err::EnumCaseMustHaveAValue(), x.Name().Span(), {caseName, enumName}));
        else if (!backing && x.Value())
            HandleError(CommonError(Err::EnumCaseMustNotHaveAValue(), x.Value()->Span(), {caseName, enumName}));
    }
    TreeVisitor::VisitEnumCaseDecl(x);
}

void BasePhpAnalysis::VisitPropertyDecl(PropertyDecl& x) {
    if (x.Hooks().size() > 1) {
        // PHP has just the two hooks `get` and `set`, so a small vector searched from the front
        // will do. The first hook of a name is kept and each later one is reported.
        std::vector<std::u16string> names;
        for (PropertyHookDecl* hook : x.Hooks()) {
            std::u16string name(hook->Name().Name().Value().View());
            if (std::find(names.begin(), names.end(), name) != names.end())
                HandleError(CommonError(Err::DuplicitHookName(), hook->Name().Span(), name));
            else
                names.push_back(std::move(name));
        }
    }
    TreeVisitor::VisitPropertyDecl(x);
}

// ---- modifiers ----

bool BasePhpAnalysis::ModifiersAreInOrder(std::u16string_view text, std::optional<std::u16string>& fixed,
                                          bool& hasVisibility, bool addVisibility) {
    // There are three outcomes. True means the order is right; false with `fixed` set means a
    // rewritten text is available; false with `fixed` empty means a comment stood among the words
    // and no rewrite is offered. With `addVisibility` the result is never true, since the text
    // changes in any case.
    hasVisibility = false;
    fixed.reset();
    struct Token {
        syntax::Tokens Value;
        int32_t Kind;
    };
    std::vector<Token> tokens;
    std::u16string rest;
    uint32_t seen = 0;
    bool outOfOrder = false;
    // Acts as if `public` had been written first, under kind 2, the kind tested for visibility
    // below.
    if (addVisibility) {
        tokens.push_back({syntax::Tokens::T_PUBLIC, 2});
        seen |= 1u << 2;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        if (start == i)
            break;
        std::u16string_view word = text.substr(start, i - start);
        if (word.starts_with(u"/*") || word.starts_with(u"//") || word.starts_with(u"#"))
            return false;
        // `var` is PHP's older way to write a public property, so it gives way to the added
        // keyword: `var` becomes `public`, not `public var`.
        if (addVisibility && EqualsIgnoreCase(word, u"var"))
            continue;
        if (EqualsIgnoreCase(word, u"var") || EqualsIgnoreCase(word, u"const") || EqualsIgnoreCase(word, u"function")) {
            // Keywords that are not modifiers are set aside and put back behind the sorted ones,
            // so `function` stays last.
            if (!rest.empty())
                rest += u' ';
            rest += word;
            continue;
        }
        syntax::Tokens token{};
        syntax::ModifierKind kind{};
        if (!syntax::SyntaxFacts::TryGetModifierKind(word, token, kind) || kind == syntax::ModifierKind::None)
            continue;
        int32_t k = static_cast<int32_t>(kind);
        if (k == 2)
            hasVisibility = true;
        // `seen` has bit k set for each kind met. If kind 3 came first, `seen` is 8; a word of
        // kind 2 gives 4, and 4 < 8 shows that a higher kind stands before it. A word already in
        // the list is not added again and does not count as out of order.
        if ((1u << k) < seen) {
            bool present = std::any_of(tokens.begin(), tokens.end(), [&](const Token& t) { return t.Value == token; });
            if (!present) {
                // The word goes behind the last one of the same or a lower kind. With just a kind
                // 3 word in the list, a kind 2 word goes to the front.
                auto at = tokens.begin();
                for (auto it = tokens.begin(); it != tokens.end(); ++it)
                    if (it->Kind <= k)
                        at = it + 1;
                tokens.insert(at, {token, k});
                outOfOrder = true;
            }
        } else {
            tokens.push_back({token, k});
        }
        seen |= 1u << k;
    }
    if (!addVisibility && !outOfOrder)
        return true;
    std::u16string result;
    for (const Token& t : tokens) {
        if (!result.empty())
            result += u' ';
        result += syntax::SyntaxFacts::GetTokenText(t.Value);
    }
    if (!rest.empty()) {
        result += u' ';
        result += rest;
    }
    fixed = std::move(result);
    return false;
}

void BasePhpAnalysis::CheckModifiers(Span range, std::u16string_view text) {
    std::optional<std::u16string> fixed;
    bool hasVisibility = false;
    // Two separate reports can come from one text. This one offers the written modifiers in order,
    // and the one further down offers the text with `public` added when no visibility was written.
    if (!ModifiersAreInOrder(text, fixed, hasVisibility, false) && fixed) {
        CommonError error(Err::WrongModifiersOrder(), range);
        error.SetText(*fixed);
        HandleError(std::move(error));
    }
    if (hasVisibility)
        return;
    bool unused = false;
    // `fixed` is reset by each call, so if it is empty here, a comment stood among the modifiers
    // and the missing visibility is not reported.
    if (ModifiersAreInOrder(text, fixed, unused, true) || !fixed)
        return;
    std::u16string_view original = text, replacement = *fixed;
    int32_t start = range.Start(), end = range.End();
    // Trims what both texts share, so that the edit touches the changed part only. For `function`
    // against `public function` the fronts differ, and the common end takes 8 characters off each.
    // That leaves `public ` to be inserted over an empty span at the start. The span bounds move
    // in step with the text, which is why the range must be exactly as long as it.
    while (!original.empty() && !replacement.empty() && original.front() == replacement.front() && start < end) {
        original.remove_prefix(1);
        replacement.remove_prefix(1);
        ++start;
    }
    while (!original.empty() && !replacement.empty() && original.back() == replacement.back() && start < end) {
        original.remove_suffix(1);
        replacement.remove_suffix(1);
        --end;
    }
    CommonError error(Err::MissingVisibilityModifier(), Span::FromBounds(start, end));
    error.SetText(std::u16string(replacement));
    HandleError(std::move(error));
}

void BasePhpAnalysis::CheckModifierRange(Span range, bool trimAmpersands, const TypeMemberDecl* declaration) {
    // An invalid range is passed on with end -1, for which Between gives no text.
    std::u16string_view text = Between(range.Start(), range.IsValid() ? range.End() : -1);
    if (!range.IsValid() || text.data() == nullptr)
        return;
    auto trimBlanks = [&] {
        while (!text.empty() && IsBlank(text.back()))
            text.remove_suffix(1);
    };
    trimBlanks();
    // In `public function &name()` the `&` marks a return by reference and is not a modifier. It
    // is cut off with the blanks before it, or it would be read as a word of its own.
    if (trimAmpersands) {
        while (!text.empty() && text.back() == u'&')
            text.remove_suffix(1);
        trimBlanks();
    }
    // The range is shortened to the trimmed text, as CheckModifiers counts positions in both
    // together.
    range = Span(range.Start(), static_cast<int32_t>(text.size()));
    if (auto* fields = dynamic_cast<const FieldDeclList*>(declaration)) {
        const TypeDecl* type = fields->ContainingType();
        // A `readonly` class makes its properties readonly already, so the word on a property adds
        // nothing. The search goes through the written text because the flags do not tell where
        // the word stands.
        if ((fields->Modifiers() & syntax::PhpMemberAttributes::ReadOnly) == syntax::PhpMemberAttributes::ReadOnly &&
            type &&
            (type->MemberAttributes() & syntax::PhpMemberAttributes::ReadOnly) ==
                syntax::PhpMemberAttributes::ReadOnly) {
            std::size_t i = 0;
            while (i < text.size()) {
                while (i < text.size() && IsBlank(text[i]))
                    ++i;
                std::size_t start = i;
                while (i < text.size() && !IsBlank(text[i]))
                    ++i;
                if (i > start && EqualsIgnoreCase(text.substr(start, i - start), u"readonly")) {
                    // The span is nine characters long, one more than `readonly`, so it takes in
                    // the character after the word too. FixedSpan shortens it if the text ends
                    // first.
                    CommonError error(Err::UnnecessaryReadOnly(),
                                      FixedSpan(range.Start() + static_cast<int32_t>(start), 9));
                    error.SetText(u"");
                    HandleError(std::move(error));
                    break;
                }
            }
        }
    }
    CheckModifiers(range, text);
}

void BasePhpAnalysis::VisitConstDeclList(ConstDeclList& x) {
    // The modifiers run from the start of the declaration to its type, or to the first name if it
    // has no type: in `private const int A = 1;` that covers `private const` and the blank. With
    // neither, -1 fails the test below and nothing is checked.
    int32_t end =
        x.Type() ? x.Type()->Span().Start() : (x.Constants().empty() ? -1 : x.Constants().front()->Span().Start());
    if (end >= x.Span().Start())
        CheckModifierRange(Span::FromBounds(x.Span().Start(), end), true, &x);
    TreeVisitor::VisitConstDeclList(x);
}

void BasePhpAnalysis::VisitFieldDeclList(FieldDeclList& x) {
    int32_t end =
        x.Type() ? x.Type()->Span().Start() : (x.Fields().empty() ? -1 : x.Fields().front()->NameSpan().Start());
    if (end >= x.Span().Start())
        CheckModifierRange(Span::FromBounds(x.Span().Start(), end), false, &x);
    TreeVisitor::VisitFieldDeclList(x);
}

void BasePhpAnalysis::VisitFieldDecl(FieldDecl& x) {
    CheckConstantExpression(x.Initializer());
    TreeVisitor::VisitFieldDecl(x);
}

void BasePhpAnalysis::VisitConstantDecl(ConstantDecl& x) {
    CheckConstantExpression(x.Initializer());
    TreeVisitor::VisitConstantDecl(x);
}

void BasePhpAnalysis::VisitGlobalConstantDecl(GlobalConstantDecl& x) {
    CheckConstantExpression(x.Initializer());
    TreeVisitor::VisitGlobalConstantDecl(x);
}

void BasePhpAnalysis::VisitMethodDecl(MethodDecl& x) {
    CheckModifierRange(AstExtension::ModifiersSpan(x), true, &x);
    CheckSignature(x.Signature());
    TreeVisitor::VisitMethodDecl(x);
}

// ---- signatures and parameters ----

void BasePhpAnalysis::VisitFunctionDecl(FunctionDecl& x) {
    CheckSignature(x.Signature());
    // PHP allows the return type `static` in methods, where a class is there for it to mean. A
    // plain function has none, and VisitMethodDecl makes no such check.
    if (auto* reserved = dynamic_cast<ReservedTypeRef*>(x.ReturnType());
        reserved && reserved->Type() == ReservedTypeRef::ReservedType::Static)
        OnSyntaxError(reserved->Span(), u"static");
    TreeVisitor::VisitFunctionDecl(x);
}

void BasePhpAnalysis::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    CheckSignature(x.Signature());
    TreeVisitor::VisitLambdaFunctionExpr(x);
}

// Names are compared exactly, as PHP variables are case-sensitive. Two parameters, a common case,
// are compared directly and need no set. With more, each repeat is reported: `f($a, $b, $a, $a)`
// gives errors on the third and the fourth. Empty slots are skipped in both ways.
void BasePhpAnalysis::CheckSignature(const Signature& signature) {
    auto report = [&](const FormalParam* parameter) {
        Error(parameter->NameSpan(), syntax::Errors::duplicate_parameter_name,
              {u"$" + std::u16string(parameter->Name().Value().View())});
    };
    auto params = signature.Parameters;
    if (params.size() == 2) {
        if (params[0] && params[1] && params[0]->Name().Value().View() == params[1]->Name().Value().View())
            report(params[1]);
    } else if (params.size() > 2) {
        std::unordered_set<std::u16string_view> names;
        for (const FormalParam* parameter : params)
            if (parameter && !names.insert(parameter->Name().Value().View()).second)
                report(parameter);
    }
}

void BasePhpAnalysis::VisitFormalParam(FormalParam& x) {
    if (x.TypeHint())
        CheckParameterType(x);
    if (x.DefaultValue())
        CheckConstantExpression(x.DefaultValue());
    TreeVisitor::VisitFormalParam(x);
}

void BasePhpAnalysis::CheckParameterType(FormalParam& x) {
    TypeRef* type = x.TypeHint();
    using P = PrimitiveTypeRef::PrimitiveType;
    // `void` and `never` describe returns only, as a parameter always has a value. An `iterable`
    // parameter may default to null or to an array written out, since no other iterable can be
    // built in a default.
    if (IsPrimitive(type, P::Void))
        HandleError(CommonError(Err::ParameterTypeCannotBeVoid(), type->Span()));
    else if (IsPrimitive(type, P::Never))
        HandleError(CommonError(Err::ParameterTypeCannotBeNever(), type->Span()));
    else if (IsPrimitive(type, P::Iterable) && x.DefaultValue() &&
             !syntax::comparison::SemanticEqualityExtensions::IsNullConstant(x.DefaultValue()) &&
             !dynamic_cast<ArrayEx*>(x.DefaultValue()))
        HandleError(CommonError(Err::InvalidIterableDefault(), x.DefaultValue()->Span()));
    auto isStatic = [](const TypeRef* t) {
        auto* reserved = dynamic_cast<const ReservedTypeRef*>(t);
        return reserved && reserved->Type() == ReservedTypeRef::ReservedType::Static;
    };
    if (isStatic(type)) {
        HandleError(CommonError(Err::ParameterTypeCannotBeStatic(), type->Span()));
    } else if (auto* multiple = dynamic_cast<MultipleTypeRef*>(type)) {
        // `static` can also hide among the members of a union, and there the report goes to the
        // member rather than to the whole type.
        for (TypeRef* member : multiple->MultipleTypes())
            if (isStatic(member))
                HandleError(CommonError(Err::ParameterTypeCannotBeStatic(), member->Span()));
    }
    CheckImplicitNullableParameter(x);
}

void BasePhpAnalysis::CheckImplicitNullableParameter(FormalParam& x) {
    TypeRef* type = x.TypeHint();
    if (!type || !x.DefaultValue() || !syntax::comparison::SemanticEqualityExtensions::IsNullConstant(x.DefaultValue()))
        return;
    using P = PrimitiveTypeRef::PrimitiveType;
    // `Foo $x = null` makes the parameter nullable without its type saying so, which is what gets
    // reported. A type that takes null anyway, such as `?Foo` or `mixed`, says it openly.
    if (AstHelpers::IsNullable(type) || IsPrimitive(type, P::Mixed) || IsPrimitive(type, P::Null))
        return;
    HandleError(errs::ImplicitlyNullableParameterError(type->Span(), std::u16string(x.Name().Value().View()),
                                                       x.DefaultValue()->Span()));
}

void BasePhpAnalysis::CheckConstantExpression(LangElement* expression) {
    if (!expression)
        return;
    std::vector<LangElement*> offending;
    // Only the first offending part is reported, however many were collected. If the expression is
    // refused without naming a part, there is no place to point at and nothing is reported.
    if (syntax::SyntaxFacts::IsConstantExpression(expression, offending) || offending.empty())
        return;
    HandleError(CommonError(Err::InvalidConstantExpression(), syntax::SyntaxFacts::EntireSpan(offending.front())));
}

// ---- type references ----

namespace {

// Walks outwards, and the nearest deciding element settles the answer. In a class, `parent` needs
// a base class; in a trait it means the parent of the class using it, so it is accepted. A closure
// is accepted as well, because it can be bound to a class later, and that holds even inside a
// class without a parent. A function or the file itself offers no class.
bool IsValidScopeForParent(const LangElement* element) {
    for (; element; element = element->ContainingElement()) {
        if (auto* type = dynamic_cast<const TypeDecl*>(element))
            return type->BaseClass() != nullptr || (type->MemberAttributes() & syntax::PhpMemberAttributes::Trait) ==
                                                       syntax::PhpMemberAttributes::Trait;
        if (dynamic_cast<const LambdaFunctionExpr*>(element))
            return true;
        if (dynamic_cast<const FunctionDecl*>(element) || dynamic_cast<const GlobalCode*>(element))
            return false;
    }
    return false;
}

} // namespace

void BasePhpAnalysis::VisitClassTypeRef(ClassTypeRef& x) {
    const syntax::QualifiedName& name = x.ClassName();
    if (name.IsPrimitiveTypeName())
        HandleError(CommonError(Err::PrimitiveType(), x.Span(), name.ToString()));
    if (name.IsFullyQualifiedName()) {
        if (const syntax::AliasTable* aliases = controlflow::NameUtils::GetNamingContext(&x).Aliases()) {
            // With `use App\User;` in force, a written `\App\User` can be shortened to `User`.
            // Aliases of functions and constants are passed over, as they do not name types. The
            // loop does not stop at a match, so two aliases of one class give two reports.
            for (const auto& [alias, target] : *aliases) {
                if (alias.Kind != syntax::AliasKind::Type || !(target == name))
                    continue;
                std::u16string aliasText(alias.Name.View());
                CommonError error(Err::NameCanBeSimplified(), x.Span(), {u"\\" + name.ToString(), aliasText});
                error.SetText(aliasText);
                HandleError(std::move(error));
            }
        }
    }
    TreeVisitor::VisitClassTypeRef(x);
}

void BasePhpAnalysis::VisitReservedTypeRef(ReservedTypeRef& x) {
    if (x.Type() == ReservedTypeRef::ReservedType::Parent && !IsValidScopeForParent(&x))
        Error(x.Span(), syntax::FatalErrors::parent_accessed_in_parentless_class);
    TreeVisitor::VisitReservedTypeRef(x);
}

void BasePhpAnalysis::VisitNullableTypeRef(NullableTypeRef& x) {
    using P = PrimitiveTypeRef::PrimitiveType;
    TypeRef* inner = x.TargetType();
    if (IsPrimitive(inner, P::Void) || IsPrimitive(inner, P::Mixed) || IsPrimitive(inner, P::Never)) {
        // The replacement is the type without its question mark: `?mixed` becomes `mixed`, which
        // includes null already.
        std::u16string innerText = TypeText(inner, Text());
        CommonError error(Err::TypeCannotBeNullable(), x.Span(), innerText);
        error.SetText(innerText);
        HandleError(std::move(error));
    }
    TreeVisitor::VisitNullableTypeRef(x);
}

// Writes the union again without the members it cannot have. `void` and `never` are dropped,
// `true`, `false` and `null` move to the end in that order, and `mixed` stands for the whole. So
// `null|int|void` gives `int|null`, and a union of `void` alone gives `void`.
std::u16string BasePhpAnalysis::UnionToString(const MultipleTypeRef& x) {
    using P = PrimitiveTypeRef::PrimitiveType;
    bool hasNull = false, hasFalse = false, hasTrue = false;
    std::vector<std::u16string> parts;
    for (TypeRef* member : x.MultipleTypes()) {
        auto* primitive = dynamic_cast<PrimitiveTypeRef*>(member);
        if (primitive) {
            switch (primitive->Type()) {
            case P::Null:
                hasNull = true;
                continue;
            case P::False:
                hasFalse = true;
                continue;
            case P::True:
                hasTrue = true;
                continue;
            case P::Void:
            case P::Never:
                continue;
            case P::Mixed:
                return u"mixed";
            default:
                parts.emplace_back(primitive->SimpleName().Value().View());
                continue;
            }
        }
        // Prefers the name as it stands in the source to its translated form, so the replacement
        // reads like the code around it.
        const TypeRef* written = member;
        if (auto* translated = dynamic_cast<const TranslatedTypeRef*>(member); translated && translated->AsWritten())
            written = translated->AsWritten();
        if (auto name = written->QualifiedName())
            parts.push_back(name->ToString());
    }
    if (hasTrue)
        parts.emplace_back(u"true");
    if (hasFalse)
        parts.emplace_back(u"false");
    if (hasNull)
        parts.emplace_back(u"null");
    std::u16string result;
    for (const std::u16string& part : parts) {
        if (!result.empty())
            result += u'|';
        result += part;
    }
    return result.empty() ? u"void" : result;
}

void BasePhpAnalysis::VisitMultipleTypeRef(MultipleTypeRef& x) {
    using P = PrimitiveTypeRef::PrimitiveType;
    for (TypeRef* member : x.MultipleTypes()) {
        // Each forbidden member gets its own report on the span of the whole union, with the same
        // replacement text, as that text replaces the union and not the member.
        if (IsPrimitive(member, P::Void) || IsPrimitive(member, P::Mixed) || IsPrimitive(member, P::Never)) {
            CommonError error(Err::UnsupportedUnionType(), x.Span(), TypeText(member, Text()));
            error.SetText(UnionToString(x));
            HandleError(std::move(error));
        }
    }
    TreeVisitor::VisitMultipleTypeRef(x);
}

void BasePhpAnalysis::VisitIntersectionTypeRef(IntersectionTypeRef& x) {
    for (TypeRef* member : x.MultipleTypes()) {
        // `null` may also arrive as a class name rather than as a primitive type, so a simple name
        // spelled that way in any case is refused too.
        auto* classType = dynamic_cast<ClassTypeRef*>(member);
        bool isNullClass = classType && classType->ClassName().IsSimpleName() &&
                           EqualsIgnoreCase(classType->ClassName().Name().Value().View(), u"null");
        if (dynamic_cast<PrimitiveTypeRef*>(member) || isNullClass)
            HandleError(CommonError(Err::CannotBeUsedAsIntersectionType(), x.Span(), TypeText(member, Text())));
    }
    // The members of an intersection are not also checked as a union's.
    TreeVisitor::VisitMultipleTypeRef(x);
}

void BasePhpAnalysis::CheckAttributeClass(const TypeRef* type) {
    if (!reportUnknown_ || !type)
        return;
    // `self`, `parent` and the like have been translated to a class by now. The form as written
    // gives them away, and they are not looked up.
    auto* translated = dynamic_cast<const TranslatedTypeRef*>(type);
    if (translated && dynamic_cast<const ReservedTypeRef*>(translated->AsWritten()))
        return;
    std::optional<syntax::QualifiedName> name = type->QualifiedName();
    if (!name)
        return;
    // Indexing the graph gives a node for an unknown class as well. It is the missing declaration,
    // not a missing node, that shows the class is unknown.
    controlflow::ClassRefNode& node = (*graph_)[*name];
    if (node.Declaration())
        return;
    errs::UnknownTypeError error(type->Span(), type, name->ToString());
    // The attribute may come from a package the project does not see.
    error.SetSeverity(0);
    HandleError(std::move(error));
}

void BasePhpAnalysis::VisitAttribute(AttributeElement& x) {
    if (dynamic_cast<ClassTypeRef*>(x.ClassType()) || dynamic_cast<TranslatedTypeRef*>(x.ClassType()))
        CheckAttributeClass(x.ClassType());
    // Arguments of an attribute fall under the same rule as initialisers and default values: PHP
    // takes constant expressions there.
    for (const ActualParam& argument : x.CallSignature().Parameters())
        CheckConstantExpression(argument.Expression());
    TreeVisitor::VisitAttribute(x);
}

// ---- expressions ----

void BasePhpAnalysis::VisitBinaryEx(BinaryEx& x) {
    // Without a nested binary operand there is no depth to worry about, and the ordinary walk
    // does. As in the loop below, the node is checked after its operands have been visited.
    if (!dynamic_cast<BinaryEx*>(x.Left()) && !dynamic_cast<BinaryEx*>(x.Right())) {
        TreeVisitor::VisitBinaryEx(x);
        CheckBinaryEx(x);
        return;
    }
    // Generated code concatenates thousands of pieces; recursion would run
    // out of stack long before the tree's own depth guard helps.
    thread_local std::vector<BinaryEx*> pendingCache, doneCache;
    // The buffers are swapped out of the thread's cache, not used in place. VisitElement can reach
    // another binary expression, say in a call's argument, and so enter this method again; that
    // inner run must not touch these lists. They are swapped back at the end to keep their
    // capacity.
    std::vector<BinaryEx*> pending, done;
    pending.swap(pendingCache);
    done.swap(doneCache);
    pending.clear();
    done.clear();
    pending.push_back(&x);
    while (!pending.empty()) {
        BinaryEx* node = pending.back();
        pending.pop_back();
        // A node enters `done` before the nodes below it, so emptying the list from the back
        // checks inner expressions first. For `a . b . c`, parsed as `(a . b) . c`, the outer node
        // goes in first, `c` is visited, then the inner node follows with `a` and `b`. The checks
        // then run on the inner node and after it on the outer.
        done.push_back(node);
        for (Expression* operand : {node->Left(), node->Right()}) {
            if (auto* binary = dynamic_cast<BinaryEx*>(operand))
                pending.push_back(binary);
            else
                VisitElement(operand);
        }
    }
    while (!done.empty()) {
        BinaryEx* node = done.back();
        done.pop_back();
        CheckBinaryEx(*node);
    }
    pending.swap(pendingCache);
    done.swap(doneCache);
}

void BasePhpAnalysis::CheckBinaryEx(BinaryEx& x) {
    if (x.Operation() == Operations::Div && AstHelpers::IsZeroNumber(x.Right()))
        HandleError(CommonError(Err::DivisionByZero(), x.Span()));
}

void BasePhpAnalysis::VisitUnaryEx(UnaryEx& x) {
    if (x.Operation() == Operations::UnsetCast)
        CheckUnsetCast(x);
    TreeVisitor::VisitUnaryEx(x);
}

void BasePhpAnalysis::CheckUnsetCast(UnaryEx& x) {
    HandleError(Err::CreateDeprecatedConstruct(x.Span(), u"", u"(unset)", u"7.2"));
}

void BasePhpAnalysis::VisitItemUse(ItemUse& x) {
    if (x.IsBraces())
        CheckItemUseWithCurlyBraces(x);
    TreeVisitor::VisitItemUse(x);
}

void BasePhpAnalysis::CheckItemUseWithCurlyBraces(ItemUse& x) {
    HandleError(Err::CreateDeprecatedConstruct(x.Span(), u"", u"curly brace array access syntax", u"8.0"));
}

void BasePhpAnalysis::VisitArrayEx(ArrayEx& x) {
    CheckDuplicitKeys(x);
    TreeVisitor::VisitArrayEx(x);
}

void BasePhpAnalysis::CheckDuplicitKeys(const ArrayEx& x) {
    if (x.Items().size() < 2)
        return;
    PooledSet seen;
    int reports = 0;
    for (const ArrayItem& item : x.Items()) {
        // An item without a written key gets one from PHP when the array is built, so there is
        // nothing to compare.
        Expression* key = item.Index();
        // A key that runs code may differ each time it is evaluated.
        if (!key || SideEffects::MayHave(key))
            continue;
        if (seen->insert(key).second)
            continue;
        HandleError(CommonError(Err::DuplicitKey(), key->Span()));
        // Stops after the tenth report, so that a huge generated array does not fill the error
        // list.
        if (++reports == 10)
            return;
    }
}

void BasePhpAnalysis::VisitSwitchStmt(SwitchStmt& x) {
    if (x.Cases().size() >= 2) {
        PooledSet seen;
        bool hadDefault = false;
        for (SwitchItem* item : x.Cases()) {
            if (auto* caseItem = dynamic_cast<CaseItem*>(item)) {
                Expression* value = caseItem->CaseValue();
                if (value && !SideEffects::MayHave(value) && !seen->insert(value).second)
                    HandleError(CommonError(Err::DuplicitCase(), value->Span()));
            } else if (item) {
                // The labels are `case` and `default`, so an item that is no CaseItem is the
                // latter. The span covers just the word `default`, seven characters, and not the
                // statements under it.
                if (hadDefault)
                    HandleError(CommonError(Err::DuplicitCase(), FixedSpan(item->Span().Start(), 7)));
                hadDefault = true;
            }
        }
    }
    TreeVisitor::VisitSwitchStmt(x);
}

void BasePhpAnalysis::VisitMatchEx(MatchEx& x) {
    {
        // The inner block ends the set's life before the arms are walked, because a `match` nested
        // in one of them fills the same set.
        PooledSet seen;
        bool hadDefault = false;
        for (MatchArm* arm : x.Arms()) {
            if (!arm)
                continue;
            if (arm->IsDefault()) {
                if (hadDefault)
                    HandleError(CommonError(Err::DuplicitCase(), FixedSpan(arm->Span().Start(), 7)));
                hadDefault = true;
                continue;
            }
            // One arm can list several conditions, and all arms share the set: in `1, 2 => $a, 2
            // => $b` the second `2` is reported.
            for (Expression* condition : arm->Conditions())
                if (condition && !SideEffects::MayHave(condition) && !seen->insert(condition).second)
                    HandleError(CommonError(Err::DuplicitCase(), condition->Span()));
        }
    }
    TreeVisitor::VisitMatchEx(x);
}

void BasePhpAnalysis::VisitNewEx(NewEx& x) {
    // `new Foo(...)` would ask for a callable from a constructor, which PHP does not allow. In
    // that form the signature has the `...` as its first parameter, so reading element 0 is sound.
    if (x.CallSignature().IsCallableConvert())
        OnSyntaxError(x.CallSignature().Parameters()[0].Span(),
                      syntax::SyntaxFacts::GetTokenText(syntax::Tokens::T_ELLIPSIS));
    TreeVisitor::VisitNewEx(x);
}

void BasePhpAnalysis::VisitDirectFcnCall(DirectFcnCall& x) {
    // `a()->b()->c()` nests calls through their objects; walk the chain in a
    // loop, outermost first, as the default walk would not.
    DirectFcnCall* call = &x;
    Expression* innermost = nullptr;
    while (call) {
        CheckDirectCall(*call);
        VisitList(call->CallSignature().Parameters());
        // Methods and qualified names are left out here: `$x->strlen()` is no call of the native
        // function.
        if (!call->IsMemberOf() && call->FullName().UntranslatedName().IsSimpleName())
            CheckSimpleFunctionCall(*call);
        innermost = call->IsMemberOf();
        auto* next = dynamic_cast<DirectFcnCall*>(innermost);
        // The loop goes on only from a member call to a different direct call. The comparison with
        // `call` keeps a node that names itself as its object from looping for ever.
        if (next && next != call && dynamic_cast<DirectFcnCall::MemberDirectFcnCall*>(call)) {
            call = next;
            continue;
        }
        break;
    }
    // What the loop did not step into is visited here. For `$x->b()->c()` that is `$x`, after `c`
    // and `b` have been handled; for a chain that begins with a plain function call it is null.
    VisitElement(innermost);
}

void BasePhpAnalysis::CheckSimpleFunctionCall(DirectFcnCall& x) {
    const CallSignature& signature = x.CallSignature();
    std::u16string_view name = x.SimpleName().Value().View();
    // The test for the prefix is cheap and spares most calls the search of the list.
    // `preg_match(...)` has no pattern to look at, and with a spread first argument the pattern is
    // hidden in an array.
    if (!signature.IsCallableConvert() && !signature.Parameters().empty() && name.size() > 5 &&
        EqualsIgnoreCase(name.substr(0, 5), u"preg_") && InList(name, RegexFunctions) &&
        !signature.Parameters()[0].IsSpread())
        CheckPCREPattern(signature.Parameters()[0].Expression());
    const syntax::TranslatedQualifiedName fullName = x.FullName();
    // In namespace `App`, a bare `strlen($s)` means `App\strlen` with the global function as
    // fallback, so PHP has to choose when the code runs. A leading backslash settles it beforehand
    // and lets PHP use its quicker form for such functions.
    if (!fullName.UntranslatedName().IsFullyQualifiedName() && !fullName.Name().QualifiedName().IsSimpleName() &&
        fullName.FallbackName() && InList(name, SpecialFunctions))
        HandleError(errs::UnoptimizedNativeFunctionInvocationError(Err::UnoptimizedNativeFunctionInvocation(),
                                                                   x.NameSpan(), {std::u16string(name)}));
}

void BasePhpAnalysis::CheckPCREPattern(Expression* expression) {
    if (!expression)
        return;
    ExpressionValue::Value value;
    // A pattern is checked only if its value is known without running the code. An array of
    // patterns, which `preg_replace` also takes, is not a string and is left out.
    if (!ExpressionValue::TryGetValue(expression, value))
        return;
    auto* pattern = std::get_if<std::u16string>(&value);
    if (!pattern)
        return;
    try {
        // Building the object is the whole check: it parses the pattern, throws if that fails, and
        // is then dropped.
        ferntide::library::regularexpressions::Regex regex(*pattern);
    } catch (const ferntide::library::regularexpressions::RegexParseException& e) {
        HandlePcreParseError(expression, e.Text(), e.Offset());
    } catch (const std::exception&) {
        // The parser's own faults are not the user's.
    }
}

void BasePhpAnalysis::HandlePcreParseError(Expression* expression, std::u16string message,
                                           std::optional<int32_t> offset) {
    Span span = expression->Span();
    // The offset counts characters of the pattern's value, while the source has quotes and perhaps
    // escapes as well, so it has to be translated. That works for a single literal; a
    // concatenation or a constant keeps the span of the whole expression. If the translated offset
    // is 4 in a literal starting at 20, the report runs from 24 to the literal's end.
    if (offset && dynamic_cast<StringLiteral*>(expression) && span.IsValid()) {
        std::u16string_view source = Between(span.Start(), span.End());
        if (auto at = PatternSpan::SourceOffset(source, *offset))
            span = Span::FromBounds(span.Start() + *at, span.End());
    }
    HandleError(errs::PCREPatternError(span, std::move(message), offset));
}

} // namespace quorvale::php::nodes::validation
