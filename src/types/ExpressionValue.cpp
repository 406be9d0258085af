#include "types/ExpressionValue.h"

#include "syntax/SourceUnit.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "text/SharedSlot.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/PublishedArena.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis {

namespace ast = syntax::ast;

namespace {

/// A value analysis found for an expression, replaced as a whole.
class StoredValue final : public syntax::PropertyObject {
public:
    text::SharedSlot<ExpressionValue::Value> Value{nullptr};
};

StoredValue& GetOrAddStored(ast::Expression& expression) {
    return PublishedArena::GetOrAddProperty<StoredValue>(expression);
}

bool IsLiteral(const ast::Expression* e) noexcept {
    switch (e->Operation()) {
    case ast::Operations::NullLiteral:
    case ast::Operations::BoolLiteral:
    case ast::Operations::LongIntLiteral:
    case ast::Operations::DoubleLiteral:
    case ast::Operations::StringLiteral:
    case ast::Operations::BinaryStringLiteral:
        return true;
    default:
        return false;
    }
}

bool TryGetStoredValue(const ast::Expression* e, ExpressionValue::Value& value) {
    const auto* stored = e->GetProperty<StoredValue>();
    if (!stored)
        return false;
    auto current = stored->Value.Load();
    if (!current)
        return false;
    value = *current;
    return true;
}

constexpr size_t MaxLiteralLength = 256;
constexpr size_t MaxFoldedLength = 31;

bool TryGetDirectValue(const ast::Expression* e, ExpressionValue::Value& value) {
    if (!IsLiteral(e) && TryGetStoredValue(e, value))
        return true;
    switch (e->Operation()) {
    case ast::Operations::NullLiteral:
        value = std::monostate{};
        return true;
    case ast::Operations::BoolLiteral:
        value = ast::NodeCast<ast::BoolLiteral>(e)->Value();
        return true;
    case ast::Operations::LongIntLiteral:
        value = ast::NodeCast<ast::LongIntLiteral>(e)->Value();
        return true;
    case ast::Operations::DoubleLiteral:
        value = ast::NodeCast<ast::DoubleLiteral>(e)->Value();
        return true;
    case ast::Operations::StringLiteral: {
        std::u16string text = ast::NodeCast<ast::StringLiteral>(e)->ToString();
        if (text.size() > MaxLiteralLength)
            return false;
        value = std::move(text);
        return true;
    }
    case ast::Operations::BinaryStringLiteral: {
        const auto bytes = ast::NodeCast<ast::BinaryStringLiteral>(e)->Value();
        value = text::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return true;
    }
    case ast::Operations::GlobalConstUse: {
        // The parser reads null, true and false as constants; PHP does not let
        // a namespace redefine them.
        const syntax::QualifiedName& name = ast::NodeCast<ast::GlobalConstUse>(e)->FullName().UntranslatedName();
        if (!name.IsSimpleName())
            return false;
        const std::u16string_view text = name.Name().View();
        if (text::EqualsIgnoreAsciiCase(text, u"null"))
            value = std::monostate{};
        else if (text::EqualsIgnoreAsciiCase(text, u"true"))
            value = true;
        else if (text::EqualsIgnoreAsciiCase(text, u"false"))
            value = false;
        else
            return false;
        return true;
    }
    case ast::Operations::ClassConstUse: {
        // `X::class` comes from the parser as a class constant named "class".
        const ast::TypeRef* target = nullptr;
        if (const auto* pseudo = ast::NodeCast<ast::PseudoClassConstUse>(e)) {
            if (pseudo->Type() == ast::PseudoClassConstUse::Types::Class)
                target = pseudo->TargetType();
        } else if (const auto* constant = ast::NodeCast<ast::DirectClassConstUse>(e)) {
            if (text::EqualsIgnoreAsciiCase(constant->Name().View(), u"class"))
                target = constant->TargetType();
        }
        if (const auto* named = ast::NodeCast<ast::ClassTypeRef>(target)) {
            value = named->ClassName().ToString();
            return true;
        }
        if (const auto* translated = ast::NodeCast<ast::TranslatedTypeRef>(target)) {
            value = translated->ClassName().ToString();
            return true;
        }
        return false;
    }
    case ast::Operations::PseudoConstUse: {
        // __DIR__ is the directory of the file; a path without a folder
        // (code that is not a file) has none.
        const auto* pseudo = ast::NodeCast<ast::PseudoConstUse>(e);
        if (!pseudo || pseudo->Type() != ast::PseudoConstUse::Types::Dir)
            return false;
        const syntax::SourceUnit* unit = e->ContainingSourceUnit();
        if (!unit)
            return false;
        const std::u16string_view path = unit->FilePath();
        const std::size_t slash = path.find_last_of(u"/\\");
        if (slash == std::u16string_view::npos)
            return false;
        value = std::u16string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
        return true;
    }
    default:
        return false;
    }
}

bool IsConcat(const ast::Expression* e) noexcept {
    return e->Operation() == ast::Operations::Concat || e->Operation() == ast::Operations::ConcatN;
}

// Joins the string values of a concatenation; false when a part has none or
// the folded text grows too long.
bool Append(std::u16string& text, bool& started, ExpressionValue::Value part) {
    auto* s = std::get_if<std::u16string>(&part);
    if (!s)
        return false;
    if (!started) {
        text = std::move(*s);
        started = true;
        return true;
    }
    if (text.size() + s->size() > MaxFoldedLength)
        return false;
    text += *s;
    return true;
}

// Parentheses and other delimiters do not change a value.
const ast::Expression* Unwrap(const ast::Expression* e) noexcept {
    while (e && e->Operation() == ast::Operations::Parenthesis)
        e = static_cast<const ast::EncapsedExpression*>(e)->Expression();
    return e;
}

} // namespace

bool ExpressionValue::TryGetValue(const ast::Expression* expression, Value& value) {
    expression = Unwrap(expression);
    if (!expression)
        return false;
    if (!IsConcat(expression))
        return TryGetDirectValue(expression, value);
    if (TryGetStoredValue(expression, value))
        return true;

    // Concatenation chains may be thousands of parts long: walk them with an
    // explicit stack, left to right.
    std::vector<const ast::Expression*> pending{expression};
    std::u16string text;
    bool started = false;
    while (!pending.empty()) {
        const ast::Expression* e = Unwrap(pending.back());
        pending.pop_back();
        if (e == nullptr)
            return false;
        if (e->Operation() == ast::Operations::Concat) {
            const auto* binary = static_cast<const ast::BinaryEx*>(ast::NodeCast<ast::BinaryEx>(e));
            pending.push_back(binary->Right());
            pending.push_back(binary->Left());
        } else if (e->Operation() == ast::Operations::ConcatN) {
            const auto parts = ast::NodeCast<ast::ConcatEx>(e)->Expressions();
            for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                pending.push_back(*it);
        } else {
            Value part;
            if (!TryGetDirectValue(e, part) || !Append(text, started, std::move(part)))
                return false;
        }
    }
    if (!started)
        return false;
    value = std::move(text);
    return true;
}

std::optional<ExpressionValue::Value> ExpressionValue::GetStoredValue(const ast::Expression* expression) {
    Value value;
    if (!expression || !TryGetStoredValue(expression, value))
        return std::nullopt;
    return value;
}

void ExpressionValue::SetValue(ast::Expression* expression, const Value& value) {
    if (!expression || IsLiteral(expression))
        return;
    GetOrAddStored(*expression).Value.Store(std::make_shared<const Value>(value));
}

void ExpressionValue::RemoveValue(ast::Expression* expression) {
    if (!expression)
        return;
    if (auto* stored = expression->GetProperty<StoredValue>())
        stored->Value.Store(nullptr);
}

std::optional<ExpressionValue::Value> ExpressionValue::GetValue(const ast::Expression* expression) {
    Value value;
    if (TryGetValue(expression, value))
        return value;
    return std::nullopt;
}

bool ExpressionValue::IsNullValue(const ast::Expression* expression) {
    Value value;
    return TryGetValue(expression, value) && std::holds_alternative<std::monostate>(value);
}

bool ExpressionValue::IsSameInstance(const Value& a, const Value& b) noexcept {
    if (a.index() != b.index())
        return false;
    switch (a.index()) {
    case 0:
        return true;
    case 1: {
        const int64_t n = std::get<int64_t>(a);
        return n == std::get<int64_t>(b) && (n == 0 || n == 1 || n == 7 || n == 8);
    }
    case 3:
        return std::get<bool>(a) == std::get<bool>(b);
    default:
        return false;
    }
}

bool ExpressionValue::ObjectToBool(const Value& value) noexcept {
    switch (value.index()) {
    case 0:
        return false;
    case 1:
        return std::get<int64_t>(value) != 0;
    case 2:
        return std::get<double>(value) != 0.0;
    case 3:
        return std::get<bool>(value);
    default:
        return StringToBoolean(std::get<std::u16string>(value));
    }
}

} // namespace quorvale::php::controlflow::analysis
