/*
 * Packs several kinds of parser value into one cell made of a 64-bit scalar, two pointers and a
 * flags byte, and unpacks them again. Each setter has a matching reader that must agree with it on
 * what every field means, so a cell has to be read as the kind last stored. The setters for names,
 * anonymous classes and variables keep addresses only, so what they point to must outlive the
 * read.
 */
#include "syntax/SemanticValueType.h"

#include "text/Exceptions.h"

namespace quorvale::php::syntax {

namespace {
// Start takes the low 32 bits and length the high 32: start 5 with length 3 gives
// 0x0000000300000005. Going through uint32_t keeps a negative start from spreading its sign into
// the length half.
int64_t PackSpan(syntax::Span span) noexcept {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(span.Start())) |
                                (static_cast<uint64_t>(static_cast<uint32_t>(span.Length())) << 32));
}
syntax::Span UnpackSpan(int64_t scalar) {
    auto start = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(scalar)));
    auto length = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(scalar) >> 32));
    // A negative length reads back as the invalid span, whatever start was stored.
    if (length < 0)
        return syntax::Span::Invalid();
    return syntax::Span(start, length);
}
} // namespace

void SemanticValueType::SetQualifiedNameReference(syntax::Span span, const QualifiedName& name) noexcept {
    scalar_ = PackSpan(span);
    refs_.First = &name.Name().Value();
    // A zero-value name has no array, so null is stored here and QualifiedNameReference later
    // throws for it.
    refs_.Second = name.NamespacesArray().get();
    refs_.Flags = name.IsFullyQualifiedName() ? 1 : 0;
#if QV_CHECKED_VALUE_CELL
    refs_.FirstType = &typeid(text::SharedString);
    refs_.SecondType = &typeid(std::vector<Name>);
#endif
}

std::pair<syntax::Span, QualifiedName> SemanticValueType::QualifiedNameReference() const {
    auto* text = Get<const text::SharedString>();
    auto* parts = GetSecond<const std::vector<Name>>();
    if (!text || text->IsNull())
        throw ArgumentNullException("name");
    if (!parts)
        throw ArgumentNullException("namespaces");
    // Passing *parts copies the list, so the result does not share the array the cell points to.
    return {UnpackSpan(scalar_), QualifiedName(Name(*text), *parts, refs_.Flags != 0)};
}

void SemanticValueType::SetParam(const ast::ActualParam& param) {
    // Checked before any field is written, so a throw leaves the cell as it was.
    if (param.Start() < 0)
        throw ArgumentOutOfRangeException("start");
    if (param.Named())
        SetObject(param.Named());
    else
        SetObject(param.Expression());
    // First holds either a named argument or an expression, and NamedFlag is what tells Param
    // which type to read.
    refs_.Flags = static_cast<uint8_t>(param.ArgumentFlags() | (param.Named() ? NamedFlag : 0));
    scalar_ = PackSpan(syntax::Span(param.Start(), 0));
}

ast::ActualParam SemanticValueType::Param() const {
    int32_t start = UnpackSpan(scalar_).Start();
    // NamedFlag belongs to the cell, so it is masked out before the flags go back to the
    // parameter.
    if (refs_.Flags & NamedFlag)
        return ast::ActualParam(start, Get<const ast::NamedArgument>(), static_cast<uint8_t>(refs_.Flags & ~NamedFlag));
    return ast::ActualParam(start, Get<ast::Expression>(), refs_.Flags);
}

void SemanticValueType::SetItem(const ast::ArrayItem& item) noexcept {
    refs_.First = item.Index() ? Erase(item.Index()) : nullptr;
    refs_.Second = item.Value() ? Erase(item.Value()) : nullptr;
    refs_.Flags = static_cast<uint8_t>(item.ItemKind());
#if QV_CHECKED_VALUE_CELL
    // Both tags are set even when a pointer is null, as for an item without an index.
    refs_.FirstType = TagOf<ast::Expression>();
    refs_.SecondType = TagOf<ast::Expression>();
#endif
}

ast::ArrayItem SemanticValueType::Item() const {
    return ast::ArrayItem::CreateFromCompressed(Get<ast::Expression>(), GetSecond<ast::Expression>(), refs_.Flags);
}

void SemanticValueType::SetAnonymousClass(const AnonymousClass& value) noexcept {
    scalar_ = PackSpan(value.ArgumentsSpan);
    refs_.First = Erase(value.Declaration);
    refs_.Second = value.Arguments;
    refs_.Flags = 0;
#if QV_CHECKED_VALUE_CELL
    refs_.FirstType = TagOf<ast::TypeRef>();
    refs_.SecondType = TagOf<const std::vector<ast::ActualParam>>();
#endif
}

AnonymousClass SemanticValueType::GetAnonymousClass() const {
    return {Get<ast::TypeRef>(), GetSecond<const std::vector<ast::ActualParam>>(), UnpackSpan(scalar_)};
}

void SemanticValueType::SetVariableName(syntax::Span span, const std::u16string* name,
                                        ast::Expression* initializer) noexcept {
    scalar_ = PackSpan(span);
    refs_.First = name;
    refs_.Second = Erase(initializer);
    refs_.Flags = 0;
#if QV_CHECKED_VALUE_CELL
    refs_.FirstType = TagOf<const std::u16string>();
    refs_.SecondType = TagOf<ast::Expression>();
#endif
}

VariableNameValue SemanticValueType::GetVariableName() const {
    const std::u16string* name = Get<const std::u16string>();
    // A null name pointer reads as the empty name.
    return GetVariableName(VariableName(name ? std::u16string_view(*name) : u""));
}

VariableNameValue SemanticValueType::GetVariableName(VariableName name) const {
    syntax::Span span = UnpackSpan(scalar_);
    // An invalid span becomes the empty span at 0, unlike in the other readers, which pass it on.
    return VariableNameValue(span.IsValid() ? span : syntax::Span(0, 0), std::move(name), GetSecond<ast::Expression>());
}

} // namespace quorvale::php::syntax
