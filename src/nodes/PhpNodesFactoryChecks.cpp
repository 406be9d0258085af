// The declaration checks of the node factory: what PHP rejects or warns
// about when it compiles one file, found while the file is parsed.
#include "nodes/AstExtension.h"
#include "nodes/AstHelpers.h"
#include "nodes/EnumerableExtension.h"
#include "nodes/PhpNodesFactory.h"
#include "syntax/Errors.h"
#include "syntax/FatalErrors.h"
#include "syntax/Warnings.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Unicode.h"
#include "types/NameUtils.h"
#include "types/ReturnsStaticTag.h"
#include "types/SemanticUtils.h"
#include "types/errors/Err.h"
#include "types/errors/LegacyErrorInfo.h"

#include <string>

namespace quorvale::php::nodes {

using namespace syntax::ast;
using controlflow::analysis::errors::CommonError;
using controlflow::analysis::errors::Err;
using controlflow::analysis::helpers::ReturnsStaticTag;
using controlflow::analysis::helpers::SemanticUtils;
using quorvale::text::EqualsIgnoreAsciiCase;
using syntax::PhpMemberAttributes;
using syntax::Span;

namespace {

// True when at least one bit is shared, so a flag made of several bits would match on any one of
// them; HasAll below is the strict form.
bool Has(PhpMemberAttributes attributes, PhpMemberAttributes flag) {
    return (static_cast<int32_t>(attributes) & static_cast<int32_t>(flag)) != 0;
}

// Public is the absence of the other two, so a method written without a visibility modifier counts
// as public, as PHP treats it.
bool IsPublic(PhpMemberAttributes attributes) {
    return !Has(attributes, PhpMemberAttributes::Private) && !Has(attributes, PhpMemberAttributes::Protected);
}

/// `void`, `never` or `callable`, also as the target of a nullable type.
bool IsUnsupportedPropertyType(TypeRef* type) {
    // `?callable` is judged like `callable`: the wrapper is taken off first, because the primitive
    // test below would not see through it.
    if (auto* nullable = NodeCast<NullableTypeRef>(type))
        type = nullable->TargetType();
    auto* primitive = NodeCast<PrimitiveTypeRef>(type);
    // Class names and other types that are not primitive are accepted here.
    if (!primitive)
        return false;
    using P = PrimitiveTypeRef::PrimitiveType;
    return primitive->Type() == P::Void || primitive->Type() == P::Never || primitive->Type() == P::Callable;
}

// Looks at the type itself and does not unwrap a nullable one, so `?string` does not count as
// `string`. The checks of `__toString` and `__clone` rely on that.
bool IsPrimitive(TypeRef* type, PrimitiveTypeRef::PrimitiveType kind) {
    auto* primitive = NodeCast<PrimitiveTypeRef>(type);
    return primitive && primitive->Type() == kind;
}

// Unlike Has, wants the full set of bits: with bits 0xF0, features 0x1F0 pass but 0x70 fail, since
// 0x70 & 0xF0 is 0x70.
bool HasAll(syntax::LanguageFeatures features, int32_t bits) {
    return (static_cast<int32_t>(features) & bits) == bits;
}

std::u16string DecimalText(int32_t value) {
    const std::string digits = std::to_string(value);
    // Decimal digits are ASCII, so widening char by char gives the right UTF-16 text: 2 becomes
    // u"2".
    return std::u16string(digits.begin(), digits.end());
}

// Report takes owned strings, while names in the tree are views; this makes the copy.
std::u16string Text(std::u16string_view text) {
    return std::u16string(text);
}

} // namespace

// For messages described by the syntax layer's ErrorInfo, whose arguments are passed as views.
// Report is the counterpart for errors described by the analysis layer, which travel as a
// CommonError with owned arguments.
void PhpNodesFactory::ReportLegacy(Span span, const syntax::ErrorInfo& info,
                                   std::initializer_list<std::u16string_view> args) {
    errors_->Error(span, info, args);
}

void PhpNodesFactory::Report(const std::shared_ptr<const controlflow::analysis::errors::ErrorInfo>& info, Span span,
                             std::vector<std::u16string> args) {
    errors_->Add(CommonError(info, span, std::move(args)));
}

// Rejects promoted parameters, such as `function f(public $x)`, outside a constructor.
// Constructors are left out because CheckConstructorPromotion applies its own rules to their
// promoted parameters. A null entry in the list is skipped.
void PhpNodesFactory::CheckSignature(NodeArray<FormalParam> parameters, bool isConstructor) {
    if (isConstructor)
        return;
    for (FormalParam* parameter : parameters)
        if (parameter && parameter->IsConstructorProperty())
            Report(Err::CtorPropertyNotConstructor(), parameter->Span());
}

// A null type means none was written, which is valid for a property, so nothing is reported.
void PhpNodesFactory::CheckPropertyType(TypeRef* type) {
    if (type && IsUnsupportedPropertyType(type))
        Report(Err::UnsupportedPropertyType(), type->Span());
}

// Walks the members once, in source order, with one key set for the whole type. An insert that
// fails means the name was already taken, so the error lands on the later declaration and the
// first stays unmarked. The set is handed on through CheckMethod and CheckMagicMethod so that
// promoted constructor parameters compete with ordinary properties.
void PhpNodesFactory::CheckType(TypeDecl& type, std::u16string_view typeName, Span nameSpan) {
    if (EqualsIgnoreAsciiCase(typeName, u"self") || EqualsIgnoreAsciiCase(typeName, u"parent") ||
        EqualsIgnoreAsciiCase(typeName, u"static"))
        ReportLegacy(nameSpan, syntax::Errors::cannot_use_reserved_name, {typeName});

    const bool isInterface = Has(type.MemberAttributes(), PhpMemberAttributes::Interface);
    // The keys hold views of names in the tree, so the set must not outlive it. As the kind is
    // part of the key, a constant `A` and a property `$A` can coexist; as names are compared
    // ordinally, so can `$a` and `$A`.
    MemberKeySet keys;
    // Used for field lists and for single property declarations alike. Both are filed under the
    // FieldDecl kind, otherwise `$x` declared once in each form would not collide. The two tests
    // are independent: a repeated property in an interface gets both errors.
    const auto addField = [&](const syntax::VariableName& name, Span span) {
        if (!keys.insert(MemberKey{typeid(syntax::ast::FieldDecl), name.View()}).second)
            Report(Err::FieldRedeclared(), span, {Text(typeName), Text(name.View())});
        if (isInterface)
            Report(Err::InterfaceProperty(), span, {Text(typeName), Text(name.View())});
    };
    for (TypeMemberDecl* member : type.Members()) {
        if (auto* method = NodeCast<MethodDecl>(member)) {
            CheckMethod(type, typeName, *method, keys);
        } else if (auto* fields = NodeCast<FieldDeclList>(member)) {
            for (syntax::ast::FieldDecl* field : fields->Fields())
                addField(field->Name(), field->NameSpan());
            // The type and the modifiers belong to the whole list, so `public readonly $a, $b;`
            // yields one error, placed on `$a`. The emptiness test guards the access to element 0.
            if (!fields->Type() && Has(fields->Modifiers(), PhpMemberAttributes::ReadOnly) && !fields->Fields().empty())
                Report(Err::ReadOnlyPropertyMustHaveType(), fields->Fields()[0]->NameSpan());
        } else if (auto* property = NodeCast<syntax::ast::PropertyDecl>(member)) {
            addField(property->Name().Name(), property->Name().Span());
            if (!property->Type() && Has(property->Modifiers(), PhpMemberAttributes::ReadOnly))
                Report(Err::ReadOnlyPropertyMustHaveType(), property->Name().Span());
        } else if (auto* enumCase = NodeCast<EnumCaseDecl>(member)) {
            const std::u16string_view caseName = enumCase->Name().Name().View();
            if (!keys.insert(MemberKey{typeid(EnumCaseDecl), caseName}).second)
                Report(Err::EnumCaseRedeclared(), enumCase->Name().Span(), {Text(typeName), Text(caseName)});
        } else if (auto* constants = NodeCast<ConstDeclList>(member)) {
            for (ClassConstantDecl* constant : constants->Constants()) {
                const std::u16string_view constantName = constant->Name().View();
                if (!keys.insert(MemberKey{typeid(ClassConstantDecl), constantName}).second) {
                    // The message takes the constant as one argument: a second `X` in class `A` is
                    // reported as `A::X`.
                    const std::u16string qualified = Text(typeName) + u"::" + Text(constantName);
                    ReportLegacy(constant->NameSpan(), syntax::FatalErrors::constant_redeclared, {qualified});
                }
            }
        }
    }
}

// Checks one method in three steps: its signature, whether it returns the late-bound class, and
// whether its modifiers agree with having a body. Magic methods take a detour through
// CheckMagicMethod, and the general rules still apply to them afterwards.
void PhpNodesFactory::CheckMethod(TypeDecl& type, std::u16string_view typeName, MethodDecl& method,
                                  MemberKeySet& keys) {
    const PhpMemberAttributes typeAttributes = type.MemberAttributes();
    const PhpMemberAttributes attributes = method.Modifiers();
    const std::u16string_view methodName = method.Name().View();
    const bool isInterface = Has(typeAttributes, PhpMemberAttributes::Interface);
    const bool isTrait = Has(typeAttributes, PhpMemberAttributes::Trait);

    CheckSignature(method.Signature().Parameters, AstExtension::IsPhp5Constructor(&method));

    // A method that returns `$this` or `new static` returns the late-bound class.
    TypeRef* returnType = method.ReturnType();
    // Without a declared return type nothing rules out a late-bound result. With one, it must be
    // `self` or an interface the class itself lists.
    bool mayReturnStatic = !returnType;
    TypeRef* written = returnType;
    // The written form is needed to recognise `self`, because a translated reference may stand in
    // its place.
    if (auto* translated = NodeCast<TranslatedTypeRef>(written))
        written = translated->AsWritten();
    if (auto* reserved = NodeCast<ReservedTypeRef>(written))
        mayReturnStatic = reserved->Type() == ReservedTypeRef::ReservedType::Self;
    if (!mayReturnStatic && returnType) {
        // For `class A implements I`, a method declared `: I` may still return `$this`, so the
        // declared type does not settle the matter. Names are compared in full, and just the
        // interfaces listed on the type are looked at, not inherited ones.
        if (std::optional<syntax::QualifiedName> returned = returnType->QualifiedName())
            for (TypeRef* implemented : type.Interfaces())
                if (implemented && implemented->QualifiedName() == returned) {
                    mayReturnStatic = true;
                    break;
                }
    }
    // The method is examined only when the declared type leaves room for it; the outcome is kept
    // as a tag on the method node.
    if (mayReturnStatic && SemanticUtils::ReturnsStatic(method))
        ReturnsStaticTag::Set(&method);

    // A cheap filter by prefix. A method like `__foo` gets through, matches no branch there and
    // comes back without an error.
    if (methodName.starts_with(u"__"))
        CheckMagicMethod(type, typeName, method, keys);

    // Interface methods are abstract without saying so, which is why the type's own attribute
    // counts here.
    const bool isAbstract = Has(attributes, PhpMemberAttributes::Abstract) || isInterface;
    if (isAbstract) {
        // Traits may declare abstract methods without being abstract themselves, and an interface
        // has no need of the modifier, so both are exempt.
        if (!isInterface && !isTrait && !Has(typeAttributes, PhpMemberAttributes::Abstract))
            Report(Err::AbstractMethodInNonabstractClassError(), method.HeadingSpan(),
                   {Text(methodName), Text(typeName)});
        // A private abstract method could never be implemented by a subclass, but a class using a
        // trait can supply one, hence the exemption.
        if (Has(attributes, PhpMemberAttributes::Private) && !isTrait)
            ReportLegacy(AstExtension::ModifiersSpan(method), syntax::Errors::abstract_private_method_declared, {});
        if (Has(attributes, PhpMemberAttributes::Final))
            ReportLegacy(AstExtension::ModifiersSpan(method), syntax::Errors::abstract_final_method_declared, {});
        if (method.Body())
            ReportLegacy(method.HeadingSpan(),
                         isInterface ? syntax::Errors::interface_bodyful_method
                                     : syntax::Errors::abstract_bodyful_method,
                         {typeName, methodName});
    } else if (!method.Body()) {
        ReportLegacy(method.HeadingSpan(), syntax::Errors::nonabstract_bodyless_method, {typeName, methodName});
    }
}

// Picks the rules by name, ignoring case as PHP does for method names, and applies them through
// the small lambdas below. The branches exclude one another, and a name that matches none gets no
// check. Several errors can be reported for one method, since no rule stops the next.
void PhpNodesFactory::CheckMagicMethod(TypeDecl& type, std::u16string_view typeName, MethodDecl& method,
                                       MemberKeySet& keys) {
    const PhpMemberAttributes attributes = method.Modifiers();
    const std::u16string_view name = method.Name().View();
    const bool isStatic = Has(attributes, PhpMemberAttributes::Static);
    const Span nameSpan = method.NameReference().Span();

    // The modifiers a quick fix writes in place of the wrong ones.
    const auto mustBePublicNonStatic = [&] {
        // Built by hand instead of through ReportLegacy because the replacement text has to be
        // attached before the error is moved into the sink.
        CommonError error(controlflow::analysis::errors::LegacyErrorInfo::Get(
                              syntax::Warnings::magic_method_must_be_public_nonstatic),
                          AstExtension::ModifiersSpan(method), {Text(name)});
        error.SetText(u"public function");
        errors_->Add(std::move(error));
    };
    const auto publicNonStatic = [&] {
        if (isStatic || !IsPublic(attributes))
            mustBePublicNonStatic();
    };
    const auto exactly = [&](int32_t count) {
        const int32_t given = SemanticUtils::GetRealParamsCount(method.Signature().Parameters);
        // Zero has a message of its own that needs no number. Otherwise the expected count is the
        // last argument: `__call($name)` has 1 where 2 are wanted, so the error carries "2".
        if (count == 0) {
            if (given != 0)
                ReportLegacy(nameSpan, syntax::Errors::method_cannot_take_arguments, {typeName, name});
        } else if (given != count) {
            Report(Err::MustTakeExactlyArgs(), nameSpan, {Text(typeName), Text(name), DecimalText(count)});
        }
    };
    const auto noReturnType = [&] {
        if (method.ReturnType())
            Report(Err::MustNotDeclareReturnType(), method.ReturnType()->Span(), {Text(name)});
    };
    const auto is = [&](std::u16string_view magic) { return EqualsIgnoreAsciiCase(name, magic); };

    // Visibility is not tested, since PHP allows private and protected constructors. Promotion is
    // checked from this branch alone, so it depends on the method being named `__construct`.
    if (is(u"__construct")) {
        if (isStatic)
            ReportLegacy(method.HeadingSpan(), syntax::Errors::construct_cannot_be_static, {typeName, name});
        noReturnType();
        CheckConstructorPromotion(type, typeName, method, keys);
    } else if (is(u"__destruct")) {
        exactly(0);
        if (isStatic)
            ReportLegacy(method.HeadingSpan(), syntax::Errors::destruct_cannot_be_static, {typeName});
        noReturnType();
    } else if (is(u"__tostring")) {
        publicNonStatic();
        exactly(0);
        // A missing return type is accepted; a written one must be exactly `string`, so `?string`
        // is reported.
        if (method.ReturnType() && !IsPrimitive(method.ReturnType(), PrimitiveTypeRef::PrimitiveType::String))
            Report(Err::MethodMustReturnString(), method.ReturnType()->Span(), {Text(name)});
    } else if (is(u"__call") || is(u"__set")) {
        publicNonStatic();
        exactly(2);
    } else if (is(u"__callStatic")) {
        // The one magic method here that has to be static. A wrong visibility and a missing
        // `static` share a single warning.
        exactly(2);
        if (!isStatic || !IsPublic(attributes))
            ReportLegacy(method.HeadingSpan(), syntax::Warnings::callstat_must_be_public_static, {});
    } else if (is(u"__get") || is(u"__isset") || is(u"__unset") || is(u"__unserialize")) {
        publicNonStatic();
        exactly(1);
    } else if (is(u"__invoke")) {
        // The parameters are left free, because `__invoke` receives whatever the caller passes to
        // the object.
        publicNonStatic();
    } else if (is(u"__sleep") || is(u"__wakeup")) {
        exactly(0);
    } else if (is(u"__serialize")) {
        publicNonStatic();
        exactly(0);
    } else if (is(u"__clone")) {
        exactly(0);
        // Calls the reporting lambda directly instead of publicNonStatic: a private or protected
        // `__clone` is legal in PHP and must not be reported, while a static one must.
        if (isStatic)
            mustBePublicNonStatic();
        if (method.ReturnType() && !IsPrimitive(method.ReturnType(), PrimitiveTypeRef::PrimitiveType::Void))
            Report(Err::MethodMustNotReturnValue(), method.ReturnType()->Span(), {Text(name)});
    }
}

// A promoted parameter declares a property too, so it has to satisfy the rules for properties as
// well as those for promotion. The tests do not exclude one another, except that the two about the
// type depend on whether a hint is written.
void PhpNodesFactory::CheckConstructorPromotion(TypeDecl& type, std::u16string_view typeName, MethodDecl& method,
                                                MemberKeySet& keys) {
    const bool inAbstract = Has(method.Modifiers(), PhpMemberAttributes::Abstract) ||
                            Has(type.MemberAttributes(), PhpMemberAttributes::Interface);
    for (FormalParam* parameter : method.Signature().Parameters) {
        if (!parameter || !parameter->IsConstructorProperty())
            continue;
        TypeRef* hint = parameter->TypeHint();
        if (hint && IsUnsupportedPropertyType(hint))
            Report(Err::UnsupportedPropertyType(), hint->Span());
        if (!hint && (parameter->ParamFlags() & FormalParam::IsReadOnly) != 0)
            Report(Err::ReadOnlyPropertyMustHaveType(), parameter->NameSpan());
        if (parameter->IsVariadicParam())
            Report(Err::CtorPropertyVariadic(), parameter->Span());
        if (inAbstract)
            Report(Err::CtorPropertyInAbstractMember(), parameter->Span());
        const std::u16string_view name = parameter->Name().View();
        // Uses the FieldDecl kind and the set filled by CheckType, so `public $x;` followed by
        // `__construct(public $x)` is an error on the parameter. If the constructor comes first,
        // the later field gets the error instead.
        if (!keys.insert(MemberKey{typeid(syntax::ast::FieldDecl), name}).second)
            Report(Err::FieldRedeclared(), parameter->NameSpan(), {Text(typeName), Text(name)});
    }
}

// Works on the lists collected for the whole file, not on one declaration. It needs the finished
// tree, because names and aliases are resolved through the enclosing namespace, which a node does
// not have yet while it is being created.
void PhpNodesFactory::CheckDuplicates() {
    using Enumerable = ::php::kestrune::language::nodes::EnumerableExtension;
    std::vector<FunctionDecl*> functions;
    for (FunctionDecl* function : functions_)
        if (!function->IsConditional())
            functions.push_back(function);
    // The namespace is part of the compared name, so `A\f` and `B\f` in one file do not clash.
    const auto functionName = [](FunctionDecl* function) {
        return controlflow::NameUtils::MakeQualifiedName(function->Name().Name(),
                                                         LookupContainingElement<NamespaceDecl>(function));
    };
    auto duplicateFunctions = Enumerable::SelectDuplicities(std::span<FunctionDecl* const>(functions), functionName);
    for (int32_t i = 0; i < duplicateFunctions.Count(); ++i) {
        FunctionDecl* function = duplicateFunctions[i];
        ReportLegacy(function->HeadingSpan(), syntax::FatalErrors::function_redeclared,
                     {functionName(function).ToString()});
    }

    std::vector<NamedTypeDecl*> types;
    for (TypeDecl* type : types_)
        if (auto* named = NodeCast<NamedTypeDecl>(type); named && !named->IsConditional())
            types.push_back(named);
    const auto typeName = [](NamedTypeDecl* type) { return type->QualifiedName(); };
    auto duplicateTypes = Enumerable::SelectDuplicities(std::span<NamedTypeDecl* const>(types), typeName);
    for (int32_t i = 0; i < duplicateTypes.Count(); ++i) {
        NamedTypeDecl* type = duplicateTypes[i];
        ReportLegacy(type->Name().Span(), syntax::FatalErrors::type_redeclared, {type->QualifiedName().ToString()});
    }

    // Goes over the full list again, conditional types included, since these two checks concern a
    // type on its own and not a pair.
    for (TypeDecl* type : types_) {
        auto* named = NodeCast<NamedTypeDecl>(type);
        if (!named)
            continue;
        const syntax::NamingContext& naming = controlflow::NameUtils::GetNamingContext(named);
        const syntax::AliasTable* aliases = naming.Aliases();
        // `use X\Foo; class Foo {}` clashes because the import already claims the short name. The
        // lookup is limited to type aliases, so `use function X\Foo;` does no harm.
        if (aliases && aliases->contains(syntax::Alias(named->Name().Name(), syntax::AliasKind::Type)))
            ReportLegacy(named->Name().Span(), syntax::FatalErrors::type_redeclared, {named->Name().Name().View()});

        // A PHP 4 constructor is known once the namespace around the type is.
        if (!HasAll(features_, 0xF0) || HasAll(features_, 0x1FF0) ||
            Has(named->MemberAttributes(), PhpMemberAttributes::Interface) ||
            Has(named->MemberAttributes(), PhpMemberAttributes::Trait) || AstHelpers::LookupConstructMethod(named))
            continue;
        const NamespaceDecl* ns = named->ContainingNamespace();
        // In a named namespace a method with the class's name is an ordinary method. A namespace
        // block without a name counts as global code and is still checked.
        if (ns && ns->QualifiedName().HasValue())
            continue;
        for (TypeMemberDecl* member : named->Members()) {
            auto* method = NodeCast<MethodDecl>(member);
            if (method && !Has(method->Modifiers(), PhpMemberAttributes::Static) &&
                EqualsIgnoreAsciiCase(method->Name().View(), named->Name().Name().View()))
                Report(Err::Php4CtorDeprecated(), method->HeadingSpan(), {Text(named->Name().Name().View())});
        }
    }
}

} // namespace quorvale::php::nodes
