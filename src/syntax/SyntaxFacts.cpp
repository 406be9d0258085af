/*
 * Answers questions about PHP syntax without keeping any state. One group of functions maps
 * between tokens, modifiers, operations and their texts through switches and small tables; the
 * other inspects names and tree nodes, climbing to parents or walking down branches to find
 * conditions, spans, arguments and non-constant parts. Lookups that can fail either return a flag
 * and reset their outputs or throw an argument exception. Node pointers handed back refer to the
 * existing tree, so they are usable only as long as that tree lives.
 */
#include "syntax/SyntaxFacts.h"

#include "syntax/PHPDocBlockHelper.h"
#include "syntax/TokenTable.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <iterator>

namespace quorvale::php::syntax {

// Fails both for a token that is not in the table and for one whose entry has no fixed text.
std::u16string_view SyntaxFacts::GetTokenText(Tokens token) {
    auto* entry = detail::FindTokenEntry(token);
    if (entry == nullptr || entry->text == nullptr)
        throw ArgumentException("", "GetTokenText(" + ToString(token) + ")");
    return entry->text;
}

// Only the two lowest bits count, so other attribute bits may be set. 0 and 3 both give "public".
std::u16string_view SyntaxFacts::VisibilityString(PhpMemberAttributes attributes) noexcept {
    switch (static_cast<int32_t>(attributes) & 3) {
    case 1:
        return u"private";
    case 2:
        return u"protected";
    default:
        return u"public";
    }
}

// Set-visibility is a kind apart from plain visibility, so the two modifiers in "public
// private(set)" do not fall into the same kind, while "static" and "readonly" do.
ModifierKind SyntaxFacts::GetModifierKind(Tokens token) noexcept {
    switch (token) {
    case Tokens::T_PUBLIC_SET:
    case Tokens::T_PROTECTED_SET:
    case Tokens::T_PRIVATE_SET:
        return ModifierKind::SetVisibility;
    case Tokens::T_PUBLIC:
    case Tokens::T_PRIVATE:
    case Tokens::T_PROTECTED:
        return ModifierKind::Visibility;
    case Tokens::T_FINAL:
    case Tokens::T_ABSTRACT:
        return ModifierKind::Inheritance;
    case Tokens::T_STATIC:
    case Tokens::T_READONLY:
        return ModifierKind::Storage;
    default:
        return ModifierKind::None;
    }
}

namespace {

struct ModifierWord {
    std::u16string_view text;
    Tokens token;
};

// The asymmetric forms are single words here, parentheses included and without inner spaces, so
// "private (set)" finds no entry.
constexpr ModifierWord ModifierWords[] = {
    {u"final", Tokens::T_FINAL},
    {u"public", Tokens::T_PUBLIC},
    {u"static", Tokens::T_STATIC},
    {u"private", Tokens::T_PRIVATE},
    {u"abstract", Tokens::T_ABSTRACT},
    {u"readonly", Tokens::T_READONLY},
    {u"protected", Tokens::T_PROTECTED},
    {u"public(set)", Tokens::T_PUBLIC_SET},
    {u"private(set)", Tokens::T_PRIVATE_SET},
    {u"protected(set)", Tokens::T_PROTECTED_SET},
};

} // namespace

// Compares the whole text with each word, so "public(set)" is not taken for "public". The kind
// comes from GetModifierKind, which therefore needs a case for each token in the table. On failure
// the outputs are END and None.
bool SyntaxFacts::TryGetModifierKind(std::u16string_view text, Tokens& token, ModifierKind& kind) noexcept {
    for (const auto& word : ModifierWords) {
        // PHP keywords ignore ASCII letter case only.
        if (text::EqualsIgnoreAsciiCase(text, word.text)) {
            token = word.token;
            kind = GetModifierKind(word.token);
            return true;
        }
    }
    token = Tokens::END;
    kind = ModifierKind::None;
    return false;
}

// The table position is the numeric value of the kind, so a kind added to or moved in the
// enumeration needs the same change here.
bool SyntaxFacts::TryGetPseudoConstUseToken(ast::PseudoConstUseTypes type, Tokens& token) noexcept {
    // Indexed by the kind: Line, File, Class, Trait, Function, Method, Property, Namespace, Dir.
    constexpr Tokens ByType[] = {Tokens::T_LINE,       Tokens::T_FILE,   Tokens::T_CLASS_C,
                                 Tokens::T_TRAIT_C,    Tokens::T_FUNC_C, Tokens::T_METHOD_C,
                                 Tokens::T_PROPERTY_C, Tokens::T_NS_C,   Tokens::T_DIR};
    // The unsigned cast turns a negative value into a very large one, so the single comparison
    // below rejects both ends of the range.
    auto index = static_cast<uint32_t>(type);
    if (index >= std::size(ByType)) {
        token = Tokens::END;
        return false;
    }
    token = ByType[index];
    return true;
}

// The token needs no initial value because the Try form writes it on both of its paths.
Tokens SyntaxFacts::GetPseudoConstUseToken(ast::PseudoConstUseTypes type) {
    Tokens token;
    if (!TryGetPseudoConstUseToken(type, token))
        throw ArgumentException("type");
    return token;
}

// Several operations share a token, so the mapping cannot be reversed: unary and binary plus both
// give T_PLUS, and the integer casts of every width give T_INT_CAST. An operation without a case
// here is an argument error.
Tokens SyntaxFacts::GetOperationToken(ast::Operations operation) {
    using O = ast::Operations;
    using T = Tokens;
    switch (operation) {
    case O::Plus:
    case O::Add:
        return T::T_PLUS;
    case O::Minus:
    case O::Sub:
        return T::T_MINUS;
    case O::LogicNegation:
        return T::T_EXCLAM;
    case O::BitNegation:
        return T::T_TILDE;
    case O::AtSign:
        return T::T_AT;
    case O::Print:
        return T::T_PRINT;
    case O::Clone:
        return T::T_CLONE;
    case O::Match:
        return T::T_MATCH;
    case O::BoolCast:
        return T::T_BOOL_CAST;
    case O::Int8Cast:
    case O::Int16Cast:
    case O::Int32Cast:
    case O::Int64Cast:
    case O::UInt8Cast:
    case O::UInt16Cast:
    case O::UInt32Cast:
    case O::UInt64Cast:
        return T::T_INT_CAST;
    case O::DoubleCast:
    case O::FloatCast:
    case O::DecimalCast:
        return T::T_DOUBLE_CAST;
    case O::StringCast:
    case O::BinaryCast:
    case O::UnicodeCast:
        return T::T_STRING_CAST;
    case O::ObjectCast:
        return T::T_OBJECT_CAST;
    case O::ArrayCast:
        return T::T_ARRAY_CAST;
    case O::UnsetCast:
        return T::T_UNSET_CAST;
    case O::VoidCast:
        return T::T_VOID_CAST;
    case O::Xor:
        return T::T_LOGICAL_XOR;
    // The symbolic forms stand for "or" and "and", so a source that used the word operators is not
    // reproduced exactly. Exclusive or has only a word form in PHP.
    case O::Or:
        return T::T_BOOLEAN_OR;
    case O::And:
        return T::T_BOOLEAN_AND;
    case O::BitOr:
        return T::T_PIPE;
    case O::BitXor:
        return T::T_CARET;
    // PHP has two ampersand tokens, told apart by what follows in the source. The operation does
    // not know that, so this one is used for every bitwise and.
    case O::BitAnd:
        return T::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG;
    case O::Equal:
        return T::T_IS_EQUAL;
    case O::NotEqual:
        return T::T_IS_NOT_EQUAL;
    case O::Identical:
        return T::T_IS_IDENTICAL;
    case O::NotIdentical:
        return T::T_IS_NOT_IDENTICAL;
    case O::LessThan:
        return T::T_LT;
    case O::GreaterThan:
        return T::T_GT;
    case O::LessThanOrEqual:
        return T::T_IS_SMALLER_OR_EQUAL;
    case O::GreaterThanOrEqual:
        return T::T_IS_GREATER_OR_EQUAL;
    case O::ShiftLeft:
        return T::T_SL;
    case O::ShiftRight:
        return T::T_SR;
    case O::Mul:
        return T::T_MUL;
    case O::Div:
        return T::T_SLASH;
    case O::Mod:
        return T::T_PERCENT;
    case O::Pow:
        return T::T_POW;
    case O::Concat:
        return T::T_DOT;
    case O::Spaceship:
        return T::T_SPACESHIP;
    case O::Coalesce:
        return T::T_COALESCE;
    case O::Pipe:
        return T::T_PIPE_OPERATOR;
    case O::List:
        return T::T_LIST;
    // Assignment by reference gives only the equals sign; the ampersand has to be written
    // separately.
    case O::AssignRef:
    case O::AssignValue:
        return T::T_EQ;
    case O::AssignAdd:
        return T::T_PLUS_EQUAL;
    case O::AssignSub:
        return T::T_MINUS_EQUAL;
    case O::AssignMul:
        return T::T_MUL_EQUAL;
    case O::AssignPow:
        return T::T_POW_EQUAL;
    case O::AssignDiv:
        return T::T_DIV_EQUAL;
    case O::AssignMod:
        return T::T_MOD_EQUAL;
    case O::AssignAnd:
        return T::T_AND_EQUAL;
    case O::AssignOr:
        return T::T_OR_EQUAL;
    case O::AssignXor:
        return T::T_XOR_EQUAL;
    case O::AssignShiftLeft:
        return T::T_SL_EQUAL;
    case O::AssignShiftRight:
        return T::T_SR_EQUAL;
    case O::AssignAppend:
        return T::T_CONCAT_EQUAL;
    case O::AssignCoalesce:
        return T::T_COALESCE_EQUAL;
    case O::Array:
        return T::T_ARRAY;
    default:
        throw ArgumentException("operation");
    }
}

// Other kinds give an empty text, as a PHP "use" of a class has no keyword after it.
std::u16string_view SyntaxFacts::GetAliasKindText(AliasKind kind) noexcept {
    switch (kind) {
    case AliasKind::Function:
        return u"function";
    case AliasKind::Constant:
        return u"const";
    default:
        return u"";
    }
}

// Facts over names and tree nodes.

namespace {
// ASCII is decided without the Unicode tables; beyond it any character ICU counts as a letter is
// accepted. Digits are not, so the caller must deal with them first.
bool IsIdentifierStart(char32_t c) noexcept {
    if (c < 128)
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return u_isalpha(static_cast<UChar32>(c)) != 0;
}
} // namespace

// A digit is refused only at the start of a segment: "a1" passes and "1a" fails, and with
// backslashes allowed "A\1b" fails too, since each backslash starts a new segment. A leading
// backslash is then accepted, as in "\Foo".
bool SyntaxFacts::IsValidIdentifier(std::u16string_view text, bool allowBackslash) noexcept {
    if (text.empty())
        return false;
    bool segmentStart = true;
    int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // Reads a whole code point and advances the index itself, which is why the loop header has
        // no increment. A surrogate pair is judged as one character, and an unpaired surrogate is
        // no letter and is refused.
        U16_NEXT(text.data(), i, length, c);
        if (c == '\\') {
            if (!allowBackslash)
                return false;
            segmentStart = true;
            continue;
        }
        if (c >= '0' && c <= '9') {
            if (segmentStart)
                return false;
            continue;
        }
        if (!IsIdentifierStart(static_cast<char32_t>(c)))
            return false;
        segmentStart = false;
    }
    return true;
}

// Each part must be a single segment, so backslashes are refused inside parts. A name without a
// namespace array is invalid, which differs from one whose array is empty.
bool SyntaxFacts::IsValid(const QualifiedName& name) noexcept {
    if (!IsValidIdentifier(name.Name().View(), false) || !name.NamespacesArray())
        return false;
    for (const Name& part : name.Namespaces())
        if (!IsValidIdentifier(part.View(), false))
            return false;
    return true;
}

bool SyntaxFacts::IsEmpty(const QualifiedName& name) noexcept {
    return name.Namespaces().empty() && name.Name().View().empty();
}

// Climbs from the element until some "if" holds the current node as the statement of a branch, so
// the nearest enclosing "if" wins. The search ends at the first enclosing function declaration or
// at the root. For an "else" branch the result is true with a null condition, so callers must not
// take null for "not conditional".
bool SyntaxFacts::IsConditional(const ast::LangElement* element, ast::Expression*& condition) {
    condition = nullptr;
    for (const ast::LangElement* current = element; current;) {
        const ast::LangElement* parent = current->ContainingElement();
        if (!parent || query::QueryExtensions::IsFunctionDeclaration(parent))
            return false;
        if (auto* ifStmt = dynamic_cast<const ast::IfStmt*>(parent)) {
            for (auto* branch = ifStmt->Conditions(); branch; branch = branch->Next()) {
                // An element inside the condition itself matches no branch statement, so that "if"
                // is passed over and the climb goes on.
                if (branch->Statement() == current) {
                    condition = branch->Condition();
                    return true;
                }
            }
        }
        current = parent;
    }
    return false;
}

// Treats "else if" written as two words like "elseif". For "if (a) … else if (b) … else …" the
// result has three entries: a, b and the final else.
std::vector<ast::ConditionalStmt*> SyntaxFacts::FlatternConditions(const ast::IfStmt* stmt) {
    if (!stmt)
        throw ArgumentNullException("stmt");
    std::vector<ast::ConditionalStmt*> result;
    for (auto* branch = stmt->Conditions(); branch;) {
        // An else whose statement is directly another "if" is replaced by the branches of that
        // inner one and is not listed itself. An "if" wrapped in a block stays hidden behind its
        // else.
        if (!branch->Condition()) {
            if (auto* inner = dynamic_cast<const ast::IfStmt*>(branch->Statement())) {
                branch = inner->Conditions();
                continue;
            }
        }
        result.push_back(branch);
        branch = branch->Next();
    }
    return result;
}

// Covers the branch up to where its statement begins, spaces included: for "if ($a) {" starting at
// 0 the statement starts at 8, giving 0 to 8. Without a statement the span is empty but keeps its
// position.
Span SyntaxFacts::HeaderSpan(const ast::ConditionalStmt* stmt) {
    if (!stmt)
        throw ArgumentNullException("stmt");
    if (!stmt->Statement())
        return Span(stmt->Span().Start(), 0);
    return Span::FromBounds(stmt->Span().Start(), stmt->Statement()->Span().Start());
}

// Recognises "X::class" in both shapes the tree can give it: the pseudo constant, and an ordinary
// class constant named "class". A null expression fails both casts and gives false.
bool SyntaxFacts::IsClassConstUse(const ast::Expression* expression, ast::TypeRef*& type) {
    type = nullptr;
    if (auto* pseudo = dynamic_cast<const ast::PseudoClassConstUse*>(expression)) {
        if (pseudo->Type() != ast::PseudoClassConstUse::Types::Class)
            return false;
        type = pseudo->TargetType();
        return true;
    }
    if (auto* direct = dynamic_cast<const ast::DirectClassConstUse*>(expression)) {
        if (direct->Name().View() != u"class")
            return false;
        type = direct->TargetType();
        return true;
    }
    return false;
}

// Moves only the start, never the end. An element at 40 to 90 with an attribute at 30 and a doc
// comment at 10 gives 10 to 90. Taking the minimum each time makes the order of attributes and
// comment irrelevant. Only the first attribute group is looked at, so it must be the earliest one.
Span SyntaxFacts::SpanWithAttributesAndDocBlock(const ast::LangElement* element) {
    Span span = element->Span();
    int32_t start = span.Start();
    auto groups = ast::AstExtensions::GetAttributes(*element);
    if (!groups.empty() && groups.front() && groups.front()->Span().IsValid())
        start = std::min(start, groups.front()->Span().Start());
    if (auto* doc = dynamic_cast<const ast::LangElement*>(PHPDocBlockHelper::GetPHPDoc(element))) {
        Span docSpan = doc->Span();
        if (docSpan.IsValid())
            start = std::min(start, docSpan.Start());
    }
    return Span::FromBounds(start, span.End());
}

// Declarations and parameters are widened by the method above, which relies on the validity test
// made here first.
Span SyntaxFacts::EntireSpan(const ast::LangElement* element) {
    Span span = element->Span();
    if (!span.IsValid())
        return span;
    if (dynamic_cast<const ast::VarLikeConstructUse*>(element))
        return span;
    if (dynamic_cast<const ast::TypeMemberDecl*>(element) || dynamic_cast<const ast::TypeDecl*>(element) ||
        dynamic_cast<const ast::FunctionDecl*>(element) || dynamic_cast<const ast::FormalParam*>(element))
        return SpanWithAttributesAndDocBlock(element);
    if (auto* ns = dynamic_cast<const ast::NamespaceDecl*>(element); ns && ns->Body()) {
        // The body may reach past the declaration's own span: 0 to 12 with a body of 14 to 50
        // gives 0 to 50. Taking the maximum keeps the span from shrinking when the body ends
        // earlier.
        Span body = ns->Body()->Span();
        return Span::FromBounds(span.Start(), body.IsValid() ? std::max(span.End(), body.End()) : span.End());
    }
    return span;
}

// The length comes from the name text, not from the reference's own span.
Span SyntaxFacts::PropertyNameSpan(const VariableNameRef* name) {
    if (!name || name->Name().View().empty())
        return Span::Invalid();
    return Span(name->Span().Start(), static_cast<int32_t>(name->Name().View().size()));
}

// A property is found through the parent, so the element must be a direct child of the
// declaration; a parameter is matched by the element itself. Both outputs are cleared first, so
// after a false result they hold nothing.
bool SyntaxFacts::TryGetPropertyDesc(const ast::LangElement* element, std::optional<VariableNameRef>& name,
                                     ast::TypeRef*& type) {
    name.reset();
    type = nullptr;
    if (!element)
        return false;
    if (auto* property = dynamic_cast<const ast::PropertyDecl*>(element->ContainingElement())) {
        name = property->Name();
        type = property->Type();
        return true;
    }
    if (auto* parameter = dynamic_cast<const ast::FormalParam*>(element)) {
        name = parameter->NameReference();
        type = parameter->TypeHint();
        return true;
    }
    return false;
}

// An unnamed argument at the expected position wins; otherwise the named arguments are searched by
// exact name. For f(b: 2, a: 1), asking for "a" at position 0 meets a named argument there and
// finds index 1. A negative position searches by name only.
int32_t SyntaxFacts::FindArgument(std::span<const ast::ActualParam> arguments, std::u16string_view name,
                                  int32_t position) noexcept {
    if (arguments.empty())
        return -1;
    if (position >= 0 && position < static_cast<int32_t>(arguments.size()) && !arguments[position].Named())
        return position;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const ast::NamedArgument* named = arguments[i].Named();
        if (named && named->Name.Name().View() == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Takes position and name in the opposite order to FindArgument. Null means that no argument
// matched.
ast::Expression* SyntaxFacts::GetParamExpr(std::span<const ast::ActualParam> arguments, int32_t position,
                                           std::u16string_view name) noexcept {
    int32_t index = FindArgument(arguments, name, position);
    return index < 0 ? nullptr : arguments[index].Expression();
}

// Only a static closure that captures nothing qualifies; an arrow function is refused even when
// static.
bool SyntaxFacts::IsConstantExpression(const ast::LambdaFunctionExpr* lambda) {
    if (!lambda)
        throw ArgumentNullException("lambda");
    return lambda->IsStatic() && lambda->UseVariables().empty() && !dynamic_cast<const ast::ArrowFunctionExpr*>(lambda);
}

// Collects all offending nodes instead of stopping at the first, and discards what the list held
// before. For "$a + 1" the list receives the node of $a.
bool SyntaxFacts::IsConstantExpression(ast::LangElement* element, std::vector<ast::LangElement*>& offending) {
    offending.clear();
    if (!element || dynamic_cast<ast::Statement*>(element) || dynamic_cast<ast::GlobalConstUse*>(element))
        return true;
    // A closure given as the root is judged by its own form alone, and its body is not scanned.
    if (auto* lambda = dynamic_cast<ast::LambdaFunctionExpr*>(element)) {
        if (!IsConstantExpression(lambda))
            offending.push_back(element);
        return offending.empty();
    }
    for (ast::LangElement* e : query::QueryExtensions::ElementsInScope<ast::LangElement>(element)) {
        if (auto* lambda = dynamic_cast<ast::LambdaFunctionExpr*>(e)) {
            if (!IsConstantExpression(lambda))
                offending.push_back(e);
            continue;
        }
        if (auto* expression = dynamic_cast<ast::Expression*>(e)) {
            switch (expression->Operation()) {
            case ast::Operations::IndirectVarUse:
            case ast::Operations::IndirectStaticFieldUse:
            case ast::Operations::IndirectCall:
            case ast::Operations::IndirectStaticCall:
            case ast::Operations::ArrowFunc:
                offending.push_back(e);
                // Continues the element loop, not the switch, so a node already listed is not
                // tested again and added twice.
                continue;
            default:
                break;
            }
            // A variable node that is a member of something else is a property access and is not
            // reported itself.
            if (auto* variable = dynamic_cast<ast::DirectVarUse*>(e); variable && !variable->IsMemberOf())
                offending.push_back(e);
            continue;
        }
        // The type "static" is known only at run time, through late static binding, so it cannot
        // be part of a constant.
        if (auto* reserved = dynamic_cast<ast::ReservedTypeRef*>(e);
            reserved && reserved->Type() == ast::ReservedTypeRef::ReservedType::Static)
            offending.push_back(e);
    }
    return offending.empty();
}

} // namespace quorvale::php::syntax
