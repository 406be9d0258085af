/*
 * Builds PHPDoc blocks for a declaration found in a range of a PHP syntax tree, either as plain
 * text or as an editor snippet with tab stops. The tree walk fills a resolver with the
 * declaration, its containing type and, for a routine, what its own body returns, throws and
 * yields; the block builder reads these, so resolving must come first. Lines are gathered in one
 * content object, where editable parts are short marks pointing into a list of defaults, and both
 * output forms are rendered from that text at the end. Settings read from JSON can replace, drop
 * or add tags along the way. A separate lookup serves snippets for single tags.
 */
#include "services/PHPDocSnippet.h"

#include "nodes/AstHelpers.h"
#include "nodes/NodeHelpers.h"
#include "phpdoc/DocTagsCatalog.h"
#include "services/PHPDocUtils.h"
#include "services/ProtocolSpanUtils.h"
#include "support/JsonValues.h"
#include "syntax/NamingContext.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/snippets/SnippetBuilder.h"
#include "text/TextUtils.h"
#include "text/Unicode.h"
#include "types/ILocalsTable.h"
#include "types/NameUtils.h"
#include "types/NoReturnsFlagsProperty.h"
#include "types/ReturnsStaticTag.h"
#include "types/TypeRefContext.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>

namespace quorvale::languageserver::utils {

namespace ast = php::syntax::ast;
using jsonrpc::JsonValueKind;
using jsonrpc::JsonValues;
using jsonrpc::RawJson;

namespace {

/// A placeholder in the text: this character, then one holding its index.
constexpr char16_t PlaceholderMark = u'\uE000';
// Default number n is written as this character plus n, so the first is U+E100 and the third
// U+E102.
constexpr char16_t PlaceholderIndexBase = u'\uE100';

// The search resumes after the inserted text, so a replacement is never matched again by itself.
// The searched text must not be empty, because an empty string is found at every position.
std::u16string ReplaceAll(std::u16string text, std::u16string_view what, std::u16string_view with) {
    for (std::size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

/// Plain text reads escaped dollars as dollars.
std::u16string PlainDollars(std::u16string text) {
    // Both spellings of an escaped dollar occur in the content: "$$a \$b" becomes "$a $b". Doubled
    // dollars go first, so that a dollar freed by the second pass cannot pair up with its
    // neighbour: "$\$" gives "$$", not "$".
    return ReplaceAll(ReplaceAll(std::move(text), u"$$", u"$"), u"\\$", u"$");
}

bool IsAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

/// Template text may hold tab stops of its own ("${1:1.0}"): in plain text
/// they read as their defaults.
std::u16string StripTabStops(std::u16string_view text) {
    std::u16string result;
    for (std::size_t i = 0; i < text.size();) {
        // Only stops in the braced form with a number are candidates; "$1" is copied as it stands.
        if (text[i] == u'$' && i + 2 < text.size() && text[i + 1] == u'{' && IsAsciiDigit(text[i + 2])) {
            std::size_t j = i + 2;
            while (j < text.size() && IsAsciiDigit(text[j]))
                ++j;
            // Both a colon after the digits and a later closing brace are required. Without them
            // the characters are copied unchanged, so "${1}" stays. In "${12:ab}" j stops at 4,
            // close is 7, "ab" is kept and scanning goes on at 8.
            const std::size_t close =
                j < text.size() && text[j] == u':' ? text.find(u'}', j + 1) : std::u16string::npos;
            if (close != std::u16string_view::npos) {
                result.append(text.substr(j + 1, close - j - 1));
                i = close + 1;
                continue;
            }
        }
        result.push_back(text[i++]);
    }
    return result;
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

// Returns a view into the caller's text, so that text must outlive the result.
std::u16string_view TrimEnd(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

// ---- settings ---------------------------------------------------------------

PHPDocSnippetSetting PHPDocSnippetSetting::FromJson(const RawJson& element, bool singleLineDefault) {
    // Starts from the defaults, so a property that is absent from the JSON leaves its field as it
    // was.
    PHPDocSnippetSetting setting;
    setting.SingleLine = singleLineDefault;
    // A bare false switches this kind of block off. Other values that are not objects leave the
    // defaults in force.
    if (element.Kind() != JsonValueKind::Object) {
        if (element.Kind() == JsonValueKind::False)
            setting.Enabled = false;
        return setting;
    }
    for (const auto& [name, value] : JsonValues::Properties(element)) {
        if (name.empty())
            continue;
        // Keys with "@" configure tags: a string becomes the tag's template, while false or null
        // stores an entry without a template, which makes AddTag drop the tag. Other value kinds
        // are ignored.
        if (name[0] == u'@') {
            std::u16string tag = name.substr(1);
            if (value.Kind() == JsonValueKind::String)
                setting.Tags.push_back({std::move(tag), JsonValues::AsString(value)});
            else if (value.Kind() == JsonValueKind::False || value.Kind() == JsonValueKind::Null)
                setting.Tags.push_back({std::move(tag), std::nullopt});
        } else if (text::EqualsIgnoreCase(name, u"enable")) {
            // Only a literal true enables; a string or number under this key disables the block.
            setting.Enabled = value.Kind() == JsonValueKind::True;
        } else if (text::EqualsIgnoreCase(name, u"singleline")) {
            setting.SingleLine = value.Kind() == JsonValueKind::True;
        } else if (text::EqualsIgnoreCase(name, u"summary")) {
            // An empty string still counts as a configured summary, and AddSummary then writes no
            // summary line at all.
            setting.Summary = JsonValues::AsString(value).value_or(u"");
        }
    }
    return setting;
}

// ---- content ----------------------------------------------------------------

SnippetContent::SnippetContent(std::u16string lineBreak, std::u16string indentation)
    : lineBreak_(std::move(lineBreak)), indentation_(std::move(indentation)) {
    text_.reserve(128);
}

// Stores the default and returns the two characters that stand for it. Tab stops are numbered by
// the order of these calls, so callers must create placeholders in the order the user should visit
// them.
std::u16string SnippetContent::Placeholder(std::optional<std::u16string_view> text) {
    std::u16string value(text.value_or(u""));
    // The marks are the content's own; a default never carries one.
    std::erase_if(value, [](char16_t c) { return c >= PlaceholderMark && c < PlaceholderIndexBase + 0x0F00; });
    defaults_.push_back(std::move(value));
    // The index is taken after the push, so the new default is the last element: the first call
    // returns U+E000 followed by U+E100.
    return std::u16string{PlaceholderMark, static_cast<char16_t>(PlaceholderIndexBase + defaults_.size() - 1)};
}

// The line break here is provisional; Layout splits on it and writes the wanted break, or a space
// for a single line block.
void SnippetContent::AddLine(std::u16string_view line) {
    text_.append(line);
    text_.append(u"\r\n");
}

// A configured summary wins over the given text and goes in as it is, without a tab stop. With
// neither a configured summary nor a text, no line is written.
void SnippetContent::AddSummary(std::optional<std::u16string_view> text, const PHPDocSnippetSetting* setting) {
    if (setting && setting->Summary) {
        if (!setting->Summary->empty())
            AddLine(u" * " + *setting->Summary);
        return;
    }
    if (text)
        AddLine(u" * " + Placeholder(text));
}

// The text has three states: no value drops the tag, an empty string writes the bare tag name, and
// anything else follows the name after a space.
void SnippetContent::AddTag(std::u16string_view tag, const std::optional<std::u16string>& text) {
    if (!text || tag.empty())
        return;
    std::u16string line = u" * @" + std::u16string(tag);
    if (!text->empty())
        line += u" " + *text;
    AddLine(line);
}

// Merges the generated tags with the configured ones. Generated tags keep their order, and a
// configured entry of the same name, ignoring case, takes the place of the generated text or
// suppresses it.
void SnippetContent::AddTags(const PHPDocSnippetSetting* setting,
                             const std::vector<std::pair<std::u16string, std::optional<std::u16string>>>& generated) {
    std::vector<std::u16string> seen;
    const auto find = [setting](std::u16string_view name) -> const PHPDocSnippetSetting::Tag* {
        if (setting)
            for (const PHPDocSnippetSetting::Tag& tag : setting->Tags)
                if (text::EqualsIgnoreCase(tag.Name, name))
                    return &tag;
        return nullptr;
    };
    for (const auto& [name, value] : generated) {
        // Recorded even when the tag ends up suppressed, so the second loop does not bring it
        // back.
        seen.push_back(name);
        if (const PHPDocSnippetSetting::Tag* configured = find(name))
            AddTag(configured->Name, configured->Template);
        else
            AddTag(name, value);
    }
    if (!setting)
        return;
    // Configured tags that no generated tag matched follow at the end, in the order of the
    // settings.
    for (const PHPDocSnippetSetting::Tag& tag : setting->Tags)
        if (std::none_of(seen.begin(), seen.end(),
                         [&tag](const std::u16string& name) { return text::EqualsIgnoreCase(name, tag.Name); }))
            AddTag(tag.Name, tag.Template);
}

// Turns the finished text into its final lines. It runs after the placeholders are filled in, so
// it handles plain and snippet text alike.
std::u16string SnippetContent::Layout(std::u16string_view text, bool singleLine) const {
    std::vector<std::u16string_view> lines;
    for (;;) {
        int32_t length = 0;
        const int32_t at = php::syntax::TextUtils::IndexOfLineBreak(text, length);
        if (at < 0) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, static_cast<std::size_t>(at)));
        // The length covers the whole break, so "\r\n" is removed as one and leaves no empty line
        // in between.
        text.remove_prefix(static_cast<std::size_t>(at + length));
    }
    std::u16string result;
    if (!singleLine) {
        for (const std::u16string_view line : lines) {
            result += indentation_;
            result += TrimEnd(line);
            result += lineBreak_;
        }
        return std::u16string(TrimEnd(result));
    }
    result += indentation_;
    for (std::u16string_view line : lines) {
        // The closing line is matched whole, because stripping leading spaces and stars below
        // would reduce it to "/".
        if (line == u" */") {
            result += u"*/";
        } else {
            while (!line.empty() && (line.front() == u' ' || line.front() == u'\t' || line.front() == u'*'))
                line.remove_prefix(1);
            result += TrimEnd(line);
        }
        result += u' ';
    }
    return std::u16string(TrimEnd(result));
}

// Renders the content without any tab stops: marks become their defaults and escaped dollars
// become plain ones.
std::u16string SnippetContent::ToString(bool singleLine) const {
    std::u16string plain;
    std::size_t literal = 0;
    // Copies the literal text between the previous mark and the given end. Stops written in a
    // template are reduced to their defaults here only when the content has placeholders of its
    // own. Placeholder defaults do not pass through this step.
    const auto flush = [&](std::size_t end) {
        std::u16string piece = PlainDollars(text_.substr(literal, end - literal));
        plain += defaults_.empty() ? piece : StripTabStops(piece);
    };
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] != PlaceholderMark || i + 1 >= text_.size())
            continue;
        flush(i);
        plain += PlainDollars(defaults_[static_cast<std::size_t>(text_[i + 1] - PlaceholderIndexBase)]);
        // Steps over the index character too, so the next literal piece begins after the
        // two-character mark.
        literal = ++i + 1;
    }
    flush(text_.size());
    return Layout(plain, singleLine);
}

// Renders the same content for an editor. Tab stops in configured templates pass through
// unchanged, since only doubled dollars in the literal text are rewritten.
std::u16string SnippetContent::GetVsCodeSnippet(bool singleLine) const {
    if (text_.empty())
        return {};
    std::u16string snippet;
    std::size_t literal = 0;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] != PlaceholderMark || i + 1 >= text_.size())
            continue;
        // A doubled dollar is turned into the snippet escape, so " $$name" becomes " \$name" and
        // is not read as a variable. Text that already holds "\$" needs no change.
        snippet += ReplaceAll(text_.substr(literal, i - literal), u"$$", u"\\$");
        // Stops start at 1, because 0 is the final cursor position in snippet syntax. If a
        // configured tag replaced a generated one, the number of the unused placeholder is simply
        // skipped.
        const std::size_t index = static_cast<std::size_t>(text_[i + 1] - PlaceholderIndexBase);
        // A default holding "$", "}" or "\" would end or change the stop.
        snippet += u"${" + php::syntax::TextUtils::GetNumeral(static_cast<int32_t>(index + 1)).ToU16String() + u":" +
                   text::snippets::SnippetBuilder::Escape(defaults_[index]) + u"}";
        literal = ++i + 1;
    }
    snippet += ReplaceAll(text_.substr(literal), u"$$", u"\\$");
    return Layout(snippet, singleLine) + u"$0";
}

// ---- the declaration below a line -------------------------------------------

namespace {

/// Collects what one routine's own body returns, throws and yields; nested
/// routines and classes are their own.
class OwnBodyCollector final : public php::syntax::TreeVisitor {
public:
    // Returns holds a null entry for a bare "return;", which BuildPHPDoc relies on to tell a void
    // routine from one that returns values. The pointers refer to nodes of the tree and do not own
    // them.
    std::vector<ast::Expression*> Returns, Throws, Yields;

    // The empty overrides stop the walk at nested declarations. For the same reason the collector
    // has to be started on a routine's body: visiting the routine itself would collect nothing.
    void VisitFunctionDecl(ast::FunctionDecl&) override {}
    void VisitMethodDecl(ast::MethodDecl&) override {}
    void VisitLambdaFunctionExpr(ast::LambdaFunctionExpr&) override {}
    void VisitTypeDecl(ast::TypeDecl&) override {}
    void VisitNamedTypeDecl(ast::NamedTypeDecl&) override {}
    void VisitAnonymousTypeDecl(ast::AnonymousTypeDecl&) override {}
    void VisitJumpStmt(ast::JumpStmt& x) override {
        if (x.Type() == ast::JumpStmt::Types::Return)
            Returns.push_back(x.Expression());
        // The walk goes on into the returned expression, so "return yield $x;" is counted as a
        // yield as well.
        TreeVisitor::VisitJumpStmt(x);
    }
    void VisitThrowEx(ast::ThrowEx& x) override {
        Throws.push_back(&x);
        TreeVisitor::VisitThrowEx(x);
    }
    void VisitYieldEx(ast::YieldEx& x) override {
        Yields.push_back(&x);
        TreeVisitor::VisitYieldEx(x);
    }
    void VisitYieldFromEx(ast::YieldFromEx& x) override {
        // Shares a list with plain yields, since either one makes the routine a generator.
        Yields.push_back(&x);
        TreeVisitor::VisitYieldFromEx(x);
    }
};

} // namespace

// Finds the declaration that starts inside the resolver's range and writes the results straight
// into the resolver. Parts of the tree that do not touch the range are skipped where a span check
// is made. A later match replaces an earlier one, so the places where the walk stops descending
// matter.
class DeclarationWalk final : public php::syntax::TreeVisitor {
public:
    explicit DeclarationWalk(PHPDocDeclarationResolver& resolver) : r_(resolver) {}

    void VisitNamedTypeDecl(ast::NamedTypeDecl& x) override { Type(x); }
    void VisitAnonymousTypeDecl(ast::AnonymousTypeDecl& x) override { Type(x); }

    void VisitFunctionDecl(ast::FunctionDecl& x) override {
        if (!Touches(x.Span()))
            return;
        // The walk continues into the body even when the routine starts before the range, because
        // the wanted declaration may be nested inside it.
        if (InRange(x.Span().Start()))
            Found(x, x.Body());
        TreeVisitor::VisitFunctionDecl(x);
    }
    void VisitMethodDecl(ast::MethodDecl& x) override {
        if (!Touches(x.Span()))
            return;
        if (InRange(x.Span().Start()))
            Found(x, x.Body());
        TreeVisitor::VisitMethodDecl(x);
    }
    void VisitFieldDeclList(ast::FieldDeclList& x) override {
        // The range is tested against the list, whose start lies before its fields. For "public
        // $a, $b;" the field kept is the last one, $b.
        if (Touches(x.Span()) && InRange(x.Span().Start()))
            for (ast::FieldDecl* field : x.Fields())
                r_.found_ = field;
        TreeVisitor::VisitFieldDeclList(x);
    }
    void VisitConstDeclList(ast::ConstDeclList& x) override {
        if (Touches(x.Span()) && InRange(x.Span().Start()))
            for (ast::ClassConstantDecl* constant : x.Constants())
                r_.found_ = constant;
        TreeVisitor::VisitConstDeclList(x);
    }
    void VisitGlobalConstDeclList(ast::GlobalConstDeclList& x) override {
        if (Touches(x.Span()) && InRange(x.Span().Start()))
            for (ast::GlobalConstantDecl* constant : x.Constants())
                r_.found_ = constant;
        TreeVisitor::VisitGlobalConstDeclList(x);
    }
    void VisitEnumCaseDecl(ast::EnumCaseDecl& x) override {
        if (Touches(x.Span()) && InRange(x.Span().Start()))
            r_.found_ = &x;
        TreeVisitor::VisitEnumCaseDecl(x);
    }
    void VisitExpressionStmt(ast::ExpressionStmt& x) override {
        // Only a statement that is a value or reference assignment to a plain variable counts. In
        // "$a->b = 1" the target is a member, so it is passed over.
        if (InRange(x.Span().Start()))
            if (auto* assign = dynamic_cast<ast::AssignEx*>(x.Expression());
                assign && (ast::NodeCast<ast::ValueAssignEx>(assign) || ast::NodeCast<ast::RefAssignEx>(assign)))
                if (auto* variable = dynamic_cast<ast::DirectVarUse*>(assign->Target());
                    variable && !variable->IsMemberOf())
                    r_.found_ = variable;
        TreeVisitor::VisitExpressionStmt(x);
    }
    void VisitGlobalStmt(ast::GlobalStmt& x) override {
        if (InRange(x.Span().Start()))
            r_.found_ = &x;
        TreeVisitor::VisitGlobalStmt(x);
    }
    void VisitDirectFcnCall(ast::DirectFcnCall& x) override {
        if (Touches(x.Span()) && InRange(x.Span().Start()) && ProtocolSpanUtils::IsDefineCall(&x))
            r_.found_ = &x;
        TreeVisitor::VisitDirectFcnCall(x);
    }
    void VisitNamespaceDecl(ast::NamespaceDecl& x) override {
        // Returning here keeps the namespace as the result; descending could replace it with a
        // declaration that starts in the same range.
        if (InRange(x.Span().Start())) {
            r_.found_ = &x;
            return;
        }
        TreeVisitor::VisitNamespaceDecl(x);
    }

private:
    // Half open: with position 100 and length 20, starts from 100 to 119 match and 120 belongs to
    // what follows.
    bool InRange(int32_t start) const { return r_.position_ <= start && start < r_.position_ + r_.length_; }
    // A coarser filter than InRange, inclusive at both ends. It also turns away invalid spans.
    bool Touches(php::syntax::Span span) const {
        return span.IsValid() && span.Start() <= r_.position_ + r_.length_ && span.End() >= r_.position_;
    }

    // A type that starts in the range is itself the result, and its members are not visited, so a
    // member on the same line cannot replace it.
    void Type(ast::TypeDecl& x) {
        if (!Touches(x.Span()))
            return;
        if (InRange(x.Span().Start())) {
            r_.found_ = &x;
            return;
        }
        // Set before the members are visited. A type nested in one of them overwrites it on the
        // way down, and BuildBlock needs it to accept a method.
        r_.containingType_ = &x;
        for (ast::TypeMemberDecl* member : x.Members())
            VisitElement(member);
    }

    // Records a routine together with its body's returns, throws and yields. A routine without a
    // body, such as an abstract method, gets empty lists.
    void Found(ast::LangElement& routine, ast::BlockStmt* body) {
        r_.found_ = &routine;
        OwnBodyCollector own;
        if (body)
            own.VisitElement(body);
        r_.returns_ = std::move(own.Returns);
        r_.throws_ = std::move(own.Throws);
        r_.yields_ = std::move(own.Yields);
    }

    PHPDocDeclarationResolver& r_;
};

// Returns whether a declaration was found. Nothing is cleared beforehand, so each lookup needs a
// fresh resolver.
bool PHPDocDeclarationResolver::Resolve(std::span<ast::Statement* const> statements) {
    // Deep nesting moves on to a large stack inside the tree walk itself.
    DeclarationWalk walk(*this);
    walk.VisitList(statements);
    return found_ != nullptr;
}

// ---- blocks -----------------------------------------------------------------

bool PHPDocSnippet::IsHandledElement(const ast::LangElement* element) {
    if (!element)
        return false;
    if (ast::NodeCast<ast::FunctionDecl>(element) || ast::NodeCast<ast::MethodDecl>(element) ||
        ast::NodeCast<ast::NamedTypeDecl>(element) || ast::NodeCast<ast::AnonymousTypeDecl>(element) ||
        ast::NodeCast<ast::ClassConstantDecl>(element) || ast::NodeCast<ast::GlobalConstantDecl>(element) ||
        ast::NodeCast<ast::FieldDecl>(element) || ast::NodeCast<ast::FieldDeclList>(element) ||
        ast::NodeCast<ast::NamespaceDecl>(element) || ast::NodeCast<ast::GlobalStmt>(element))
        return true;
    if (dynamic_cast<const ast::DirectVarUse*>(element))
        return true;
    return ProtocolSpanUtils::IsDefineCall(element);
}

// Gives the position the block belongs above. A field or class constant is one entry of a list, so
// the start of the whole list is used and the block lands before "public $a, $b;" rather than
// inside it.
int32_t PHPDocSnippet::BlockAnchor(const ast::LangElement& found) {
    if (ast::NodeCast<ast::FieldDecl>(&found) || ast::NodeCast<ast::ClassConstantDecl>(&found))
        if (const ast::LangElement* list = found.ContainingElement())
            return list->Span().Start();
    return found.Span().Start();
}

namespace {

/// The qualified name a `new` expression names directly, if any.
std::optional<php::syntax::QualifiedName> NewClassName(const ast::Expression* thrown) {
    const auto* made = ast::NodeCast<ast::NewEx>(thrown);
    if (!made || !made->ClassNameRef())
        return std::nullopt;
    // "new Foo" yields a name; for "new $class" the class is not known from the syntax, so there
    // is no result.
    if (ast::NodeCast<ast::ClassTypeRef>(made->ClassNameRef()) ||
        ast::NodeCast<ast::TranslatedTypeRef>(made->ClassNameRef()))
        return made->ClassNameRef()->QualifiedName();
    return std::nullopt;
}

// Recognises null both as a literal and as a constant use, in any letter case. A missing value is
// not null, so a parameter without a default gives false.
bool IsNullConstant(const ast::Expression* value) {
    if (!value)
        return false;
    if (ast::NodeCast<ast::NullLiteral>(value))
        return true;
    if (const auto* constant = ast::NodeCast<ast::GlobalConstUse>(value))
        return text::EqualsIgnoreCase(constant->FullName().Name().QualifiedName().Name().Value().View(), u"null");
    return false;
}

std::u16string NameInTag(const php::syntax::QualifiedName& name, const php::syntax::NamingContext* naming,
                         bool fullyQualified) {
    // The fully qualified form does not depend on the imports in force; the short form is
    // shortened through the naming context.
    if (fullyQualified)
        return u"\\" + name.ToString();
    return php::controlflow::NameUtils::ToShortString(name, php::syntax::AliasKind::Type, naming);
}

const ast::Signature* SignatureOf(const ast::LangElement& routine) {
    if (const auto* function = ast::NodeCast<ast::FunctionDecl>(&routine))
        return &function->Signature();
    if (const auto* method = ast::NodeCast<ast::MethodDecl>(&routine))
        return &method->Signature();
    return nullptr;
}

ast::TypeRef* ReturnTypeOf(const ast::LangElement& routine) {
    if (const auto* function = ast::NodeCast<ast::FunctionDecl>(&routine))
        return function->ReturnType();
    if (const auto* method = ast::NodeCast<ast::MethodDecl>(&routine))
        return method->ReturnType();
    return nullptr;
}

// Gives an empty name for anything but a function or method.
std::u16string RoutineName(const ast::LangElement& routine) {
    if (const auto* function = ast::NodeCast<ast::FunctionDecl>(&routine))
        return std::u16string(function->Name().Name().Value().View());
    if (const auto* method = ast::NodeCast<ast::MethodDecl>(&routine))
        return std::u16string(method->Name().View());
    return {};
}

} // namespace

// Writes the block of a function or method: the summary, then @param, @throws and @return tags,
// merged with the settings. The resolver must hold the results for this same routine.
void PHPDocSnippet::BuildPHPDoc(SnippetContent& content, const ast::LangElement& routine,
                                const php::nodes::project::IProject* project, const PHPDocSnippetSetting* setting,
                                const PHPDocDeclarationResolver& resolver, std::optional<std::u16string> codeSummary,
                                bool fullyQualified) {
    const php::syntax::NamingContext* naming = &php::controlflow::NameUtils::GetNamingContext(&routine);
    const std::u16string name = RoutineName(routine);
    content.AddLine(u"/**");
    // The summary is added first so that it gets the first tab stop. A summary from the settings
    // takes precedence over both texts offered here.
    content.AddSummary(codeSummary ? std::u16string_view(*codeSummary) : std::u16string_view(u"Summary of " + name),
                       setting);
    // (AddSummary copies the text before the temporary ends.)
    std::vector<std::pair<std::u16string, std::optional<std::u16string>>> tags;
    if (const ast::Signature* signature = SignatureOf(routine))
        for (const ast::FormalParam* parameter : signature->Parameters) {
            // A routine that reads func_get_args() has an unnamed variadic
            // parameter of its own, which no caller writes.
            if (parameter->Name().Value().View().empty())
                continue;
            // A null default is passed on along with the type hint, so that it can take part in
            // the type text.
            std::u16string type = PHPDocUtils::ToPHPDocTypeName(
                parameter->TypeHint(), IsNullConstant(parameter->DefaultValue()), naming, fullyQualified);
            // A variadic parameter is documented as the array the body sees: "int ...$ids" gives
            // "int[]". Without a type hint it is "array", and an ordinary parameter is "mixed".
            if (!type.empty())
                type += parameter->IsVariadicParam() ? u"[]" : u"";
            else
                type = parameter->IsVariadicParam() ? u"array" : u"mixed";
            // Only the type is a tab stop. The dollar is escaped so an editor does not expand the
            // parameter name as a snippet variable; ToString turns it back into a plain dollar.
            tags.emplace_back(u"param",
                              content.Placeholder(type) + u" \\$" + std::u16string(parameter->Name().Value().View()));
        }
    if (resolver.Throws()) {
        std::vector<php::syntax::QualifiedName> thrown;
        for (const ast::Expression* expression : *resolver.Throws()) {
            const auto* throwEx = ast::NodeCast<ast::ThrowEx>(expression);
            // Only "throw new Foo" names a class here; rethrowing a variable such as $e adds no
            // tag.
            std::optional<php::syntax::QualifiedName> made = NewClassName(throwEx ? throwEx->Expression() : nullptr);
            // Each class is listed once, at the place where it is first thrown.
            if (made && std::find(thrown.begin(), thrown.end(), *made) == thrown.end())
                thrown.push_back(*made);
        }
        for (const php::syntax::QualifiedName& type : thrown)
            tags.emplace_back(u"throws", NameInTag(type, naming, fullyQualified));
    }

    std::u16string declared = PHPDocUtils::ToPHPDocTypeName(ReturnTypeOf(routine), false, naming, fullyQualified);
    const bool hasReturns = resolver.Returns() && !resolver.Returns()->empty();
    const bool hasYields = resolver.Yields() && !resolver.Yields()->empty();
    const bool structor = text::EqualsIgnoreCase(name, u"__construct") || text::EqualsIgnoreCase(name, u"__destruct");
    std::u16string type;
    // A constructor or destructor without return statements shows just its declared type. That is
    // usually empty, and then no @return tag is written.
    if (structor && !hasReturns) {
        type = declared;
    } else {
        std::shared_ptr<const php::controlflow::analysis::ILocalsTable> table;
        // Without a project no analysis is requested and the table stays null, which leads to the
        // syntax-only branch below.
        if (project)
            table =
                php::nodes::NodeHelpers::EnsureRoutineAnalysed(php::nodes::NodeHelpers::GetContainingRoutine(&routine));
        using php::controlflow::analysis::helpers::NoReturnsFlagsProperty;
        const NoReturnsFlagsProperty* noReturn = nullptr;
        // True for a body with no return statement and for one with only bare returns, which the
        // collector stored as null.
        const bool valueless =
            !hasReturns || std::all_of(resolver.Returns()->begin(), resolver.Returns()->end(),
                                       [](const ast::Expression* returned) { return returned == nullptr; });
        // Must be tested before the void case: a routine that never returns normally can also lack
        // return statements and would otherwise be documented as void. Yields rule out both cases,
        // since calling a generator returns an object.
        if (!hasYields && NoReturnsFlagsProperty::TryGet(&routine, noReturn) && noReturn &&
            (static_cast<uint8_t>(noReturn->Flags()) & 0x1C) != 0) {
            type = u"never";
        } else if (!hasYields && valueless) {
            type = std::u16string(php::nodes::typeref::TypeRefMask::VoidTypeName);
        } else if (!table) {
            // With syntax alone the declared type comes first, then Generator if the body yields,
            // and "mixed" as the last resort.
            if (!declared.empty())
                type = declared;
            else if (hasYields)
                type = NameInTag(php::syntax::QualifiedName::Parse(u"Generator", true), naming, false);
            else
                type = u"mixed";
        } else {
            const php::nodes::typeref::TypeRefMask mask = table->GetResolvedResultType();
            if (php::controlflow::analysis::helpers::ReturnsStaticTag::Has(&routine) && mask.IsSingleType() &&
                !hasYields) {
                type = u"static";
            } else {
                php::controlflow::typeref::TypeRefContext::ToStringProperties properties;
                properties.AnonymousAsObject = true;
                properties.NamingContext = naming;
                properties.NameStyle = fullyQualified ? 2 : 0;
                std::u16string inferred = table->Context().ToString(mask, properties, 2);
                // An inferred type is used only when it says something. An empty, typeless or
                // mixed result gives way to the declared type, which may itself be empty.
                type = !inferred.empty() && mask.HasTypeBits() && !mask.IsMixed() ? inferred : declared;
            }
        }
    }
    // The return placeholder is created last, so it is the final numbered stop of the generated
    // tags.
    if (!type.empty())
        tags.emplace_back(u"return", content.Placeholder(type));
    content.AddTags(setting, tags);
    content.AddLine(u" */");
}

// Chooses the layout by the kind of declaration found and renders it as a snippet or as plain
// text. Returns no value when nothing was resolved or when the settings disable this kind.
std::optional<std::u16string> PHPDocSnippet::BuildBlock(const PHPDocDeclarationResolver& resolver,
                                                        const BlockOptions& options, bool snippet,
                                                        std::u16string lineBreak, std::u16string indentation) {
    ast::LangElement* found = resolver.Found();
    if (!found)
        return std::nullopt;
    const PHPDocSnippetSettings none;
    const PHPDocSnippetSettings& settings = options.Settings ? *options.Settings : none;
    // Hands out a pointer into the settings, or null when the kind is not configured. The empty
    // settings are a named local so that the reference stays valid throughout.
    const auto setting = [](const std::optional<PHPDocSnippetSetting>& kind) { return kind ? &*kind : nullptr; };
    const PHPDocSnippetSetting* used = nullptr;
    std::optional<std::u16string> summary;
    if (options.CodeSummary)
        summary = options.CodeSummary(found->Span());
    SnippetContent content(std::move(lineBreak), std::move(indentation));
    // A summary supplied for the found span replaces the generated "Summary of" text.
    const auto summaryOr = [&summary](std::optional<std::u16string> generated) {
        return summary ? summary : std::move(generated);
    };
    const auto open = [&content] { content.AddLine(u"/**"); };
    const auto close = [&content] { content.AddLine(u" */"); };
    // Captures the settings pointer by reference because each branch assigns it later; a copy
    // would stay null.
    const auto addSummary = [&content, &used](const std::optional<std::u16string>& text) {
        content.AddSummary(text ? std::optional<std::u16string_view>(*text) : std::nullopt, used);
    };

    if (ast::NodeCast<ast::FunctionDecl>(found) ||
        (ast::NodeCast<ast::MethodDecl>(found) && resolver.ContainingType())) {
        used = setting(settings.Function);
        BuildPHPDoc(content, *found, options.Project, used, resolver, summary, options.FullyQualified);
    } else if (auto* type = dynamic_cast<ast::TypeDecl*>(found)) {
        used = setting(settings.Class);
        std::u16string name;
        if (auto* named = ast::NodeCast<ast::NamedTypeDecl>(type))
            name = std::u16string(named->Name().Name().Value().View());
        else if (auto* anonymous = ast::NodeCast<ast::AnonymousTypeDecl>(type))
            name = std::u16string(anonymous->Name().Value().View());
        open();
        // In a single line block no summary is generated, which keeps the block short; one
        // supplied by the caller is still written.
        addSummary(summaryOr(used && used->SingleLine ? std::nullopt : std::optional(u"Summary of " + name)));
        content.AddTags(used, {});
        close();
    } else if (auto* constant = dynamic_cast<ast::ConstantDecl*>(found)) {
        used = setting(settings.Property);
        open();
        addSummary(summaryOr(u"Summary of " + std::u16string(constant->Name().Value().View())));
        std::vector<std::pair<std::u16string, std::optional<std::u16string>>> tags;
        std::optional<std::u16string_view> typeName =
            php::nodes::AstHelpers::GetExpressionTypeName(constant->Initializer());
        // The type comes from the initializer. If it cannot be told from there, no @var tag is
        // generated.
        if (typeName && !typeName->empty())
            tags.emplace_back(u"var", content.Placeholder(*typeName));
        content.AddTags(used, tags);
        close();
    } else if (ProtocolSpanUtils::IsDefineCall(found)) {
        used = setting(settings.Variable);
        open();
        addSummary(summaryOr(u"Summary"));
        close();
    } else if (auto* field = ast::NodeCast<ast::FieldDecl>(found)) {
        used = setting(settings.Property);
        open();
        const std::u16string name(field->Name().Value().View());
        addSummary(summaryOr(used && used->SingleLine ? std::nullopt : std::optional(u"Summary of " + name)));
        // The declared type of the field list comes first, then the type of the initializer: an
        // untyped field with a string default gets its type from that default.
        std::u16string type;
        if (auto* list = ast::NodeCast<ast::FieldDeclList>(field->ContainingElement()))
            type = PHPDocUtils::ToPHPDocTypeName(list->Type(), false,
                                                 &php::controlflow::NameUtils::GetNamingContext(field), false);
        if (type.empty())
            type = php::nodes::AstHelpers::GetExpressionTypeName(field->Initializer()).value_or(u"");
        // A tag without a type is no PHPDoc tag: when nothing is known the
        // stop offers "mixed", as for variables.
        if (type.empty())
            type = u"mixed";
        content.AddTags(used, {{u"var", content.Placeholder(type)}});
        close();
    } else if (auto* enumCase = ast::NodeCast<ast::EnumCaseDecl>(found)) {
        used = setting(settings.Property);
        open();
        const std::u16string name(enumCase->Name().Name().Value().View());
        addSummary(summaryOr(used && used->SingleLine ? std::nullopt : std::optional(u"Summary of " + name)));
        close();
    } else if (auto* ns = ast::NodeCast<ast::NamespaceDecl>(found)) {
        // Namespaces have no settings of their own, so the block cannot be disabled here and spans
        // several lines.
        open();
        addSummary(summaryOr(u"Summary of namespace " + ns->QualifiedName().QualifiedName().NamespacePhpName()));
        close();
    } else if (ast::NodeCast<ast::GlobalStmt>(found)) {
        used = setting(settings.Variable);
        open();
        addSummary(summary);
        std::vector<std::pair<std::u16string, std::optional<std::u16string>>> tags;
        // "global $a, $b;" gives one @global line per variable. Entries without a direct name are
        // skipped, as there is nothing to write after the type.
        for (const ast::SimpleVarUse* variable : ast::NodeCast<ast::GlobalStmt>(found)->VarList())
            if (const auto* direct = dynamic_cast<const ast::DirectVarUse*>(variable))
                tags.emplace_back(u"global", content.Placeholder(u"mixed") + u" $$" +
                                                 std::u16string(direct->Variable().Value().View()));
        content.AddTags(used, tags);
        close();
    } else if (dynamic_cast<ast::DirectVarUse*>(found)) {
        used = setting(settings.Variable);
        open();
        // No summary is generated for a variable; the line appears only if the caller or the
        // settings supply one.
        addSummary(summary);
        content.AddTags(used, {{u"var", content.Placeholder(u"mixed")}});
        close();
    }
    // Checked last because the settings that apply are known only once a branch has been chosen.
    if (used && !used->Enabled)
        return std::nullopt;
    const bool singleLine = used && used->SingleLine;
    return snippet ? content.GetVsCodeSnippet(singleLine) : content.ToString(singleLine);
}

// ---- tag snippets -----------------------------------------------------------

namespace {

std::u16string UserName() {
    // The account's name from the password database, never the environment.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when there is no fixed limit, and a fixed size is used then. The strings
    // in the entry point into this buffer, so it must live until the name is copied.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is reported as success with a null result, so both are checked
    // before falling back to "user".
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return u"user";
    std::u16string name;
    for (const char* c = found->pw_name; *c; ++c)
        name.push_back(static_cast<unsigned char>(*c));
    return name;
}

std::u16string CurrentYear() {
    // The system clock counts in UTC, so the year changes at midnight UTC rather than local
    // midnight.
    const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return php::syntax::TextUtils::GetNumeral(static_cast<int32_t>(int(std::chrono::year_month_day(days).year())))
        .ToU16String();
}

} // namespace

// Looks up the snippet for a tag name given without "@". The local entries take precedence over
// the catalogue, and on false the output is left untouched.
bool PHPDocTagsHelper::TryGetTagSnippet(std::u16string_view tag, std::u16string& snippet) {
    // Built once on the first call, so the user name and year stay the same for the rest of the
    // process. The transparent comparison lets a string view be looked up without making a string.
    static const std::map<std::u16string, std::u16string, std::less<>> snippets = [] {
        const std::u16string user = UserName();
        return std::map<std::u16string, std::u16string, std::less<>>{
            {u"author", u"@author ${1:" + text::snippets::SnippetBuilder::Escape(user) + u"} <${2:email}>"},
            {u"copyright",
             u"@copyright ${1:" + CurrentYear() + u"} ${2:" + text::snippets::SnippetBuilder::Escape(user) + u"}"},
            {u"source", u"@source ${1:location} ${2:description}"}};
    }();
    if (auto hit = snippets.find(tag); hit != snippets.end()) {
        snippet = hit->second;
        return true;
    }
    std::optional<std::u16string_view> catalogued;
    if (!php::doccomments::DocTagsCatalog::Instance().TryGetTagSnippet(tag, catalogued))
        return false;
    // A catalogued tag may have no snippet text; the call still succeeds, with an empty snippet.
    snippet = std::u16string(catalogued.value_or(u""));
    return true;
}

} // namespace quorvale::languageserver::utils
