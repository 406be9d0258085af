/*
 * Walks a PHP syntax tree, collects coloured spans and packs them into the number stream of the
 * Language Server Protocol. ResolveTokens prepares the request, CollectTokens runs TokensVisitor
 * over the tree, and Encode sorts the tokens and maps them to source positions. Doc comment types
 * take a side path: the visitor hands their text to DocTypeColours, whose callbacks add to the
 * same list. Tokens may be collected out of order or twice at one place, because Encode sorts them
 * and keeps the first at a position.
 */
#include "services/SemanticTokensProvider.h"

#include "nodes/AstHelpers.h"
#include "nodes/projection/TextMapping.h"
#include "parser/CodeSourceUnit.h"
#include "phpdoc/ITypeNameFactory.h"
#include "phpdoc/SeeTag.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeNameParserMethods.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/IDocBlock.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/ReadEpochs.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/TemplateTypeHelpers.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <algorithm>
#include <array>

namespace quorvale::languageserver::services {

namespace {

namespace ast = php::syntax::ast;
namespace doc = php::doccomments;
using php::syntax::QualifiedName;
using php::syntax::Span;
using Types = SemanticTokenTypes;

// The order is part of the protocol answer: Encode writes a type as its number, and the client
// looks that number up in this list through the legend. A new name must stand at the index of its
// enum value.
constexpr std::array<std::u16string_view, 23> TypeNames{
    u"namespace", u"type",     u"class",      u"enum",   u"interface", u"struct",   u"typeParameter", u"parameter",
    u"variable",  u"property", u"enumMember", u"event",  u"function",  u"method",   u"macro",         u"keyword",
    u"modifier",  u"comment",  u"string",     u"number", u"regexp",    u"operator", u"decorator"};

// Modifiers travel as a bit set in which bit n stands for entry n, so a value of 3 means
// declaration and definition. Reordering the list changes the meaning of the bits.
constexpr std::array<std::u16string_view, 10> ModifierNames{
    u"declaration", u"definition", u"readonly",     u"static",        u"deprecated",
    u"abstract",    u"async",      u"modification", u"documentation", u"defaultLibrary"};

/// A span that neither overlaps nor touches a valid filter is skipped; the
/// filter's end counts as inside.
bool Passes(Span filter, Span span) noexcept {
    // With a filter of 10..20, a span 20..25 passes and 21..25 does not. An invalid span passes
    // only when there is no filter.
    if (!filter.IsValid())
        return true;
    return span.IsValid() && span.Start() <= filter.End() && filter.Start() <= span.End();
}

// Looks for a whole path segment with this exact spelling, with either kind of slash.
// "app/routes/web.php" matches, "app/myroutes/web.php" and "app/routes.php" do not. The search
// goes on after a partial match, so a later segment can still count.
bool InRoutesFolder(std::u16string_view path) noexcept {
    constexpr std::u16string_view Segment = u"routes";
    for (std::size_t at = path.find(Segment); at != std::u16string_view::npos; at = path.find(Segment, at + 1)) {
        const std::size_t end = at + Segment.size();
        const bool before = at == 0 || path[at - 1] == u'/' || path[at - 1] == u'\\';
        const bool after = end == path.size() || path[end] == u'/' || path[end] == u'\\';
        if (before && after)
            return true;
    }
    return false;
}

// Declared ahead because DocTypeColours keeps a pointer to the visitor; its members that call the
// visitor are defined after the visitor's class.
class TokensVisitor;

/// The factory the doc type parser reports a type's pieces to; the argument
/// is the offset of the type text in the parsed text. Results are unused.
class DocTypeColours final : public doc::ITypeNameFactory<int, int32_t> {
public:
    using Pairs = doc::TypeNameArray<doc::NameElementPair<int>>;
    using Condition = doc::ConditionOperation<int>;

    DocTypeColours(TokensVisitor& owner, const ast::LangElement* block) noexcept : owner_(&owner), block_(block) {}

    // `start` travels through the parser as its argument and comes back as `offset` in each
    // callback, so the callbacks can shift spans that count from the start of the type text. The
    // parsed value itself is dropped.
    void Parse(std::u16string_view text, int32_t start) const {
        int parsed = 0;
        doc::TypeNameParserMethods<int, int32_t>::Parse(text, this, start, parsed);
    }

    int Type(int32_t offset, Span span, std::u16string_view name, doc::TypeNameArray<int>) const override;
    int Callable(int32_t, Span, std::u16string_view, Pairs, int) const override { return 0; }
    int Array(int32_t offset, Span span, int) const override;
    int StructuredArray(int32_t offset, Span span, Pairs entries) const override;
    int Object(int32_t, Span, Pairs) const override { return 0; }
    std::optional<bool> EvaluateCondition(int32_t, const Condition&) const override { return std::nullopt; }
    int ConditionalReturn(int32_t offset, Span, const Condition& condition, std::optional<bool>, int,
                          int) const override;
    int Nullable(int32_t, Span, int) const override { return 0; }
    int Union(int32_t, int, int) const override { return 0; }
    int Intersection(int32_t, int, int) const override { return 0; }
    int Enclosed(int32_t, Span, int, bool) const override { return 0; }
    int Negation(int32_t, Span, int) const override { return 0; }
    int Literal(int32_t offset, Span span, std::u16string_view text) const override;
    int TemplateType(int32_t, Span, int, int, std::u16string_view, Span) const override { return 0; }

private:
    void Add(int32_t offset, Span span, Types type, uint32_t modifiers) const;

    // Borrowed, not owned. The object is made for one type text and used up within VisitTypeName,
    // while the visitor is alive.
    TokensVisitor* owner_;
    // The scope for template variables and for the naming context. Null when the doc block is not
    // an element of the tree, and template lookup is then skipped.
    const ast::LangElement* block_;
};

class TokensVisitor final : public php::syntax::TreeVisitor {
public:
    TokensVisitor(const SemanticTokensRequest& request, const IRouteRegistrations* routes,
                  std::vector<SourceSemanticToken>& tokens) noexcept
        : request_(request), routes_(routes), tokens_(&tokens) {}

    // The single entry to the token list, which therefore holds no empty or invalid spans. The
    // filter is not tested here; callers that honour it do so beforehand.
    void Add(Span span, Types type, uint32_t modifiers = 0) {
        if (span.IsValid() && span.Length() > 0)
            tokens_->push_back(SourceSemanticToken{span.Start(), span.Length(), type, modifiers});
    }

    int32_t ColorMode() const noexcept { return request_.ColorMode; }

    // Falls back to the plain type colour without tables, for a class they do not know and for an
    // ordinary class, so only interfaces and enums stand out.
    Types ResolveClassType(const QualifiedName& name) const {
        if (!request_.Tables)
            return Types::Type;
        // Read once, for the kind: the lent answer writes no count.
        text::ReadEpochs::ReadScope reading;
        // The scope above is opened before the lookup and lasts until the return, so `found` is
        // read only under it and must not be kept longer.
        const php::nodes::tables::ITableType* found = request_.Tables->LendClass(name);
        if (!found)
            return Types::Type;
        return found->IsInterface() ? Types::Interface : found->IsEnum() ? Types::Enum : Types::Type;
    }

    /// Colours one doc type text at `span` of the parsed text.
    void VisitTypeName(std::u16string_view text, Span span, const ast::LangElement* block) {
        if (!span.IsValid() || span.Length() <= 0 || text.empty())
            return;
        // In mode 1 the text is not parsed: "int|Foo" becomes one token instead of a keyword and a
        // class name.
        if (request_.ColorMode == 1) {
            Add(span, Types::Type);
            return;
        }
        DocTypeColours(*this, block).Parse(text, span.Start());
    }

    // Type names in code are coloured in mode 0 alone, both here and in ColourClassName.
    void VisitPrimitiveTypeRef(ast::PrimitiveTypeRef& x) override {
        if (request_.ColorMode == 0 && Passes(request_.Filter, x.Span()))
            Add(x.Span(), Types::Keyword);
    }

    // Colours the name where it is written but looks up the class it was translated to, so an
    // imported interface gets its own colour even though the code shows only the short name.
    void VisitTranslatedTypeRef(ast::TranslatedTypeRef& x) override {
        auto* named = ast::NodeCast<ast::ClassTypeRef>(x.AsWritten());
        if (named)
            ColourClassName(*named, x.ClassName());
        // The name as written is the same occurrence: it is not coloured again.
        translated_ = named != nullptr;
        TreeVisitor::VisitTranslatedTypeRef(x);
        // Cleared again in case the walk did not reach VisitClassTypeRef, else the next unrelated
        // name would lose its colour.
        translated_ = false;
    }

    /// A name that needed no translation (fully qualified, or in global
    /// code) is its own resolved name.
    void VisitClassTypeRef(ast::ClassTypeRef& x) override {
        if (!translated_)
            ColourClassName(x, x.ClassName());
        // The flag covers one name only, so further names below the same reference are still
        // coloured.
        translated_ = false;
    }

    void VisitTraitsUse(ast::TraitsUse& x) override {
        ColourDocBlock(php::syntax::PHPDocBlockHelper::GetPHPDoc(&x));
        TreeVisitor::VisitTraitsUse(x);
    }

    void VisitDirectStMtdCall(ast::DirectStMtdCall& x) override {
        if (routes_)
            ColourRoute(x);
        TreeVisitor::VisitDirectStMtdCall(x);
    }

    // Only a concatenation directly inside a heredoc gets its interpolations coloured. The normal
    // walk still follows and may report a place again, which Encode reduces to one token.
    void VisitConcatEx(ast::ConcatEx& x) override {
        if (IsHeredoc(x.ContainingElement()))
            ColourInterpolations(x);
        TreeVisitor::VisitConcatEx(x);
    }

    void VisitPHPDocBlock(php::syntax::PHPDocBlock& x) override { ColourDocBlock(&x); }

private:
    /// The last segment only, so a namespace prefix stays plain.
    void ColourClassName(const ast::ClassTypeRef& named, const QualifiedName& resolved) {
        if (request_.ColorMode != 0 || !Passes(request_.Filter, named.Span()))
            return;
        const Span span = named.Span();
        // Counted back from the end of the span: "App\Models\User" at 100..115 has a last segment
        // of 4, giving a token at 111..115. The minimum keeps the start from falling before the
        // span.
        const int32_t n = std::min(named.ClassName().Name().Value().Length(), span.Length());
        Add(Span(span.End() - n, n), ResolveClassType(resolved));
    }

    static bool IsHeredoc(const ast::LangElement* parent) noexcept {
        return ast::NodeCast<ast::HereDocExpression>(parent) != nullptr;
    }

    void ColourDocBlock(php::ast::docblock::IDocBlock* block) {
        // Callers may pass the helper's result unchecked, since null ends here. Mode 2 leaves doc
        // comments uncoloured altogether.
        if (!block || request_.ColorMode == 2)
            return;
        auto* element = dynamic_cast<ast::LangElement*>(block);
        // The filter is tested once for the block: if the block touches it, all its tags are
        // coloured. A block that is not a tree element has no span to test and is coloured too.
        if (element && !Passes(request_.Filter, element->Span()))
            return;
        for (const php::ast::docblock::IDocEntry* entry = block->GetEntries(); entry; entry = entry->Next())
            if (auto* tag = dynamic_cast<const doc::CommonTag*>(entry))
                ColourTag(*tag, element);
    }

    // The tests below are not exclusive; a tag that fits several of them gets the tokens of each.
    void ColourTag(const doc::CommonTag& tag, const ast::LangElement* block) {
        Add(tag.NameSpan(), Types::Keyword);
        constexpr uint32_t Doc = SemanticTokenModifiers::Documentation;
        if (auto* typed = dynamic_cast<const doc::TypeVarDescTag*>(&tag)) {
            const Span span = typed->TypeNameSpan();
            if (!typed->TypeName().IsEmpty() && span.IsValid() && span.Length() >= 0)
                VisitTypeName(typed->TypeName().View(), span, block);
            if (const Span variable = typed->VariableNameSpan(); variable.IsValid())
                Add(variable, Types::Variable, Doc);
        }
        if (auto* alias = dynamic_cast<const doc::TypeAliasTag*>(&tag)) {
            // Other kinds of alias tag get no colour for their identifier.
            const bool listed = dynamic_cast<const doc::TemplateTag*>(alias) ||
                                dynamic_cast<const doc::TypeTag*>(alias) ||
                                dynamic_cast<const doc::TypeImportTag*>(alias);
            const php::syntax::NameRef identifier = alias->Identifier();
            if (listed && !identifier.Name().Value().IsEmpty()) {
                Add(identifier.Span(), Types::TypeParameter, Doc);
                if (auto* import = dynamic_cast<const doc::TypeImportTag*>(alias)) {
                    // With equal spans the two names are one occurrence, already coloured above.
                    if (const Span imported = import->ImportedTypeSpan();
                        imported.IsValid() && imported != identifier.Span())
                        Add(imported, Types::TypeParameter, Doc);
                    if (!import->ImportedFrom().IsEmpty())
                        VisitTypeName(import->ImportedFrom().View(), import->ImportedFromSpan(), block);
                }
            }
        }
        if (auto* trace = dynamic_cast<const doc::TraceTag*>(&tag))
            if (auto* variable = ast::NodeCast<ast::DirectVarUse>(trace->Expression()))
                Add(variable->Span(), Types::Variable);
        if (auto* see = dynamic_cast<const doc::SeeTag*>(&tag)) {
            // This leaves the whole method, so the part for see tags has to stay last.
            if (see->TextStart() < 0)
                return;
            std::u16string description;
            Span url;
            php::syntax::QualifiedNameRef className, functionName, name;
            php::syntax::NameRef memberName;
            // Only a class name or, failing that, a general name is coloured, as a type and
            // without asking the tables. The other pieces are parsed but left plain.
            if (doc::SeeTag::ParseSee(tag.Text().View(), see->TextStart(), description, url, className, memberName,
                                      functionName, name)) {
                if (className.HasValue())
                    Add(className.Span(), Types::Type);
                else if (name.HasValue())
                    Add(name.Span(), Types::Type);
            }
        }
    }

    void ColourRoute(const ast::DirectStMtdCall& call) {
        // Reached only with `routes_` set, as tested in VisitDirectStMtdCall.
        const ast::StringLiteral* uri = routes_->RouteUri(call);
        if (!uri || !Passes(request_.Filter, uri->Span()))
            return;
        const bool literalKind = dynamic_cast<const ast::StringLiteral::Utf8StringLiteral*>(uri) ||
                                 dynamic_cast<const ast::StringLiteral::Utf8SimpleStringLiteral*>(uri) ||
                                 dynamic_cast<const ast::StringLiteral::RawStringLiteral*>(uri);
        const php::syntax::SourceUnit* unit = call.ContainingSourceUnit();
        // Restricted to files below a routes folder, so the same call elsewhere is not coloured.
        if (!literalKind || !unit || !InRoutesFolder(unit->FilePath()))
            return;
        // Owns the cut-out text that `text` may view, so it must live until the loop at the end is
        // done.
        std::u16string held;
        std::u16string_view text;
        // The text is needed as written in the source, because offsets found in it are added to
        // the start of the literal; a decoded value with escapes would shift them.
        if (std::optional<std::u16string_view> written = uri->SourceText()) {
            text = *written;
        } else if (auto* code = dynamic_cast<const php::syntax::CodeSourceUnit*>(unit)) {
            const std::shared_ptr<const std::u16string> all = code->CodeText();
            // Positions of the unit can be shifted against its text. A literal at 150..170 with a
            // shift of 100 is read from index 50 with length 20, and a range outside the text
            // gives up quietly.
            const int32_t start = uri->Span().Start() - code->PositionShift();
            if (!all || start < 0 || uri->Span().End() - code->PositionShift() > static_cast<int32_t>(all->size()))
                return;
            held = all->substr(static_cast<std::size_t>(start), static_cast<std::size_t>(uri->Span().Length()));
            text = held;
        }
        for (const Span parameter : SemanticTokensProvider::RouteParameters(text))
            Add(Span(parameter.Start() + uri->Span().Start(), parameter.Length()), Types::Parameter);
    }

    /// The braces of each interpolation and the variables and literals in
    /// them; these are reported for the whole text, whatever the filter.
    void ColourInterpolations(ast::ConcatEx& concat) {
        class Finder final : public php::syntax::TreeVisitor {
        public:
            explicit Finder(TokensVisitor& owner) noexcept : owner_(&owner) {}
            // Searches for braces at any depth. Once found, their content goes to Inner and this
            // search does not enter it, so the content is not handled twice.
            void VisitElement(ast::LangElement* element) override {
                if (!element)
                    return;
                if (auto* braces = ast::NodeCast<ast::BracesExpression>(element)) {
                    owner_->AddBraces(braces->Span(), Types::Decorator);
                    Inner inner(*owner_);
                    inner.VisitElement(braces->Expression());
                    return;
                }
                TreeVisitor::VisitElement(element);
            }

        private:
            TokensVisitor* owner_;
        };
        Finder finder(*this);
        for (ast::Expression* part : concat.Expressions())
            finder.VisitElement(part);
    }

    class Inner final : public php::syntax::TreeVisitor {
    public:
        explicit Inner(TokensVisitor& owner) noexcept : owner_(&owner) {}
        // Colours the element if it is one of the simple kinds, then goes on into its children, so
        // variables and literals inside a larger expression are reached as well.
        void VisitElement(ast::LangElement* element) override {
            auto* expression = dynamic_cast<ast::Expression*>(element);
            if (expression)
                switch (expression->Operation()) {
                case ast::Operations::DirectVarUse:
                    owner_->Add(expression->Span(), Types::Variable);
                    break;
                case ast::Operations::LongIntLiteral:
                case ast::Operations::DoubleLiteral:
                    owner_->Add(expression->Span(), Types::Number);
                    break;
                case ast::Operations::StringLiteral:
                    owner_->Add(expression->Span(), Types::String);
                    break;
                default:
                    break;
                }
            TreeVisitor::VisitElement(element);
        }

    private:
        TokensVisitor* owner_;
    };

    // For "{$name}" at 40..47 the tokens are 40..41 and 46..47. Anything shorter than two
    // characters cannot have both braces and is ignored.
    void AddBraces(Span span, Types type) {
        if (!span.IsValid() || span.Length() < 2)
            return;
        Add(Span(span.Start(), 1), type);
        Add(Span(span.End() - 1, 1), type);
    }

    // Held by reference, so the request must outlive the visitor.
    const SemanticTokensRequest& request_;
    const IRouteRegistrations* routes_;
    std::vector<SourceSemanticToken>* tokens_;
    // Set while a translated reference is being walked, to stop the written name from adding a
    // second token.
    bool translated_ = false;
};

// Moves a span from the type text to the parsed text: a name at 7..10 in a type that starts at 120
// becomes 127..130.
void DocTypeColours::Add(int32_t offset, Span span, Types type, uint32_t modifiers) const {
    if (span.IsValid() && span.Length() > 0)
        owner_->Add(Span(span.Start() + offset, span.Length()), type, modifiers);
}

// The order decides: built-in words first, then template variables visible from the doc block, and
// only then classes. A template variable therefore hides a class of the same name.
int DocTypeColours::Type(int32_t offset, Span span, std::u16string_view name, doc::TypeNameArray<int>) const {
    constexpr uint32_t Doc = SemanticTokenModifiers::Documentation;
    if (php::controlflow::PHPDoc::IsKnownType(name) || name == u"self" || name == u"static" || name == u"parent") {
        Add(offset, span, Types::Keyword, Doc);
        return 0;
    }
    const QualifiedName parsed = QualifiedName::Parse(name, false);
    php::controlflow::typeref::TemplateTypeHelpers::Entry entry;
    // Only a bare name can be a template variable; "\T" or "A\T" goes straight to the class
    // lookup.
    if (parsed.IsSimpleName() && !parsed.IsFullyQualifiedName() && block_ &&
        php::controlflow::typeref::TemplateTypeHelpers::TryGetTemplateVar(block_, parsed.Name().Value().View(),
                                                                          entry)) {
        Add(offset, span, Types::TypeParameter, 0);
        return 0;
    }
    // Only the last segment is coloured, so a namespace prefix stays plain.
    const std::size_t slash = name.rfind(u'\\');
    // For "App\User" at 4..12 the slash is at index 3, so 4 characters are skipped and 8..12 is
    // coloured.
    const int32_t skip = slash == std::u16string_view::npos ? 0 : static_cast<int32_t>(slash + 1);
    QualifiedName resolved = parsed;
    // Doc text holds names as typed, so the aliases and the namespace are applied here before the
    // lookup. If that fails, the name is looked up as written.
    if (!parsed.IsFullyQualifiedName()) {
        const php::syntax::NamingContext& naming = php::controlflow::NameUtils::GetNamingContext(block_);
        QualifiedName translated;
        if (QualifiedName::TryTranslateAlias(parsed, php::syntax::AliasKind::Type, naming.Aliases(),
                                             naming.CurrentNamespace(), translated))
            resolved = translated;
    }
    // A name that ends in a backslash has nothing left after the skip and gets no token.
    if (span.Length() > skip)
        Add(offset, Span(span.Start() + skip, span.Length() - skip), owner_->ResolveClassType(resolved), Doc);
    return 0;
}

int DocTypeColours::Array(int32_t offset, Span span, int) const {
    Add(offset, span, Types::Keyword, 0);
    return 0;
}

int DocTypeColours::StructuredArray(int32_t offset, Span span, Pairs entries) const {
    Add(offset, span, Types::Keyword, 0);
    // Entries without a key have no usable name span and are passed over.
    for (const doc::NameElementPair<int>& entry : entries)
        if (entry.NameSpan.IsValid() && entry.NameSpan.Length() > 0)
            Add(offset, entry.NameSpan, Types::Property, 0);
    return 0;
}

int DocTypeColours::ConditionalReturn(int32_t offset, Span, const Condition& condition, std::optional<bool>, int,
                                      int) const {
    const std::u16string_view subject = condition.Subject;
    if (subject.empty() || !condition.SubjectSpan.IsValid())
        return 0;
    // The length comes from the subject's text, not its span. In a condition on "$x" two
    // characters are coloured as a parameter; a subject without the dollar sign counts as a type
    // parameter.
    Add(offset, Span(condition.SubjectSpan.Start(), static_cast<int32_t>(subject.size())),
        subject.front() == u'$' ? Types::Parameter : Types::TypeParameter, 0);
    return 0;
}

int DocTypeColours::Literal(int32_t offset, Span span, std::u16string_view text) const {
    if (text.size() > 1)
        Add(offset, span, Types::Number, 0);
    return 0;
}

} // namespace

std::u16string SourceSemanticToken::ToString() const {
    std::u16string text = u"[";
    const auto number = [&text](int64_t value) {
        for (char c : std::to_string(value))
            text.push_back(static_cast<char16_t>(c));
    };
    number(Start);
    text += u"..";
    // Added in 64 bits so the end cannot overflow. A token at 12 with length 4 prints as
    // "[12..16]: " followed by its type name.
    number(static_cast<int64_t>(Start) + Length);
    text += u"]: ";
    text += SemanticTokensProvider::TypeName(Type);
    return text;
}

const protocol::SemanticTokensLegend& SemanticTokensProvider::Legend() {
    // Built on the first call, with initialisation that is thread-safe by the language, and then
    // shared, so the returned reference stays valid.
    static const protocol::SemanticTokensLegend legend = [] {
        protocol::SemanticTokensLegend made;
        made.TokenTypes = std::vector<std::u16string>(TypeNames.begin(), TypeNames.end());
        made.TokenModifiers = std::vector<std::u16string>(ModifierNames.begin(), ModifierNames.end());
        return made;
    }();
    return legend;
}

std::u16string_view SemanticTokensProvider::TypeName(SemanticTokenTypes type) noexcept {
    const auto index = static_cast<std::size_t>(type);
    // A value outside the table gives an empty name instead of reading past the end; a negative
    // one turns into a huge index and fails the same test.
    return index < TypeNames.size() ? TypeNames[index] : std::u16string_view();
}

std::vector<SourceSemanticToken> SemanticTokensProvider::CollectTokens(const ast::GlobalCode& root,
                                                                       const SemanticTokensRequest& request) const {
    std::vector<SourceSemanticToken> tokens;
    tokens.reserve(256);
    TokensVisitor visitor(request, routes_, tokens);
    // The visitor interface takes mutable nodes, hence the cast. Tokens come back in the order of
    // the walk, not yet sorted by position.
    visitor.VisitElement(const_cast<ast::GlobalCode*>(&root));
    return tokens;
}

std::vector<uint32_t> SemanticTokensProvider::Encode(std::vector<SourceSemanticToken> tokens,
                                                     const projection::ITextProjection& mapping) {
    // Entries are relative to the one before, so the order must be settled first. The sort is
    // stable, so of several tokens with one start the one collected first wins below.
    std::stable_sort(tokens.begin(), tokens.end(),
                     [](const SourceSemanticToken& a, const SourceSemanticToken& b) { return a.Start < b.Start; });
    // Sized for the case that every token is kept, five numbers each, and cut to the written part
    // at the end.
    std::vector<uint32_t> data(tokens.size() * 5);
    const projection::TextMapping textMapping(mapping);
    std::size_t written = 0;
    std::optional<text::LinePosition> previous;
    int32_t line = 0;
    int32_t character = 0;
    for (const SourceSemanticToken& token : tokens) {
        const std::optional<text::LinePosition> position = textMapping.TryMapToSourcePosition(token.Start);
        // Skips a token with no place in the source and one at the position just written. The
        // running position stays untouched, so the next difference is still taken from the last
        // written token.
        if (!position || position->Line < 0 || (previous && *previous == *position))
            continue;
        data[written++] = static_cast<uint32_t>(position->Line - line);
        data[written++] =
            static_cast<uint32_t>(position->Line > line ? position->Character : position->Character - character);
        data[written++] = static_cast<uint32_t>(token.Length);
        data[written++] = static_cast<uint32_t>(token.Type);
        data[written++] = token.Modifiers;
        line = position->Line;
        character = position->Character;
        previous = position;
    }
    data.resize(written);
    return data;
}

std::optional<php::languageserver::protocol::SemanticTokens>
SemanticTokensProvider::ResolveTokens(const ast::GlobalCode& root, const projection::ITextProjection& mapping,
                                      int32_t colorMode, Span filter) const {
    // Switched off means no answer at all, which differs from an answer with an empty list.
    if (!enabled_)
        return std::nullopt;
    SemanticTokensRequest request;
    request.ColorMode = colorMode;
    const php::nodes::project::IProject* project = php::nodes::AstHelpers::GetProject(root.ContainingSourceUnit());
    // Keeps the tables alive for the whole walk, since the request carries only a raw pointer to
    // them. Without a project the pointer is null and class names get the plain type colour.
    const std::shared_ptr<const php::nodes::tables::ITables> tables = project ? project->Tables() : nullptr;
    request.Tables = tables.get();
    request.Filter = filter;
    php::languageserver::protocol::SemanticTokens result;
    result.data = Encode(CollectTokens(root, request), mapping);
    return result;
}

// Finds route parameters with their braces: "/users/{id}/{slug?}" gives 7..11 and 12..19. Names
// consist of ASCII letters, digits and underscores, and one question mark may follow.
std::vector<Span> SemanticTokensProvider::RouteParameters(std::u16string_view uri) {
    std::vector<Span> found;
    // Goes on right after the last opening brace, not after the match, so in "{{id}}" the inner
    // "{id}" is still found.
    for (std::size_t open = uri.find(u'{'); open != std::u16string_view::npos; open = uri.find(u'{', open + 1)) {
        std::size_t at = open + 1;
        const auto isName = [](char16_t c) {
            return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        };
        while (at < uri.size() && isName(uri[at]))
            ++at;
        // An empty name, as in "{}", is no parameter.
        if (at == open + 1)
            continue;
        if (at < uri.size() && uri[at] == u'?')
            ++at;
        // Anything else before the closing brace, such as the colon in "{id:slug}", or a missing
        // brace, rules the candidate out.
        if (at < uri.size() && uri[at] == u'}')
            found.emplace_back(static_cast<int32_t>(open), static_cast<int32_t>(at + 1 - open));
    }
    return found;
}

} // namespace quorvale::languageserver::services
