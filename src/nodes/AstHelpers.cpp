/*
 * Helpers that create and finish source units, read what a unit stores, and classify expressions,
 * conditions and doc blocks. A unit's life starts in CreateUnit, and FinalizeSourceUnitProperties
 * later moves the declarations gathered by the factory into it, where the GetDeclared getters find
 * them. Getters accept a plain or null unit and fall back to null, false or a shared empty value.
 * The classifiers read the syntax tree without running the flow analysis and answer none or false
 * for shapes they do not know. Many results are raw pointers, references or views into a unit or
 * tree, which has to outlive them.
 */
#include "nodes/AstHelpers.h"

#include "nodes/AstExtension.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/NodeSpanFactory.h"
#include "nodes/PhpNodesFactory.h"
#include "nodes/Routines.h"
#include "parser/BasicNodesFactory.h"
#include "parser/LexerTokenProvider.h"
#include "parser/Parser.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/EmptyErrorSink.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/comparison/SemanticEqualityExtensions.h"
#include "syntax/printer/StringGenerator.h"
#include "text/Unicode.h"
#include "types/ExpressionValue.h"
#include "types/PrimitiveTypeRef.h"
#include "types/TypeRefContext.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace quorvale::php::nodes {

using namespace syntax::ast;
using quorvale::text::EqualsIgnoreAsciiCase;
using syntax::QualifiedName;
using syntax::Span;
using syntax::comparison::SemanticEqualityExtensions;

namespace {

// A null pointer or a unit of another class both give null, so the getters below need only one
// test.
const SemanticSourceUnit* SemanticUnit(const syntax::SourceUnit* unit) {
    return dynamic_cast<const SemanticSourceUnit*>(unit);
}
const SemanticSourceUnit* SemanticUnit(const GlobalCode* root) {
    return root ? SemanticUnit(root->ContainingSourceUnit()) : nullptr;
}

template <class T>
const std::vector<T>& EmptyList() {
    // One empty list per element type lives for the whole program, which lets the getters return a
    // reference even when there is no unit.
    static const std::vector<T> empty;
    return empty;
}

/// A doc block is global when the nearest declaration around it is a
/// namespace or the file itself.
bool IsGlobalDocBlock(const syntax::PHPDocBlock* block) {
    // The nearest declaration wins. For a block inside a class within a namespace, the class is
    // met first and the answer is false, although the namespace also encloses it.
    for (const LangElement* at = block->ContainingElement(); at; at = at->ContainingElement()) {
        if (NodeCast<NamespaceDecl>(at) || NodeCast<GlobalCode>(at))
            return true;
        if (NodeCast<TypeDecl>(at) || NodeCast<MethodDecl>(at) || NodeCast<FunctionDecl>(at) ||
            NodeCast<LambdaFunctionExpr>(at) || NodeCast<PropertyHookDecl>(at))
            return false;
    }
    // A block with no enclosing declaration at all counts as global.
    return true;
}

bool IsStringLiteral(const Expression* e, std::u16string& value) {
    if (auto* literal = NodeCast<StringLiteral>(e)) {
        // The output is written only on success; on false the caller's text keeps what it had.
        value = literal->ToString();
        return true;
    }
    return false;
}

/// The shortest digits that read back as the value, in the general form:
/// positional from 0.0001 up to below 1E+15, else d.dddE+xx.
std::u16string FormatGeneralDouble(double value) {
    // NaN and the infinities have no digits or exponent, so they have to leave before the
    // formatting below.
    if (std::isnan(value))
        return u"NaN";
    if (std::isinf(value))
        return value < 0 ? u"-Infinity" : u"Infinity";
    char buffer[400];
    // Without a precision, to_chars gives the shortest digits that restore the value, and it
    // ignores the locale. The scientific form comes first because its exponent decides the layout.
    auto scientific = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, scientific.ptr);
    const std::size_t e = text.find('e');
    const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    // For example 1e15 has exponent 15 and becomes 1E+15, and 0.00001 becomes 1E-05, while 0.0001
    // has exponent -4 and stays positional.
    if (value != 0 && (exponent >= 15 || exponent < -4)) {
        // to_chars writes at least two exponent digits, as the general form does.
        text[e] = 'E';
    } else {
        // A whole number gets no decimal point here, so 100.0 is written as 100.
        auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        text.assign(buffer, fixed.ptr);
    }
    // The text is plain ASCII, so each character can be widened on its own.
    return std::u16string(text.begin(), text.end());
}

/// A string literal or a concatenation (of two parts or more).
bool IsStringOrConcat(const Expression* e) {
    return NodeCast<StringLiteral>(e) || NodeCast<BinaryStringLiteral>(e) || NodeCast<ConcatEx>(e) ||
           NodeCast<BinaryEx::ConcatBinaryEx>(e);
}

} // namespace

// Units.

Expression* AstHelpers::ParseExpression(NodeArena& arena, std::u16string_view code, int32_t position) {
    constexpr std::u16string_view OpenTag = u"<?php ";
    // Code of a PHP file stands after its open tag.
    if (position < static_cast<int32_t>(OpenTag.size()))
        return nullptr;
    // The parser starts in text outside PHP, so the open tag is needed for the code to be read as
    // PHP at all.
    const std::u16string text = std::u16string(OpenTag) + std::u16string(code);
    constexpr auto features = syntax::LanguageFeatures::PhpLevel84;
    // The unit only answers the factory; the nodes and their texts go to `arena`.
    syntax::CodeSourceUnit scratch(std::u16string(), std::u16string(), features);
    syntax::BasicNodesFactory factory(&scratch, arena);
    syntax::EmptyErrorSink<Span> errors;
    // Starting the tokens six characters early cancels the added tag. With position 100 the text
    // starts at 94, and the first character of the code lands on 100 in the node spans.
    syntax::LexerTokenProvider provider(text, features, &errors, &factory, &arena,
                                        position - static_cast<int32_t>(OpenTag.size()));
    syntax::Parser parser;
    auto* root = NodeCast<GlobalCode>(parser.Parse(&provider, &factory, features, &errors, &arena));
    // Errors are swallowed by the empty sink, so this shape test is what rejects bad input: the
    // code has to yield exactly one statement.
    if (!root || root->Statements().size() != 1)
        return nullptr;
    auto* statement = NodeCast<ExpressionStmt>(root->Statements()[0]);
    Expression* expression = statement ? statement->Expression() : nullptr;
    // The scratch unit and the statement around it do not outlive the call.
    if (expression)
        expression->SetContainingElement(nullptr);
    return expression;
}

void AstHelpers::CreateUnit(std::u16string text, std::u16string path, controlflow::analysis::errors::ErrorSink* errors,
                            std::unique_ptr<AstSourceUnit>& unit, std::unique_ptr<PhpNodesFactory>& factory,
                            syntax::LanguageFeatures features) {
    // Doc comment tags get their expression parser as a function pointer. It is set before the
    // unit exists, so it is in place for any doc comment parsed with it.
    doccomments::TraceTag::SetExpressionParser(&AstHelpers::ParseExpression);
    // The unit comes first because the factory is given a raw pointer to it. The caller owns both
    // and has to keep the unit alive while the factory is in use.
    unit = std::make_unique<AstSourceUnit>(std::move(text), std::move(path), features, 0);
    factory = std::make_unique<PhpNodesFactory>(unit.get(), errors, features);
}

void AstHelpers::FinalizeSourceUnitProperties(SemanticSourceUnit& unit,
                                              std::shared_ptr<const project::IProject> project,
                                              PhpNodesFactory* factory) {
    // A null project leaves the unit's present project as it is; it does not clear it.
    if (project)
        unit.SetProject(project);
    if (factory) {
        // Drops spare capacity and moves the list out, so the factory's own list is given up. A
        // factory should be passed here once, after parsing has finished, or later declarations
        // are missed.
        const auto cut = [](auto& list) {
            list.shrink_to_fit();
            return std::move(list);
        };
        unit.SetDeclaredTypes(cut(factory->Types()));
        unit.SetDeclaredFunctions(cut(factory->Functions()));
        unit.SetDeclaredConstants(cut(factory->Constants()));
        unit.SetLambdaExpressions(cut(factory->Lambdas()));
    }
    // Set with or without a factory, so each finished unit can answer TryGetNodeSpanFactory.
    unit.SetNodeSpanFactory(NodeSpanFactory::Instance());
}

std::vector<const doccomments::TypeAliasTag*>
AstHelpers::CollectGlobalTypeAliases(SemanticSourceUnit& unit, std::span<syntax::PHPDocBlock* const> docBlocks) {
    std::vector<const doccomments::TypeAliasTag*> aliases;
    const std::u16string_view code = unit.Code();
    for (const syntax::PHPDocBlock* block : docBlocks) {
        if (!block || !IsGlobalDocBlock(block))
            continue;
        const Span span = block->Span();
        // Spans count in the positions of the whole document, while the code text starts at the
        // unit's shift. With a shift of 100, a block at 130 is found at index 30. The 64-bit type
        // keeps the sum below from overflowing.
        const int64_t start = static_cast<int64_t>(span.Start()) - unit.PositionShift();
        // A block that does not lie fully inside the unit's text is skipped, since cutting it out
        // would read the wrong characters or throw.
        if (!span.IsValid() || start < 0 || start + span.Length() > static_cast<int64_t>(code.size()))
            continue;
        const std::u16string_view text = code.substr(static_cast<std::size_t>(start), span.Length());
        // Only a block that names a type alias is worth reading as PHPDoc.
        if (text.find(u"-type") == std::u16string_view::npos)
            continue;
        auto parsed = std::make_unique<doccomments::DocBlock>(span, text);
        // The parsed block takes over the place of the original in the tree, so that lookups
        // starting from it find the same surroundings.
        parsed->SetContainingElement(block->ContainingElement());
        // The unit takes ownership of the parsed block. The returned tags are raw pointers into
        // it, so they live only as long as the unit keeps it.
        doccomments::DocBlock& kept = unit.KeepDocBlock(std::move(parsed));
        // Template tags can pass the alias cast too, so they are filtered out by a second cast.
        for (const auto* entry = kept.GetEntries(); entry; entry = entry->Next())
            if (auto* alias = dynamic_cast<const doccomments::TypeAliasTag*>(entry);
                alias && !dynamic_cast<const doccomments::TemplateTag*>(entry))
                aliases.push_back(alias);
    }
    return aliases;
}

const project::IProject* AstHelpers::GetProject(const syntax::SourceUnit* unit) {
    const SemanticSourceUnit* semantic = SemanticUnit(unit);
    // The raw pointer shares no ownership; the unit's own reference is what keeps the project
    // alive.
    return semantic ? semantic->Project().get() : nullptr;
}

bool AstHelpers::TryResolveFilePath(const LangElement* element, std::u16string_view& path) {
    path = {};
    const syntax::SourceUnit* unit = element ? element->ContainingSourceUnit() : nullptr;
    if (!unit)
        return false;
    // The view refers to text held elsewhere, so copy it if it has to outlast the unit. The answer
    // is true even when the unit's path is empty.
    path = unit->FilePath();
    return true;
}

const INodeSpanFactory* AstHelpers::TryGetNodeSpanFactory(const syntax::SourceUnit* unit) {
    const SemanticSourceUnit* semantic = SemanticUnit(unit);
    return semantic ? semantic->NodeSpanFactory().get() : nullptr;
}

std::shared_ptr<const languageserver::projection::ProjectionMappingList>
AstHelpers::TryGetProjectionMapping(const syntax::SourceUnit* unit) {
    // This casts sideways to a separate interface, so it does not ask for a semantic unit, unlike
    // the getters around it.
    const auto* projection = dynamic_cast<const languageserver::projection::ITextProjection*>(unit);
    return projection ? projection->ProjectionMapping() : nullptr;
}

bool AstHelpers::HasStrictTypes(const syntax::SourceUnit* unit) {
    const SemanticSourceUnit* semantic = SemanticUnit(unit);
    return semantic && semantic->HasStrictTypes();
}

const std::shared_ptr<const CodeComments>& AstHelpers::GetCodeComments(const syntax::SourceUnit* unit) {
    const SemanticSourceUnit* semantic = SemanticUnit(unit);
    // Both branches have to be lvalues of the same type, or the conditional would create a
    // temporary and the returned reference would dangle.
    return semantic ? semantic->Comments() : CodeComments::Empty();
}

// The list belongs to the unit. Without a semantic unit the caller sees an empty list and can loop
// over it without a null test.
const std::vector<TypeDecl*>& AstHelpers::GetDeclaredTypes(const GlobalCode* root) {
    const SemanticSourceUnit* unit = SemanticUnit(root);
    return unit ? unit->DeclaredTypes() : EmptyList<TypeDecl*>();
}
const std::vector<FunctionDecl*>& AstHelpers::GetDeclaredFunctions(const GlobalCode* root) {
    const SemanticSourceUnit* unit = SemanticUnit(root);
    return unit ? unit->DeclaredFunctions() : EmptyList<FunctionDecl*>();
}
const std::vector<ConstantDeclarationInfo>& AstHelpers::GetDeclaredConstants(const GlobalCode* root) {
    const SemanticSourceUnit* unit = SemanticUnit(root);
    return unit ? unit->DeclaredConstants() : EmptyList<ConstantDeclarationInfo>();
}
const std::vector<LambdaFunctionExpr*>& AstHelpers::GetLambdaExpressions(const GlobalCode* root) {
    const SemanticSourceUnit* unit = SemanticUnit(root);
    return unit ? unit->LambdaExpressions() : EmptyList<LambdaFunctionExpr*>();
}

// Declarations and calls.

MethodDecl* AstHelpers::LookupMethod(const TypeDecl* type, std::u16string_view name) {
    if (!type)
        return nullptr;
    // PHP method names ignore letter case, so Foo finds foo. Only members written in this
    // declaration are searched, not those of parents or traits.
    for (TypeMemberDecl* member : type->Members())
        if (auto* method = NodeCast<MethodDecl>(member); method && EqualsIgnoreAsciiCase(method->Name().View(), name))
            return method;
    return nullptr;
}

// Property names are compared exactly, since PHP treats $a and $A as different properties.
const LangElement* AstHelpers::LookupField(const TypeDecl* type, std::u16string_view name) {
    if (!type)
        return nullptr;
    for (TypeMemberDecl* member : type->Members()) {
        // One field statement can declare several names, as in public $a, $b, so the matching
        // single field is returned and not the list. A PropertyDecl stands for itself, which is
        // why the result type is the common base.
        if (auto* list = NodeCast<FieldDeclList>(member)) {
            for (FieldDecl* field : list->Fields())
                if (field && field->Name() == name)
                    return field;
        } else if (auto* property = NodeCast<PropertyDecl>(member); property && property->Name() == name) {
            return property;
        }
    }
    return nullptr;
}

const GlobalCodeNode* AstHelpers::GetFileInfo(const controlflow::analysis::RoutineBase& routine) {
    const LangElement* element = routine.Element();
    // The routine's element may be the file's global code itself, so it is tried before the
    // elements around it.
    const auto* root = NodeCast<GlobalCode>(const_cast<LangElement*>(element));
    if (!root && element)
        root = syntax::ast::LookupContainingElement<GlobalCode>(element);
    return root ? &GlobalCodeNode::GetNode(*root) : nullptr;
}

std::optional<std::u16string_view> AstHelpers::GetTypeFromVarTag(const php::ast::docblock::IDocBlock* block) {
    if (!block)
        return std::nullopt;
    // Entries form a linked list, and the first var tag decides. The returned view refers to that
    // tag's text.
    for (const php::ast::docblock::IDocEntry* entry = block->GetEntries(); entry; entry = entry->Next())
        if (const auto* tag = dynamic_cast<const doccomments::VarTag*>(entry))
            return tag->TypeName().View();
    return std::nullopt;
}

bool AstHelpers::IsDefineCall(const Expression* expression, QualifiedName& name, Span& nameSpan, Expression*& value) {
    // Only the value is reset here. The name and its span have meaning only when the result is
    // true, while the value may be filled even though the call is refused later.
    value = nullptr;
    static const QualifiedName define = QualifiedName::Parse(u"define", true);
    auto* call = NodeCast<DirectFcnCall>(expression);
    // A method that happens to be called define is not the global function.
    if (!call || call->IsMemberOf())
        return false;
    // Inside a namespace `define` falls back to the global function.
    const syntax::TranslatedQualifiedName called = call->FullName();
    // In namespace App an unqualified define becomes App\define with define as its fallback, so
    // the second test accepts it. A fully written \App\define matches neither.
    if (!(called.Name().QualifiedName() == define) && !(called.FallbackName() && *called.FallbackName() == define))
        return false;
    std::span<const ActualParam> arguments = call->CallSignature().Parameters();
    if (arguments.size() < 2)
        return false;
    // Each argument is looked up by its PHP parameter name along with its usual position, so that
    // named arguments in another order can be matched.
    const int32_t nameIndex = syntax::SyntaxFacts::FindArgument(arguments, u"constant_name", 0);
    const int32_t valueIndex = syntax::SyntaxFacts::FindArgument(arguments, u"value", 1);
    if (valueIndex >= 0 && static_cast<std::size_t>(valueIndex) < arguments.size())
        value = arguments[static_cast<std::size_t>(valueIndex)].Expression();
    if (nameIndex < 0 || static_cast<std::size_t>(nameIndex) >= arguments.size())
        return false;
    Expression* nameArgument = arguments[static_cast<std::size_t>(nameIndex)].Expression();
    // The name argument is evaluated, and anything that does not come out as a string is refused.
    controlflow::analysis::ExpressionValue::Value constant;
    if (!nameArgument || !controlflow::analysis::ExpressionValue::TryGetValue(nameArgument, constant))
        return false;
    const auto* text = std::get_if<std::u16string>(&constant);
    // A name holding :: refers to a class constant, which PHP does not let define create.
    if (!text || text->find(u"::") != std::u16string::npos)
        return false;
    name = QualifiedName::Parse(*text, true);
    nameSpan = nameArgument->Span();
    return syntax::SyntaxFacts::IsValid(name);
}

bool AstHelpers::IsFuncArgsCall(const syntax::TranslatedQualifiedName& name) {
    const QualifiedName& called = name.Name().QualifiedName();
    const std::u16string_view base = called.Name().View();
    if (!EqualsIgnoreAsciiCase(base, u"func_num_args") && !EqualsIgnoreAsciiCase(base, u"func_get_args") &&
        !EqualsIgnoreAsciiCase(base, u"func_get_arg"))
        return false;
    // Without a namespace the base name is enough. In namespace App the name becomes
    // App\func_get_args, and only its global fallback shows that the built-in function can be
    // meant.
    if (called.Namespaces().empty())
        return true;
    const auto& fallback = name.FallbackName();
    return fallback && fallback->Namespaces().empty();
}

bool AstHelpers::IsZeroNumber(const Expression* expression) {
    if (!expression)
        return false;
    if (auto* integer = NodeCast<LongIntLiteral>(expression))
        return integer->Value() == 0;
    if (auto* number = NodeCast<DoubleLiteral>(expression))
        return number->Value() == 0.0;
    std::u16string text;
    // Only the empty text and exactly "0" count, the two strings PHP treats as false; "0.0" and
    // "00" do not.
    if (IsStringLiteral(expression, text))
        return text.empty() || text == u"0";
    if (auto* boolean = NodeCast<BoolLiteral>(expression))
        return !boolean->Value();
    // Covers null and false where the tree holds them as constants instead of literal nodes.
    return SemanticEqualityExtensions::IsNullConstant(expression) ||
           SemanticEqualityExtensions::IsFalseConstant(expression);
}

bool AstHelpers::IsNullable(const TypeRef* type) {
    if (!type)
        return false;
    // Two written forms are recognised: the ?T form here, and a union with null among its members
    // below, as in int|null.
    if (NodeCast<NullableTypeRef>(type))
        return true;
    if (auto* multiple = NodeCast<MultipleTypeRef>(type))
        for (TypeRef* member : multiple->MultipleTypes())
            if (auto* primitive = NodeCast<PrimitiveTypeRef>(member);
                primitive && primitive->Type() == PrimitiveTypeRef::PrimitiveType::Null)
                return true;
    return false;
}

// Expression types.

std::optional<std::u16string_view> AstHelpers::GetExpressionTypeName(const Expression* expression) {
    if (!expression)
        return std::nullopt;
    // The order of these tests decides nothing between literals, but a concatenation is a binary
    // expression and gets its answer here because the result is a string whatever its parts are.
    if (IsStringOrConcat(expression))
        return u"string";
    if (NodeCast<LongIntLiteral>(expression))
        return u"int";
    if (NodeCast<BoolLiteral>(expression))
        return u"bool";
    if (NodeCast<NullLiteral>(expression))
        return u"null";
    if (NodeCast<DoubleLiteral>(expression))
        return u"float";
    if (NodeCast<ArrayEx>(expression))
        return u"array";
    // A minus or an @ takes the answer of its operand, so -1.5 gives float, while a logical
    // negation gives bool without a look at the operand. Other operators give none.
    if (auto* unary = NodeCast<UnaryEx>(expression)) {
        switch (unary->Operation()) {
        case Operations::Minus:
        case Operations::AtSign:
            return GetExpressionTypeName(unary->Expr());
        case Operations::LogicNegation:
            return u"bool";
        default:
            return std::nullopt;
        }
    }
    // A wrapper adds nothing to the type, so the expression inside it answers.
    if (auto* encapsed = NodeCast<syntax::ast::EncapsedExpression>(expression))
        return GetExpressionTypeName(encapsed->Expression());
    return std::nullopt;
}

std::optional<typeref::TypeRefMask> AstHelpers::GetExpressionType(const Expression* expression,
                                                                  controlflow::typeref::TypeRefContext& context,
                                                                  const typeref::ITypeContext* typeContext) {
    using controlflow::typeref::PrimitiveTypeRef;
    if (!expression)
        return std::nullopt;
    if (IsStringOrConcat(expression))
        return context.GetStringTypeMask();
    if (NodeCast<LongIntLiteral>(expression))
        return context.GetIntTypeMask();
    if (NodeCast<BoolLiteral>(expression))
        return context.GetBooleanTypeMask();
    if (NodeCast<NullLiteral>(expression))
        return context.GetNullTypeMask();
    if (NodeCast<DoubleLiteral>(expression))
        return context.GetDoubleTypeMask();
    // Adds the type to the context's table and turns its index into a bit: index 3 gives mask 8.
    // An index outside 0 to 61 has no type bit, so the answer is none. The call may make the table
    // grow.
    const auto bitOf = [&](const typeref::ITypeRefPtr& reference) -> std::optional<typeref::TypeRefMask> {
        const int32_t index = context.AddToContext(reference);
        if (index < 0 || index > 61)
            return std::nullopt;
        return typeref::TypeRefMask(uint64_t{1} << index);
    };
    if (NodeCast<ArrayEx>(expression))
        return bitOf(PrimitiveTypeRef::ArrayTypeRef());
    if (auto* created = NodeCast<NewEx>(expression)) {
        const typeref::TypeRefMask mask = context.GetTypeMask(created->ClassNameRef(), typeContext, nullptr);
        // A mixed mask says nothing about the class, so it is not returned but replaced by the
        // plain object type below.
        if (!mask.IsMixed())
            return mask;
        // `new $name` and the like: some object.
        std::optional<typeref::TypeRefMask> object = bitOf(PrimitiveTypeRef::ObjectTypeRef());
        if (!object)
            return std::nullopt;
        // The flag marks that the real class may be more specific than object.
        return typeref::TypeRefMask(object->Value | typeref::TypeRefMask::IncludesSubclassesBit);
    }
    // Here true, false and null are constants by name; the literal nodes were answered above.
    if (SemanticEqualityExtensions::IsTrueConstant(expression) ||
        SemanticEqualityExtensions::IsFalseConstant(expression))
        return context.GetBooleanTypeMask();
    if (SemanticEqualityExtensions::IsNullConstant(expression))
        return context.GetNullTypeMask();
    if (auto* unary = NodeCast<UnaryEx>(expression)) {
        switch (unary->Operation()) {
        case Operations::Plus:
        case Operations::AtSign:
            // A plus or an @ is looked through, and the operand's mask is built in the same
            // context, so it can be combined with other masks from there.
            return GetExpressionType(unary->Expr(), context);
        case Operations::LogicNegation:
            return context.GetBooleanTypeMask();
        default:
            return std::nullopt;
        }
    }
    if (auto* encapsed = NodeCast<syntax::ast::EncapsedExpression>(expression))
        return GetExpressionType(encapsed->Expression(), context);
    return std::nullopt;
}

// Values.

std::u16string AstHelpers::ValueToString(const tables::ConstantValue& value) {
    // Each alternative of the value has its own exact overload. Without the one for bool, true
    // would convert equally well to an integer or a double and the call would not compile.
    struct Writer {
        std::u16string operator()(std::monostate) const { return u"NULL"; }
        std::u16string operator()(int64_t integer) const {
            const std::string digits = std::to_string(integer);
            // Digits and a minus sign are ASCII, so copying the characters one by one is a correct
            // widening.
            return std::u16string(digits.begin(), digits.end());
        }
        std::u16string operator()(double number) const { return FormatGeneralDouble(number); }
        std::u16string operator()(bool boolean) const { return boolean ? u"TRUE" : u"FALSE"; }
        std::u16string operator()(const std::u16string& text) const {
            return syntax::printer::StringGenerator::EscapeAsDoubleQuotedString(text);
        }
    };
    return std::visit(Writer{}, value);
}

std::optional<char16_t> AstHelpers::StringQuoteCharacter(const Expression* literal) {
    if (!literal)
        return std::nullopt;
    // A wrapper that records its opening quote is the cheapest source, so it is asked first. With
    // any other opening token the source text is tried instead.
    if (auto* wrapper = NodeCast<syntax::ast::EncapsedExpression>(literal->ContainingElement())) {
        if (wrapper->OpenToken() == syntax::Tokens::T_SINGLE_QUOTES)
            return u'\'';
        if (wrapper->OpenToken() == syntax::Tokens::T_DOUBLE_QUOTES)
            return u'"';
    }
    auto* typed = NodeCast<syntax::ast::Literal>(literal);
    if (!typed)
        return std::nullopt;
    // A text kept by the literal itself takes priority; the unit's text is fetched only when there
    // is none.
    std::optional<std::u16string_view> source = typed->SourceText();
    // String literals keep no copy of their text: the unit's text has it.
    const auto* unit = dynamic_cast<const syntax::CodeSourceUnit*>(typed->ContainingSourceUnit());
    const Span span = typed->Span();
    // Held while read: a unit kept only for its tree may drop its text meanwhile.
    const std::shared_ptr<const std::u16string> code = !source && unit ? unit->CodeText() : nullptr;
    if (code && span.IsValid()) {
        // Moves the span from document positions to an index in the unit's text, and the bounds
        // test then keeps out spans that do not fit that text.
        const int64_t start = static_cast<int64_t>(span.Start()) - unit->PositionShift();
        if (start >= 0 && start + span.Length() <= static_cast<int64_t>(code->size()))
            source = std::u16string_view(*code).substr(static_cast<std::size_t>(start),
                                                       static_cast<std::size_t>(span.Length()));
    }
    // A quoted literal has at least two characters, its quotes. Text that starts with anything
    // else, such as the body of a heredoc, gives no quote character.
    if (source && source->size() > 1 && ((*source)[0] == u'\'' || (*source)[0] == u'"'))
        return (*source)[0];
    return std::nullopt;
}

// Conditions.

bool AstHelpers::TryResolveDeclarationCondition(const LangElement* element, Expression*& condition) {
    condition = nullptr;
    if (!element)
        return false;
    // Only the nearest if statement is examined; outer ones are not tried when it gives no answer.
    const IfStmt* statement = LookupContainingElement<IfStmt>(element);
    if (!statement)
        return false;
    const int32_t position = element->Span().Start();
    // The branches of if, elseif and else form one chain. The branch whose body holds the
    // element's start is the one sought.
    for (ConditionalStmt* branch = statement->Conditions(); branch; branch = branch->Next()) {
        Statement* body = branch->Statement();
        if (!body)
            continue;
        const Span span = body->Span();
        // The end is exclusive: a body from 10 to 20 holds position 10 but not 20. An element
        // inside a condition lies in no body and gives false.
        if (span.Start() <= position && position < span.End()) {
            condition = branch->Condition();
            // An else branch has no condition, so an element there ends with false and a null
            // condition.
            return condition != nullptr;
        }
    }
    return false;
}

bool AstHelpers::IsFunctionPolyfillCondition(const Expression* condition, const QualifiedName& function) {
    // A namespaced function is refused at once; only global functions are matched by this check.
    if (!condition || !function.Namespaces().empty())
        return false;
    // Accepts the usual guard, as in if (!function_exists('foo')), and gives the negated call, or
    // null when the condition is no negation.
    Expression* negated = SemanticEqualityExtensions::IsLogicNegation(condition);
    static const QualifiedName functionExists = QualifiedName::Parse(u"function_exists", true);
    std::span<const ActualParam> arguments;
    if (!negated || !SemanticEqualityExtensions::IsFunctionCall(negated, functionExists, arguments) ||
        arguments.empty())
        return false;
    std::u16string text;
    // Only the first argument counts, and it has to be a string literal with exactly the
    // function's name.
    return IsStringLiteral(arguments[0].Expression(), text) && text == function.Name().View();
}

bool AstHelpers::IsClassPolyfillCondition(const Expression* condition, const QualifiedName& className) {
    if (!condition)
        return false;
    Expression* left = nullptr;
    Expression* right = nullptr;
    // One side of an && is enough, because the guard is often joined with a version test. Nested
    // && chains are handled by the recursion; other binary operators are not split.
    if (auto* binary = NodeCast<BinaryEx>(condition); binary && binary->Operation() == Operations::And) {
        left = binary->Left();
        right = binary->Right();
        return IsClassPolyfillCondition(left, className) || IsClassPolyfillCondition(right, className);
    }
    Expression* negated = SemanticEqualityExtensions::IsLogicNegation(condition);
    if (!negated)
        return false;
    static const QualifiedName checks[] = {QualifiedName::Parse(u"class_exists", true),
                                           QualifiedName::Parse(u"interface_exists", true),
                                           QualifiedName::Parse(u"trait_exists", true)};
    for (const QualifiedName& check : checks) {
        std::span<const ActualParam> arguments;
        // A call to another function moves on to the next check. Once a check matches, its first
        // argument gives the final answer and the loop does not continue.
        if (!SemanticEqualityExtensions::IsFunctionCall(negated, check, arguments) || arguments.empty())
            continue;
        Expression* first = arguments[0].Expression();
        std::u16string text;
        if (IsStringLiteral(first, text))
            return text == className.ToString();
        // The name can also be given as Foo::class, which is compared as a qualified name and not
        // as text.
        if (std::optional<QualifiedName> named = AstExtension::ClassOfClassConstant(first))
            return *named == className;
        return false;
    }
    return false;
}

// Doc blocks.

const doccomments::ParamTag* AstHelpers::GetParamTag(const php::ast::docblock::IDocBlock* block,
                                                     std::u16string_view parameterName) {
    if (!block)
        return nullptr;
    // Remembered in case no tag has the wanted name, for tags written with a type but no variable.
    const doccomments::ParamTag* nameless = nullptr;
    int32_t namelessCount = 0;
    for (const auto* entry = block->GetEntries(); entry; entry = entry->Next()) {
        auto* tag = dynamic_cast<const doccomments::ParamTag*>(entry);
        if (!tag)
            continue;
        if (tag->VariableName().IsEmpty()) {
            nameless = tag;
            ++namelessCount;
        } else if (tag->VariableName().View() == parameterName) {
            // An exact name wins at once, even when nameless tags came before it.
            return tag;
        }
    }
    // A nameless tag is used only if it is the sole one. With two of them nothing tells which
    // parameter each describes, so the answer is null.
    return namelessCount == 1 ? nameless : nullptr;
}

const doccomments::ParamTag* AstHelpers::GetParamTag(const php::ast::docblock::IDocBlock* block,
                                                     NodeArray<FormalParam> parameters, int32_t index) {
    // A null block, an index out of range or an empty parameter slot gives null before anything is
    // dereferenced.
    if (!block || index < 0 || static_cast<std::size_t>(index) >= parameters.size() || !parameters[index])
        return nullptr;
    const std::u16string_view name = parameters[index]->Name().View();
    const doccomments::ParamTag* plain = nullptr;
    const doccomments::ParamTag* positional = nullptr;
    int32_t position = 0;
    for (const auto* entry = block->GetEntries(); entry; entry = entry->Next()) {
        auto* tag = dynamic_cast<const doccomments::ParamTag*>(entry);
        if (!tag)
            continue;
        if (!tag->VariableName().IsEmpty() && tag->VariableName().View() == name) {
            // A tag that names the parameter but is not the plain param tag, such as a tool's
            // prefixed variant, is preferred and ends the search. A plain tag is only remembered,
            // since a variant may follow it.
            if (tag->Name().View() != u"param")
                return tag;
            if (!plain)
                plain = tag;
        } else if (position == index && tag->VariableName().IsEmpty() && !positional) {
            // For index 1, the tags "int $a" and then "string" make the second one the positional
            // match. A tag that names some other variable is never taken by position.
            positional = tag;
        }
        // Counts each param tag, named or not, so that a nameless tag's position matches the
        // parameter's place in the list.
        ++position;
    }
    // A named plain tag beats a positional guess, wherever the two stand in the block.
    return plain ? plain : positional;
}

// Marks.

namespace {

// Holds no data: its presence on a node is the whole message. It needs a type of its own because
// the property is looked up by type.
class InvalidLetterCasingMarker final : public syntax::PropertyObject {
public:
    static InvalidLetterCasingMarker* Instance() {
        // All marked nodes share this one static object, so marking allocates nothing and no node
        // owns the marker.
        static InvalidLetterCasingMarker marker;
        return &marker;
    }
};

} // namespace

// A null node is ignored. Marking a node again stores the same shared object.
void InvalidLetterCasingFlag::SetInvalidLetterCasingFlag(LangElement* node) {
    if (node)
        node->SetProperty(InvalidLetterCasingMarker::Instance());
}

bool InvalidLetterCasingFlag::HasInvalidLetterCasingFlag(const LangElement* node) {
    // A null node counts as unmarked, so callers can pass the result of a failed lookup directly.
    return node && node->GetProperty<InvalidLetterCasingMarker>() != nullptr;
}

} // namespace quorvale::php::nodes
