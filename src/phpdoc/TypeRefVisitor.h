// Feeds a syntax-model type reference through any type-name factory, so that a
// consumer written as a factory can also read declared types.
#pragma once

#include "phpdoc/ITypeNameFactory.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/TypeRefs.h"

#include <string>
#include <utility>
#include <vector>

namespace quorvale::php::doccomments {

/// One visitor per call, used by one thread. Indirect and anonymous class
/// references push nothing; their value is the empty result.
template <class T, class TArg>
class TypeRefVisitor final : public syntax::TreeVisitor {
public:
    using Factory = ITypeNameFactory<T, TArg>;

    // The return value says only whether a type was given. Null yields false, while a reference
    // whose handler pushes nothing, such as an indirect one, still yields true with an empty
    // result.
    static bool Parse(syntax::ast::TypeRef* type, const Factory& factory, TArg arg, T& result) {
        if (!type) {
            result = T{};
            return false;
        }
        TypeRefVisitor visitor(factory, arg);
        result = visitor.Visit(type);
        return true;
    }

    TypeRefVisitor(const Factory& factory, TArg arg) : factory_(factory), arg_(arg) {}

    T Visit(syntax::ast::TypeRef* type) {
        if (!type)
            return T{};
        // The height before the call shows whether the handler pushed a value. Without the
        // comparison, a reference that pushes nothing would lead to a pop from an empty stack.
        // After the pop the height is back at its entry value.
        const size_t depth = stack_.size();
        type->VisitMe(*this);
        if (stack_.size() == depth)
            return T{};
        T value = std::move(stack_.back());
        stack_.pop_back();
        return value;
    }

    void VisitPrimitiveTypeRef(syntax::ast::PrimitiveTypeRef& x) override {
        stack_.push_back(factory_.Type(arg_, x.Span(), x.SimpleName().View(), {}));
    }
    void VisitReservedTypeRef(syntax::ast::ReservedTypeRef& x) override {
        stack_.push_back(factory_.Type(arg_, x.Span(), x.Name().View(), {}));
    }
    void VisitClassTypeRef(syntax::ast::ClassTypeRef& x) override {
        // The leading backslash tells the factory that the name is already fully qualified; any
        // other name is passed on as ToString gives it.
        std::u16string name = x.ClassName().IsFullyQualifiedName() ? u"\\" : u"";
        name += x.ClassName().ToString();
        stack_.push_back(factory_.Type(arg_, x.Span(), name, {}));
    }
    void VisitTranslatedTypeRef(syntax::ast::TranslatedTypeRef& x) override {
        auto* written = x.AsWritten();
        // Reserved and indirect references are visited as they were written, so a reserved word
        // reaches the factory under its own name and an indirect one pushes nothing. The typeid
        // test matches these exact classes, not classes derived from them.
        if (written && (typeid(*written) == typeid(syntax::ast::ReservedTypeRef) ||
                        typeid(*written) == typeid(syntax::ast::IndirectTypeRef))) {
            written->VisitMe(*this);
            return;
        }
        // A translated name is passed with a leading backslash, and its span is that of the
        // written reference when there is one.
        std::u16string name = u"\\" + x.ClassName().ToString();
        stack_.push_back(factory_.Type(arg_, written ? written->Span() : x.Span(), name, {}));
    }
    void VisitNullableTypeRef(syntax::ast::NullableTypeRef& x) override {
        // A target that yields nothing still reaches Nullable, as an empty value.
        T target = Visit(x.TargetType());
        stack_.push_back(factory_.Nullable(arg_, x.Span(), std::move(target)));
    }
    void VisitMultipleTypeRef(syntax::ast::MultipleTypeRef& x) override { Join(x, false); }
    void VisitIntersectionTypeRef(syntax::ast::IntersectionTypeRef& x) override { Join(x, true); }
    void VisitIndirectTypeRef(syntax::ast::IndirectTypeRef&) override {}
    void VisitAnonymousTypeRef(syntax::ast::AnonymousTypeRef&) override {}

private:
    // Folds the members from the left, so A|B|C becomes Union(Union(A, B), C). A single member is
    // pushed as it is, without a call to Union or Intersection.
    void Join(syntax::ast::MultipleTypeRef& x, bool intersection) {
        const auto members = x.MultipleTypes();
        if (members.empty()) {
            stack_.push_back(T{});
            return;
        }
        T value = Visit(members[0]);
        for (size_t i = 1; i < members.size(); ++i) {
            T right = Visit(members[i]);
            value = intersection ? factory_.Intersection(arg_, std::move(value), std::move(right))
                                 : factory_.Union(arg_, std::move(value), std::move(right));
        }
        stack_.push_back(std::move(value));
    }

    const Factory& factory_;
    std::vector<T> stack_;
    TArg arg_;
};

} // namespace quorvale::php::doccomments
