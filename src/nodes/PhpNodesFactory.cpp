/*
 * Builds the semantic syntax tree of one source unit while the parser reports its constructs. Most
 * methods let BasicNodesFactory create the node, then record it, check it or set flags on the
 * unit. Doc blocks and calls that read the argument list are collected as they appear and consumed
 * later, when the element or routine around them is built, so inner constructs must be created
 * before outer ones. Declarations gather in lists until GlobalCode, the last step, checks them for
 * duplicates. Problems go to the error sink, which must not be null.
 */
#include "nodes/PhpNodesFactory.h"

#include "nodes/AstExtension.h"
#include "nodes/AstHelpers.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "syntax/FatalErrors.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/cfg/AttachedDocBlockTag.h"
#include "types/errors/Err.h"

#include <algorithm>
#include <mutex>

namespace quorvale::php::nodes {

using namespace syntax::ast;
using controlflow::analysis::errors::CommonError;
using controlflow::analysis::errors::Err;
using syntax::LanguageFeatures;
using syntax::Span;

namespace {

// A function-local static is created on first use, and the language makes that creation
// thread-safe, so the lock exists before any caller needs it.
std::mutex& ViewClassLock() {
    static std::mutex lock;
    return lock;
}
// Shared by all factories in the process; read or replace it only while holding ViewClassLock.
PhpNodesFactory::ViewClassTest& ViewClassHook() {
    static PhpNodesFactory::ViewClassTest hook;
    return hook;
}

// True only when every bit of the mask is set: features 0x10 against bits 0x30 gives false.
// Compare the test in ClassConstUse, where one matching bit is enough.
bool HasAll(LanguageFeatures features, int32_t bits) {
    return (static_cast<int32_t>(features) & bits) == bits;
}

} // namespace

PhpNodesFactory::PhpNodesFactory(SemanticSourceUnit* unit, ErrorSink* errors, LanguageFeatures features)
    : BasicNodesFactory(unit), unit_(unit), errors_(errors), features_(features) {
    // Checked once here, since later methods use errors_ without a test.
    if (!errors)
        throw ArgumentNullException("errorsink");
}

// Replaces the test for every factory, including those already at work. An empty function switches
// the check off.
void PhpNodesFactory::SetIsViewClass(ViewClassTest test) {
    std::lock_guard lock(ViewClassLock());
    ViewClassHook() = std::move(test);
}

// The hook is copied under the lock and called after the lock is released. The test can therefore
// run long, or call SetIsViewClass itself, without blocking on this mutex. With no hook set the
// answer is false.
bool PhpNodesFactory::IsViewClass(const syntax::QualifiedName& name) {
    ViewClassTest test;
    {
        std::lock_guard lock(ViewClassLock());
        test = ViewClassHook();
    }
    return test && test(name);
}

// Doc blocks and the func_get_args family.

syntax::PHPDocBlock* PhpNodesFactory::CreateDocBlock(Span span, std::u16string_view text) {
    // The semantic model reads typed tags; the block keeps its own copy of
    // the text until then, as the syntax model's does.
    syntax::PHPDocBlock* block = New<doccomments::DocBlock>(span, text);
    // Appended in creation order; TryGetDocBlockAt relies on that order being ascending by
    // position.
    docBlocks_.push_back(block);
    return block;
}

// Searches from the newest block backwards. Both ends count as inside: an extent of 10 to 40
// matches position 40, while position 41 stops the search, because earlier blocks end even sooner.
// A block starting after the position is skipped and the one before it is tried.
syntax::PHPDocBlock* PhpNodesFactory::TryGetDocBlockAt(int32_t position) const {
    for (auto it = docBlocks_.rbegin(); it != docBlocks_.rend(); ++it) {
        const Span extent = (*it)->Extent();
        if (extent.End() < position)
            break;
        if (extent.Start() <= position)
            return *it;
    }
    return nullptr;
}

// A negative position is an error even for a null element, because it is checked first. The result
// is false when there is no element or no block covers the position.
bool PhpNodesFactory::TryAssociateDocBlockAt(LangElement* element, int32_t position) {
    if (position < 0)
        throw ArgumentOutOfRangeException("start");
    if (!element)
        return false;
    syntax::PHPDocBlock* block = TryGetDocBlockAt(position);
    if (!block)
        return false;
    doccomments::DocCommentExtensions::SetPHPDoc(element, block);
    // The block is marked only after it has been bound to an element, so one that matched nothing
    // stays unmarked.
    controlflow::AttachedDocBlockTag::Set(block);
    return true;
}

// Reports whether a recorded call overlaps the span and removes each one that does. Removal keeps
// an inner closure's call from counting for the function around it, provided the closure is built
// first. A call at 50 to 65 lies in a routine at 20 to 80, since 50 < 80 and 20 < 65.
bool PhpNodesFactory::GetAndCleanFuncGetArgsAt(Span span) {
    if (funcGetArgs_.empty() || !span.IsValid())
        return false;
    bool found = false;
    std::erase_if(funcGetArgs_, [&](DirectFcnCall* call) {
        const Span at = call->Span();
        const bool inside = at.IsValid() && at.Start() < span.End() && span.Start() < at.End();
        found |= inside;
        return inside;
    });
    return found;
}

// Run before the base creates the routine's node, so that the signature already holds the extra
// parameter. The recorded calls are removed even when the list is then returned unchanged because
// it already ends in a variadic parameter.
PhpNodesFactory::NodeList PhpNodesFactory::AdjustFormalParams(Span span, NodeList parameters) {
    if (!GetAndCleanFuncGetArgsAt(span))
        return parameters;
    if (!parameters.empty()) {
        auto* last = NodeCast<FormalParam>(parameters.back());
        if (last && last->IsVariadicParam())
            return parameters;
    }
    // The routine reads its arguments as a list: it takes any number of them.
    auto* synthetic =
        Arena().New<FormalParamEx>(Span::Invalid(), syntax::VariableNameRef(Span::Invalid(), syntax::VariableName()),
                                   nullptr, FormalParam::IsVariadic, nullptr, syntax::PhpMemberAttributes{}, nullptr);
    // A NodeList is only a view, so the longer list needs storage that survives this call, and the
    // arena provides it. Two parameters become a list of three with the synthetic one last, where
    // a variadic parameter belongs.
    std::span<LangElement*> adjusted = Arena().AllocateArray<LangElement*>(parameters.size() + 1);
    std::copy(parameters.begin(), parameters.end(), adjusted.begin());
    adjusted.back() = synthetic;
    return adjusted;
}

// Declarations.

LangElement* PhpNodesFactory::GlobalCode(Span span, NodeList statements, syntax::NamingContext* context) {
    LangElement* root = BasicNodesFactory::GlobalCode(span, statements, context);
    // Runs after the statements have been built, when the lists of functions, types and constants
    // are filled.
    CheckDuplicates();
    return root;
}

LangElement* PhpNodesFactory::Declare(Span span, NodeList declarations, LangElement* statement) {
    LangElement* result = BasicNodesFactory::Declare(span, declarations, statement);
    // Once the unit is strict, later directives are not examined, so a following `strict_types=0`
    // does not switch it back.
    if (unit_->HasStrictTypes())
        return result;
    for (LangElement* element : declarations) {
        auto* directive = NodeCast<GlobalConstantDecl>(element);
        // PHP reads the directive's name in any letter case.
        if (!directive || !quorvale::text::EqualsIgnoreAsciiCase(directive->Name().View(), u"strict_types"))
            continue;
        // Only a non-zero integer literal turns strict types on. For `strict_types=0` or another
        // kind of initializer the loop moves on to the next directive.
        auto* value = NodeCast<LongIntLiteral>(directive->Initializer());
        if (value && value->Value() != 0) {
            unit_->SetStrictTypes(true);
            break;
        }
    }
    return result;
}

LangElement* PhpNodesFactory::Function(Span span, bool conditional, bool byReference,
                                       syntax::PhpMemberAttributes attributes, TypeRef* returnType, syntax::Name name,
                                       Span nameSpan, NodeList typeParameters, NodeList formalParameters,
                                       Span parametersSpan, LangElement* body) {
    // Uses the span of the whole function, body included, because that is where the recorded calls
    // lie.
    formalParameters = AdjustFormalParams(span, formalParameters);
    LangElement* result =
        BasicNodesFactory::Function(span, conditional, byReference, attributes, returnType, std::move(name), nameSpan,
                                    typeParameters, formalParameters, parametersSpan, body);
    auto* function = NodeCast<FunctionDecl>(result);
    if (function) {
        // Recorded for the duplicate check that GlobalCode starts at the end.
        functions_.push_back(function);
        CheckSignature(function->Signature().Parameters, false);
    }
    return result;
}

LangElement* PhpNodesFactory::Lambda(Span span, Span headingSpan, bool byReference, TypeRef* returnType,
                                     NodeList formalParameters, Span parametersSpan, NodeList lexicalVariables,
                                     LangElement* body) {
    // Consumes the calls inside this closure before the enclosing routine is built and looks for
    // its own.
    formalParameters = AdjustFormalParams(span, formalParameters);
    LangElement* result = BasicNodesFactory::Lambda(span, headingSpan, byReference, returnType, formalParameters,
                                                    parametersSpan, lexicalVariables, body);
    if (auto* lambda = NodeCast<LambdaFunctionExpr>(result)) {
        lambdas_.push_back(lambda);
        CheckSignature(lambda->Signature().Parameters, false);
    }
    return result;
}

LangElement* PhpNodesFactory::ArrowFunc(Span span, Span headingSpan, bool byReference, TypeRef* returnType,
                                        NodeList formalParameters, Span parametersSpan, LangElement* expression) {
    // An arrow function takes its calls as well: in `fn() => func_get_args()` the variadic
    // parameter goes to the arrow function, not to the function around it.
    formalParameters = AdjustFormalParams(span, formalParameters);
    LangElement* result = BasicNodesFactory::ArrowFunc(span, headingSpan, byReference, returnType, formalParameters,
                                                       parametersSpan, expression);
    // Arrow functions share the node type of closures, so both end up in lambdas_.
    if (auto* lambda = NodeCast<LambdaFunctionExpr>(result)) {
        lambdas_.push_back(lambda);
        CheckSignature(lambda->Signature().Parameters, false);
    }
    return result;
}

LangElement* PhpNodesFactory::Type(Span span, Span headingSpan, bool conditional,
                                   syntax::PhpMemberAttributes attributes, syntax::Name name, Span nameSpan,
                                   NodeList typeParameters, TypeRef* baseClass, TypeRefList implements,
                                   NodeList members, Span bodySpan) {
    // Copied first, because `name` is moved into the base call below and CheckType still needs the
    // text afterwards.
    std::u16string typeName(name.View());
    LangElement* result = BasicNodesFactory::Type(span, headingSpan, conditional, attributes, std::move(name), nameSpan,
                                                  typeParameters, baseClass, implements, members, bodySpan);
    if (auto* type = NodeCast<TypeDecl>(result)) {
        types_.push_back(type);
        CheckType(*type, typeName, nameSpan);
    }
    return result;
}

TypeRef* PhpNodesFactory::AnonymousTypeReference(Span span, Span headingSpan, bool conditional,
                                                 syntax::PhpMemberAttributes attributes, NodeList typeParameters,
                                                 TypeRef* baseClass, TypeRefList implements, NodeList members,
                                                 Span bodySpan) {
    TypeRef* result = BasicNodesFactory::AnonymousTypeReference(
        span, headingSpan, conditional, attributes, typeParameters, baseClass, implements, members, bodySpan);
    if (auto* reference = NodeCast<AnonymousTypeRef>(result)) {
        // An anonymous class is reached through its type reference. It has no name in the source,
        // so the checks get a fixed label and an invalid name span.
        if (TypeDecl* type = reference->Declaration()) {
            types_.push_back(type);
            CheckType(*type, u"class@anonymous", Span::Invalid());
        }
    }
    return result;
}

LangElement* PhpNodesFactory::Method(Span span, bool byReference, syntax::PhpMemberAttributes attributes,
                                     TypeRef* returnType, Span returnTypeSpan, std::u16string_view name, Span nameSpan,
                                     NodeList typeParameters, NodeList formalParameters, Span parametersSpan,
                                     std::span<const ActualParam> baseCtorParams, LangElement* body) {
    formalParameters = AdjustFormalParams(span, formalParameters);
    // Matched by name alone in any letter case; neither the class nor the signature is looked at,
    // so the flag is only a hint that such a method may exist.
    if (quorvale::text::EqualsIgnoreAsciiCase(name, u"configurePackage"))
        AddFlag(SemanticSourceUnit::HasConfigurePackage);
    return BasicNodesFactory::Method(span, byReference, attributes, returnType, returnTypeSpan, name, nameSpan,
                                     typeParameters, formalParameters, parametersSpan, baseCtorParams, body);
}

LangElement* PhpNodesFactory::DeclList(Span span, syntax::PhpMemberAttributes attributes, NodeList declarations,
                                       TypeRef* type) {
    LangElement* result = BasicNodesFactory::DeclList(span, attributes, declarations, type);
    // The node the base returned decides what happens: property lists have their type checked,
    // global constants are recorded one by one, and other lists pass through untouched.
    if (NodeCast<FieldDeclList>(result)) {
        CheckPropertyType(type);
    } else if (auto* constants = NodeCast<GlobalConstDeclList>(result)) {
        for (GlobalConstantDecl* constant : constants->Constants()) {
            const std::u16string_view constantName = constant->Name().View();
            // A reserved name is reported and kept out of constants_, so it takes no part in what
            // is later done with that list.
            if (AstExtension::IsReservedConstantName(constantName))
                ReportLegacy(constant->NameSpan(), syntax::FatalErrors::constant_redeclared, {constantName});
            else
                constants_.emplace_back(constant);
        }
    }
    return result;
}

// Literals.

LangElement* PhpNodesFactory::KeepSourceText(LangElement* literal, std::u16string_view sourceText) {
    // The source text is dropped when KeepLiteralText is off, and for a single decimal digit in
    // any case. With the option on, `7` loses its text but `07` and `42` keep theirs. Nodes that
    // are not literals are returned unchanged.
    auto* typed = NodeCast<syntax::ast::Literal>(literal);
    if (typed && (!KeepLiteralText || (sourceText.size() == 1 && sourceText[0] >= u'0' && sourceText[0] <= u'9')))
        typed->SetSourceText(Arena(), std::nullopt);
    return literal;
}

LangElement* PhpNodesFactory::Literal(Span span, const LiteralValue& value, std::u16string_view sourceText) {
    return KeepSourceText(BasicNodesFactory::Literal(span, value, sourceText), sourceText);
}
LangElement* PhpNodesFactory::Literal(Span span, int64_t value, std::u16string_view sourceText) {
    return KeepSourceText(BasicNodesFactory::Literal(span, value, sourceText), sourceText);
}
LangElement* PhpNodesFactory::Literal(Span span, double value, std::u16string_view sourceText) {
    return KeepSourceText(BasicNodesFactory::Literal(span, value, sourceText), sourceText);
}

// Statements and expressions.

LangElement* PhpNodesFactory::Foreach(Span span, LangElement* enumeree, ForeachVar* key, ForeachVar* value,
                                      LangElement* body) {
    LangElement* result = BasicNodesFactory::Foreach(span, enumeree, key, value, body);
    // Either variable can be null, as the key is in `foreach ($a as $v)`. Each is looked up at its
    // own start, so a doc block directly before the key or the value is bound to that variable.
    for (ForeachVar* variable : {key, value})
        if (variable && variable->Target() && variable->Span().IsValid())
            TryAssociateDocBlockAt(variable->Target(), variable->Span().Start());
    return result;
}

LangElement* PhpNodesFactory::Assignment(Span span, LangElement* target, LangElement* value, Operations operation) {
    LangElement* result = BasicNodesFactory::Assignment(span, target, value, operation);
    // A doc block ends where the target starts (its extent covers the
    // trivia after it), so the target's start is what it holds.
    if (target && target->Span().IsValid())
        TryAssociateDocBlockAt(target, target->Span().Start());
    return result;
}

LangElement* PhpNodesFactory::EncapsedExpression(Span span, LangElement* expression, syntax::Tokens openDelimiter) {
    LangElement* result = BasicNodesFactory::EncapsedExpression(span, expression, openDelimiter);
    // Deprecation is reported only when all bits of the mask are set in the unit's features. For
    // `${name}` the message argument is `$name`; for an expression that is not a plain variable it
    // stays empty.
    if (openDelimiter == syntax::Tokens::T_DOLLAR_OPEN_CURLY_BRACES && HasAll(features_, 0x7FF0)) {
        std::u16string argument;
        if (auto* variable = NodeCast<DirectVarUse>(expression); variable && !variable->IsMemberOf())
            argument = u"$" + std::u16string(variable->Variable().View());
        errors_->Add(Err::CreateDeprecatedConstruct(span, u"${} string interpolation", argument, u"8.2"));
    }
    // The wrapper node is normally dropped and the inner expression returned in its place. It is
    // kept on request, and around `new`, where the surrounding delimiters remain visible in the
    // tree.
    if (KeepEncapsedWrappers || NodeCast<NewEx>(expression))
        return result;
    return expression;
}

LangElement* PhpNodesFactory::StringEncapsedExpression(Span span, LangElement* expression,
                                                       syntax::Tokens openDelimiter) {
    // Neither the deprecation report nor the unwrapping of EncapsedExpression applies here; the
    // base result is returned as it is.
    return BasicNodesFactory::StringEncapsedExpression(span, expression, openDelimiter);
}

LangElement* PhpNodesFactory::PseudoConstUse(Span span, PseudoConstUseTypes kind) {
    LangElement* result = BasicNodesFactory::PseudoConstUse(span, kind);
    const Span at = result->Span();
    const std::u16string_view code = unit_->Code();
    // Positions in the tree can be shifted against the unit's text: with a shift of 100, a node at
    // 120 starts at index 20 of the code. The 64-bit arithmetic lets a start before the text come
    // out negative instead of wrapping.
    const int64_t start = static_cast<int64_t>(at.Start()) - unit_->PositionShift();
    // The bounds come before substr, which throws when the start lies past the end. The comparison
    // is exact, so `__line__` is flagged for its letter case; a node outside the text is left
    // unflagged.
    if (at.IsValid() && start >= 0 && start + at.Length() <= static_cast<int64_t>(code.size()) &&
        code.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at.Length())) !=
            syntax::ast::PseudoConstUse::TypeToDefaultString(kind))
        InvalidLetterCasingFlag::SetInvalidLetterCasingFlag(result);
    return result;
}

LangElement* PhpNodesFactory::ClassConstUse(Span span, TypeRef* type, syntax::Name name, Span nameSpan) {
    // Either of the two mask bits is enough here. `Foo::class` then becomes a pseudo constant, and
    // `Foo::CLASS` becomes the same node with the letter-case flag set. Without those bits,
    // `class` is treated as an ordinary constant name.
    if ((static_cast<int32_t>(features_) & 0x30) != 0 && quorvale::text::EqualsIgnoreAsciiCase(name.View(), u"class")) {
        auto* pseudo = New<PseudoClassConstUse>(span, type, PseudoClassConstUse::Types::Class, nameSpan);
        if (name.View() != u"class")
            InvalidLetterCasingFlag::SetInvalidLetterCasingFlag(pseudo);
        return pseudo;
    }
    return BasicNodesFactory::ClassConstUse(span, type, std::move(name), nameSpan);
}

LangElement* PhpNodesFactory::Call(Span span, const syntax::TranslatedQualifiedName& name,
                                   const CallSignature& signature, LangElement* object) {
    LangElement* result = BasicNodesFactory::Call(span, name, signature, object);
    auto* call = NodeCast<DirectFcnCall>(result);
    if (!call)
        return result;
    // A call on an object cannot be `define` or one of the argument functions, so it returns
    // before those tests. The first-letter comparison spares most method names the two full
    // comparisons.
    if (object) {
        const std::u16string_view simple = call->SimpleName().View();
        if (!simple.empty() && (simple[0] == u'l' || simple[0] == u'L') &&
            (quorvale::text::EqualsIgnoreAsciiCase(simple, u"loadViewsFrom") ||
             quorvale::text::EqualsIgnoreAsciiCase(simple, u"loadTranslationsFrom")))
            AddFlag(SemanticSourceUnit::HasLoadViewsCall);
        return result;
    }
    // Most calls are neither: the simple name rules both out cheaply.
    const std::u16string_view simple = call->SimpleName().View();
    if (quorvale::text::EqualsIgnoreAsciiCase(simple, u"define")) {
        syntax::QualifiedName constantName;
        Span constantSpan;
        Expression* value = nullptr;
        // The call must also have the form that IsDefineCall accepts. Its output values are not
        // needed here, since the call itself is recorded.
        if (AstHelpers::IsDefineCall(call, constantName, constantSpan, value))
            constants_.emplace_back(call);
    } else if (simple.size() >= 12 && (simple[0] == u'f' || simple[0] == u'F') && AstHelpers::IsFuncArgsCall(name)) {
        funcGetArgs_.push_back(call);
    }
    return result;
}

LangElement* PhpNodesFactory::Call(Span span, syntax::Name name, Span nameSpan, const CallSignature& signature,
                                   TypeRef* type) {
    LangElement* result = BasicNodesFactory::Call(span, std::move(name), nameSpan, signature, type);
    // Set for each call through a type, whatever the class; the more specific flags below are
    // added to it.
    AddFlag(SemanticSourceUnit::HasStaticCall);
    std::optional<syntax::QualifiedName> className;
    // Only these two kinds of reference have their class name read. For other kinds, className
    // stays empty and no further flag is set.
    if (NodeCast<ClassTypeRef>(type) || NodeCast<TranslatedTypeRef>(type))
        className = type->QualifiedName();
    if (className) {
        // The Name() part alone is compared, in any letter case. `Blade` is tested first, so the
        // view hook, with its lock and copy, is consulted only for other classes.
        if (quorvale::text::EqualsIgnoreAsciiCase(className->Name().View(), u"Blade"))
            AddFlag(SemanticSourceUnit::HasBladeStaticCall);
        else if (IsViewClass(*className))
            AddFlag(SemanticSourceUnit::HasViewStaticCall);
    }
    return result;
}

} // namespace quorvale::php::nodes
