// Members and constants over the declarations: properties (declared,
// documented, magic, shaped and dynamic), class constants, global constants,
// `X::class`, and the existence checks of class references.
#include "flow/TablesAnalysisVisitor.h"

#include "flow/AnalysisChain.h"
#include "flow/LocalsTable.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/SourceUnit.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "types/CallSiteContextExtensions.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/ExpressionValue.h"
#include "types/ITypeRef.h"
#include "types/RoutineHelpers.h"
#include "types/StructuredObjectTypeRef.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/DynamicTablesInterfaces.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;
using helpers::PhpMemberResolution;
using helpers::ResolvedMember;
using helpers::StaticCall;
using nodes::tables::DynamicPropertyKey;
using nodes::tables::ITableConstant;
using nodes::tables::ITableField;
using nodes::tables::ITableFunction;
using nodes::tables::ITableType;
using nodes::typeref::ICallSiteContext;
using typeref::TypeRefContextExtensions;

namespace {

/// The class a type reference names: a class name, or `self`/`parent`
/// translated to one.
const syntax::QualifiedName* NamedClass(const TypeRef* type) {
    // Null falls through both casts, so a caller may pass an absent reference and gets null back.
    // The pointer refers to the name the syntax node gives out, not to a copy, so it is good only
    // while the tree lives.
    if (const auto* named = type ? NodeCast<ClassTypeRef>(type) : nullptr)
        return &named->ClassName();
    if (const auto* translated = type ? NodeCast<TranslatedTypeRef>(type) : nullptr)
        return &translated->ClassName();
    return nullptr;
}

/// Constants holding the running interpreter's own values (word size,
/// system, build, version, paths): code tests them to run elsewhere, so the
/// value of the machine the server runs on must not decide its branches.
bool IsPlatformConstant(const syntax::QualifiedName& name) {
    if (!name.Namespaces().empty())
        return false;
    // Names are compared exactly, as PHP constant names are case-sensitive. A name missing here
    // lets HandleGlobalConstant attach the server's own value to the expression, so another
    // constant of this kind has to be added to the list.
    static constexpr std::u16string_view platform[] = {
        u"DIRECTORY_SEPARATOR", u"PATH_SEPARATOR",     u"PHP_EOL",          u"PHP_INT_SIZE",
        u"PHP_INT_MAX",         u"PHP_INT_MIN",        u"PHP_OS",           u"PHP_OS_FAMILY",
        u"PHP_SAPI",            u"PHP_VERSION",        u"PHP_VERSION_ID",   u"PHP_MAJOR_VERSION",
        u"PHP_MINOR_VERSION",   u"PHP_RELEASE_VERSION", u"PHP_EXTRA_VERSION", u"PHP_DEBUG",
        u"PHP_ZTS",             u"PHP_MAXPATHLEN",     u"PHP_FD_SETSIZE",   u"PHP_SHLIB_SUFFIX",
        u"PHP_BINARY",          u"PHP_BINDIR",         u"PHP_LIBDIR",       u"PHP_DATADIR",
        u"PHP_PREFIX",          u"PHP_SYSCONFDIR",     u"PHP_EXTENSION_DIR", u"PHP_LOCALSTATEDIR",
        u"PHP_CONFIG_FILE_PATH", u"PHP_CONFIG_FILE_SCAN_DIR", u"PHP_MANDIR", u"DEFAULT_INCLUDE_PATH",
        u"PEAR_INSTALL_DIR",    u"PEAR_EXTENSION_DIR",
    };
    const std::u16string_view text = name.Name().Value().View();
    return text.starts_with(u"PHP_WINDOWS_") ||
           std::find(std::begin(platform), std::end(platform), text) != std::end(platform);
}

/// A type the language states, not a guess: type bits, not mixed.
/// The value assigned to `target` when it is the target of an assignment.
syntax::Span WrittenValueSpan(const Expression& target) {
    // Sitting inside an assignment is not enough: in `$a = $b->c` the property does too, but as
    // the value. Comparing addresses with Target() keeps it out, and the caller then gets the
    // invalid span.
    const auto* assign = dynamic_cast<const AssignEx*>(target.ContainingElement());
    if (assign && assign->Target() == &target && assign->RValue())
        return assign->RValue()->Span();
    return syntax::Span::Invalid();
}

/// The receiver is the type of `$this`: the routine has it and one of the
/// receiver's classes is the routine's own.
bool IsThisReceiver(const IRoutine& routine, ClassRefGraph& graph, nodes::typeref::TypeRefMask receiver,
                    const typeref::TypeRefContext& context) {
    // A mixed or empty receiver names no class, and a routine without `$this` has no object of its
    // own, so both are settled before the enclosing class is looked up.
    if (receiver.IsMixed() || !receiver.HasTypeBits() || !RoutineHelpers::HasThisVariable(routine))
        return false;
    const ITableType* type = PhpMemberResolution::EnclosingType(routine, graph);
    return type && context.GetTypes(receiver, context.ObjectsMask()).Any(type->QualifiedName());
}

/// A node of the graph as a call site; the graph outlives every use here.
std::shared_ptr<const ICallSiteContext> Site(ClassRefNode* node) {
    // The aliasing constructor with an empty owner gives a pointer that counts no references and
    // deletes nothing, so the node stays the graph's to free.
    return std::shared_ptr<const ICallSiteContext>(std::shared_ptr<void>(), node);
}

} // namespace

// Properties.

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleFieldUse(Expression& x, TypeRefMask objectMask) {
    const auto* use = NodeCast<DirectVarUse>(&x);
    // Only a property with a written name on an object, as in `$a->b`, can be looked up by name. A
    // plain variable or another form of expression goes to the base visitor.
    if (!use || !use->IsMemberOf())
        return ExpressionAnalysisVisitor::HandleFieldUse(x, objectMask);
    return HandleFieldUse(use->Variable(), use->NameSpan(), objectMask, use->IsMemberOf()->Span(), nullptr,
                          CurrentAccess(), WrittenValueSpan(x));
}

// Turns the class reference into a receiver mask, so that `A::$x` and `$a->x` share one lookup.
// Handing TargetType() on as well is what tells the two apart there, since the instance form
// passes null.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleStaticFieldUse(DirectStFldUse& x) {
    CheckTypeRef(x.TargetType());
    const auto routine = Table().Routine();
    const TypeRefMask receiver = TypeRefContextExtensions::AsObjectTypeMask(Table().Context(), x.TargetType(),
                                                                            routine.get(), &ClassGraph(), true);
    const syntax::Span receiverSpan = x.TargetType() ? x.TargetType()->Span() : syntax::Span::Invalid();
    return HandleFieldUse(x.PropertyName(), x.NameSpan(), receiver, receiverSpan, x.TargetType(), CurrentAccess(),
                          WrittenValueSpan(x));
}

// Types one property access in steps that build on each other: declared fields, then the magic
// method where nothing is declared, then object shapes, then the types recorded for dynamic
// properties. A write leaves before that last merge with the type it assigned. The hint flag
// gathered on the way marks a type as a guess.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleFieldUse(const syntax::VariableName& name,
                                                                  syntax::Span nameSpan, TypeRefMask receiver,
                                                                  syntax::Span receiverSpan, const TypeRef* type,
                                                                  Access access, syntax::Span valueSpan) {
    auto& context = Table().Context();
    const auto routine = Table().Routine();
    ClassRefGraph& graph = ClassGraph();
    const bool write = (access.Value & Access::Write) != 0;
    const StaticCall isStatic = PhpMemberResolution::IsStaticCall(*routine, graph, type);
    // PHP calls `__get` and `__set` for object access, so an access that is surely static looks
    // for neither. The Write bit alone picks `__set`, whatever other bits are set beside it.
    const std::u16string_view magic =
        isStatic == StaticCall::Yes ? std::u16string_view() : (write ? u"__set" : u"__get");

    std::vector<ResolvedMember<ITableField>> fields;
    const auto found = PhpMemberResolution::ResolveMember<ITableField>(
        *routine, graph, context, fields, receiver, type,
        [&name](const ITableType& declaration) { return declaration.GetField(name); }, magic);
    TypeRefMask result =
        PhpMemberResolution::MergeType<ITableField>(context, fields, 0, fields.size(),
                                                    [&context](const ITableField& field, const ICallSiteContext* site) {
                                                        return field.GetExpectedType(context, site, 0);
                                                    })
            .value_or(TypeRefMask::Mixed());

    if (found.ClassFound) {
        // Such classes take any property: what is declared is only a hint.
        if (found.DynamicClass) {
            // The declared type is merged with mixed and marked as a hint. That mark also keeps
            // the write branch below from comparing an assigned value with it.
            const TypeRefMask mixed = context.GetPrimitiveTypeMask(nodes::typeref::PhpTypeCode::Mixed);
            result = TypeRefContextExtensions::MergeMixedAware(context, mixed, result).WithHint(true);
        }
        if (receiver.IsHint())
            result = result.WithHint(true);
        if (IsCheckVisitor()) {
            if (found.Count > 0) {
                for (const ResolvedMember<ITableField>& field : fields)
                    CheckPropertyUse(*field.Member, field.DeclaringClass->QualifiedName(), nameSpan, access,
                                     isStatic == StaticCall::Yes, *field.DeclaringClass);
            } else if (!found.DynamicClass && !found.Magic && !write && !(access.Value & Access::Check)) {
                // Reached when the class is known, takes no dynamic properties and has no magic
                // method. Writes are left out because in PHP a write can create the property.
                ReportUnknownPropertyUse(name, nameSpan.Start(), receiver, type != nullptr, {}, TypeRefMask());
            }
        }
    }
    // Gives the steps below one form of "not known". The magic method's return type can bring an
    // empty mask back, which is why later tests still look for both empty and mixed.
    if (!result.HasTypeBits())
        result = TypeRefMask::Mixed();

    // The magic getter (or setter) serves a property nothing declares.
    if (found.Magic && found.Count == 0 && (!result.HasTypeBits() || result.IsMixed())) {
        const AnalysisChain chain(AnalysisChain::KeepStale);
        const auto site = nodes::typeref::CallSiteContextExtensions::With(Site(found.Magic.DeclaringClass),
                                                                          Site(found.Magic.Class), nullptr);
        result = found.Magic.Member->GetReturnType(context, site.get(), chain.Context());
        if (IsCheckVisitor())
            CheckGetterSetterPropertyUse(receiver, name, nameSpan.Start(), type != nullptr, access, found.Magic,
                                         result);
    }

    // `object{name: T}` shapes.
    if (context.IsObject(receiver) && !receiver.IsMixed()) {
        for (const auto& typeRef : context.GetTypes(receiver, context.ObjectsMask()))
            if (const auto* shape = typeRef.As<typeref::StructuredObjectTypeRef>())
                for (const auto& item : shape->Items())
                    if (item.Key == name.View()) {
                        // An item's type replaces mixed, because a union with mixed would hide it,
                        // and widens a known type: mixed with an item of `string` gives string,
                        // int gives int|string. PHP has no native syntax for such shapes, so the
                        // result is marked as a hint.
                        result = (result.IsMixed() ? item.Value : (result | item.Value)).WithHint(true);
                    }
    }

    // Unlike the checks above, this one also runs when the receiver's class was not found.
    if (IsCheckVisitor())
        CheckPropertyUse(name, nameSpan, receiver, receiverSpan);

    // The key dynamic properties are recorded under.
    DynamicPropertyKey key;
    if (!fields.empty()) {
        key = {fields.front().Class->QualifiedName(), name};
    } else if (receiver.IsSingleType() && !receiver.IsMixed()) {
        // A receiver of several types gets no key, since a write to it could not be credited to
        // one class. If the single type is not a class, the key stays as constructed and the test
        // below decides.
        for (const auto& typeRef : context.GetTypes(receiver))
            if (typeRef.IsClassKind())
                key = {typeRef.QualifiedName(), name};
    }
    const bool validKey = RoutineDynamicProperties::IsValid(key);

    if (write) {
        const TypeRefMask written = access.ArrayType;
        if (result.IsReal() && !result.IsHint() && IsCheckVisitor())
            CheckPropertyAssignment(name, nameSpan, receiver, receiverSpan, result, written, valueSpan);
        // Only a property of unknown type is recorded on a write. Where a type is already known,
        // declared or documented, the assigned one is not added.
        if (validKey && (!result.HasTypeBits() || result.IsMixed()))
            DynamicProperties().SetPropertyType(key, written);
        return written;
    }

    // A type gathered from the writes the analysis saw (or from a doc
    // comment) is a guess: the property may hold other values, null until
    // the first write among them, so no comparison is decided by it.
    bool guessed = result.IsHint();
    if (validKey) {
        // What this routine reads of its own object may be written by
        // another method: look again once the class has been analysed.
        if (IsThisReceiver(*routine, graph, receiver, context))
            SetRequires2ndPass();
        if (!result.IsReal() || result.IsHint()) {
            guessed = true;
            // True on a first pass that a second one will follow, and so read after
            // SetRequires2ndPass above may have asked for one. Such a pass looks at this routine's
            // own records only; the shared table is read on the last pass.
            const bool firstOfTwo = !IsSecondPass() && Requires2ndPass();
            RoutineDynamicProperties& own = DynamicProperties();
            TypeRefMask dynamic;
            if (firstOfTwo) {
                dynamic = own.GetPropertyType(key);
            } else {
                std::shared_ptr<const nodes::IFieldNode> recorded;
                if (dynamicTables_) {
                    // The table call receives `read.Revision` to fill, so the chain is told of the
                    // read only after that call.
                    nodes::tables::DynamicPropertyRead read{key};
                    recorded = dynamicTables_->ReadDynamicProperty(key, DynamicPropertyReaders(), read.Revision);
                    if (const AnalysisChain* chain = CallChain())
                        chain->NoteDynamicReads({&read, 1});
                }
                dynamic = recorded ? recorded->GetExpectedType(context, nullptr, 0) : own.GetPropertyType(key);
                // Null is taken out of the recorded type, so a property recorded as `null|Foo`
                // reads as Foo. The guess flag still keeps comparisons with null undecided.
                dynamic = context.WithoutNull(dynamic);
            }
            // An item written makes the property an array of it unless its
            // declaration or doc comment makes it an `ArrayAccess` object
            // (whose offsetSet takes the item), whatever the other routines
            // had recorded when this one ran: what a routine records may not
            // hang on the order routines run in (nor on which of its passes
            // came last).
            if (access.Value & Access::EnsureArray) {
                // As for locals, an array of arrays keeps no deeper structure:
                // the types a class's properties record stay few.
                const TypeRefMask written =
                    context.GetArrayTypeMask(TypeRefContextExtensions::WithPlainArrays(context, access.ArrayType));
                if (!TakesItemsThroughOffsetSet(result))
                    own.SetPropertyType(key, written);
                // The test for null matters on the first of two passes, where null has not been
                // taken out of `dynamic`. Without it, a property known only as null would stay
                // null although an item has just been written to it.
                if (!result.HasTypeBits() || !dynamic.HasTypeBits() || dynamic == context.GetNullTypeMask())
                    dynamic = written;
            }
            // Mixed gives way to the recorded type, since merging would swallow it. A documented
            // `int` with a recorded string becomes int|string.
            result = result.IsMixed() ? dynamic : TypeRefContextExtensions::MergeMixedAware(context, result, dynamic);
            // An empty mask may leave the first of two passes because the next one looks again.
            // The last pass has to answer, and answers mixed.
            if (!result.HasTypeBits() && !firstOfTwo)
                result = TypeRefMask::Mixed();
        }
    }
    return result.WithHint(guessed);
}

// Constants.

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleClassConstant(DirectClassConstUse& x) {
    auto& context = Table().Context();
    const auto routine = Table().Routine();
    const std::u16string_view name = x.Name().View();
    std::vector<ResolvedMember<ITableConstant>> constants;
    // The receiver mask is empty and no magic name is given: the class comes from the written
    // reference alone, and PHP has no magic method for constants.
    const auto found = PhpMemberResolution::ResolveMember<ITableConstant>(
        *routine, ClassGraph(), context, constants, TypeRefMask(), x.TargetType(),
        [name](const ITableType& declaration) { return declaration.GetConstant(name); }, {});
    const TypeRefMask result = PhpMemberResolution::MergeType<ITableConstant>(
                                   context, constants, 0, constants.size(),
                                   [&context](const ITableConstant& constant, const ICallSiteContext* site) {
                                       return constant.GetType(context, site);
                                   })
                                   .value_or(TypeRefMask::Mixed());
    if (IsCheckVisitor()) {
        if (!found.ClassFound) {
            // A reference without a class name, as in `$object::X`, gives nothing to report here.
            if (const syntax::QualifiedName* className = NamedClass(x.TargetType()))
                CheckUnknownTypeUse(*className, x.TargetType()->Span(), x.TargetType());
        } else if (constants.empty()) {
            CheckUnknownConstantUse(syntax::QualifiedName(syntax::Name(name)), x.NamePosition(), x.TargetType());
        } else {
            for (const ResolvedMember<ITableConstant>& constant : constants)
                CheckClassConstantUse(x.TargetType(), *constant.Member, *constant.DeclaringClass);
        }
    }
    return result.HasTypeBits() ? result : TypeRefMask::Mixed();
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleGlobalConstant(GlobalConstUse& x) {
    const syntax::TranslatedQualifiedName& name = x.FullName();
    // `found` follows the name that matched. In namespace `App`, a bare `PHP_EOL` is tried as
    // `App\PHP_EOL` and then as `PHP_EOL`; IsPlatformConstant must be asked about the second,
    // because it turns down names with a namespace.
    const syntax::QualifiedName* found = &name.Name().QualifiedName();
    std::shared_ptr<const ITableConstant> constant = tables_->GetConstant(*found);
    // An unqualified name inside a namespace falls back to the global one.
    if (!constant && name.FallbackName())
        constant = tables_->GetConstant(*(found = &*name.FallbackName()));
    if (!constant) {
        if (IsCheckVisitor())
            CheckUnknownConstantUse(name.Name().QualifiedName(), x.Span(), nullptr);
        return TypeRefMask::Mixed();
    }
    // A platform constant still gets its type below; just the value is held back.
    if (ExpressionValue::Value value; !IsPlatformConstant(*found) && constant->TryGetValue(value))
        ExpressionValue::SetValue(&x, value);
    const TypeRefMask type = constant->GetType(Table().Context(), nullptr);
    return type.HasTypeBits() ? type : TypeRefMask::Mixed();
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandlePseudoClassConstUse(PseudoClassConstUse& x) {
    const syntax::QualifiedName* name = NamedClass(x.TargetType());
    if (name) {
        // The node is made now so that later lookups of the class share it.
        ClassRefNode& node = ClassGraph()[*name];
        if (!node.Declaration() && IsCheckVisitor())
            CheckUnknownTypeUse(*name, x.TargetType()->Span(), x.TargetType());
    }
    if (x.Type() != PseudoClassConstUse::Types::Class)
        return TypeRefMask::Mixed();
    // `Foo::class` is a known string even if Foo is not declared anywhere. A form without a class
    // name, such as `$object::class`, gets the string type and no value.
    if (name)
        ExpressionValue::SetValue(&x, ExpressionValue::Value(name->ToString()));
    return Table().Context().GetStringTypeMask();
}

// Class references.

nodes::typeref::TypeRefMask
TablesAnalysisVisitor::HandleMemberUseInternal(TypeRefMask receiver, syntax::Span span, const TypeRef* type,
                                               const std::function<std::optional<TypeRefMask>(ClassRefNode&)>& handler,
                                               const std::function<void()>& fallback,
                                               const std::function<void()>& knownClass) {
    // Asks `handler` about each class the access can mean and merges the answers. `known` says
    // that a declared class was seen and `any` that a handler gave a type; they differ when the
    // class exists but has no such member.
    auto& context = Table().Context();
    const auto routine = Table().Routine();
    ClassRefGraph& graph = ClassGraph();
    TypeRefMask result;
    bool any = false;
    bool known = false;
    auto take = [&](ClassRefNode& node) {
        known = true;
        if (const std::optional<TypeRefMask> value = handler(node)) {
            result = TypeRefContextExtensions::MergeMixedAware(context, result, *value);
            any = true;
        }
    };
    const syntax::QualifiedName* named = NamedClass(type);
    // The written class name is used only when the receiver mask says nothing; otherwise each
    // object type of the mask is tried, so `int|Foo` asks about Foo alone.
    if ((receiver.IsMixed() || !receiver.HasTypeBits()) && named) {
        if (ClassRefNode* node = HandleTypeRef(&PhpMemberResolution::ResolveClassNode(*routine, graph, context, *named),
                                               nullptr, span, type))
            take(*node);
    } else {
        for (const auto& typeRef : context.GetTypes(receiver)) {
            if (!typeRef.IsObject())
                continue;
            ClassRefNode& node = PhpMemberResolution::ResolveClassNode(
                *routine, graph, context, typeRef.QualifiedName(), typeRef.TypeArguments());
            if (ClassRefNode* declared = HandleTypeRef(&node, &typeRef, span, type))
                take(*declared);
        }
    }
    // One answer is enough: if only A of `A|B` has the member, A's type is returned and neither
    // callback runs.
    if (any)
        return receiver.IsHint() ? result.WithHint(true) : result;
    // This is no alternative to the fallback: when a declared class lacks the member, both
    // callbacks run, this one first.
    if (known && knownClass)
        knownClass();
    if (fallback)
        fallback();
    return TypeRefMask::Mixed();
}

// Gives the node back only if its class is declared, so callers can take null as "skip this
// class". Reports need `syntax`, the reference as written in the source; without it the lookup is
// silent.
ClassRefNode* TablesAnalysisVisitor::HandleTypeRef(ClassRefNode* node, const nodes::typeref::ITypeRef* type,
                                                   syntax::Span span, const TypeRef* syntax) {
    if (!node)
        return nullptr;
    if (const std::shared_ptr<const ITableType>& declaration = node->Declaration()) {
        if (syntax && IsCheckVisitor())
            CheckTypeUse(*declaration, span, syntax);
        return node;
    }
    // Primitive types and object shapes are not classes to look for.
    const bool classReference =
        !type || (type->IsObject() && (type->Kind() == nodes::typeref::TypeRefKind::Class ||
                                       type->Kind() == nodes::typeref::TypeRefKind::GenericClass));
    // A null `type` comes from callers that looked up a written class name, as CheckTypeRef does,
    // so it counts as a class reference.
    if (syntax && classReference && IsCheckVisitor())
        CheckUnknownTypeUse(node->QualifiedName(), span, syntax);
    return nullptr;
}

void TablesAnalysisVisitor::CheckTypeRef(const TypeRef* type) {
    if (!IsCheckVisitor())
        return;
    if (const syntax::QualifiedName* name = NamedClass(type)) {
        const auto routine = Table().Routine();
        HandleTypeRef(&PhpMemberResolution::ResolveClassNode(*routine, ClassGraph(), Table().Context(), *name), nullptr,
                      type->Span(), type);
    }
}

// Dynamic properties.

RoutineDynamicProperties& TablesAnalysisVisitor::DynamicProperties() {
    // Made on first use. A routine that touches no such property leaves it empty, and the clearing
    // and publishing below then do nothing.
    if (!dynamicProperties_)
        dynamicProperties_.emplace(&Table().Context(), Table().Routine());
    return *dynamicProperties_;
}

// Lists the files on whose behalf a dynamic property is read: those of the call chain and, unless
// already there, the routine's own. The entries are views of paths held elsewhere, so the list is
// for immediate use.
std::vector<std::u16string_view> TablesAnalysisVisitor::DynamicPropertyReaders() const {
    const AnalysisChain* chain = CallChain();
    std::vector<std::u16string_view> readers = chain ? chain->DynamicReaders() : std::vector<std::u16string_view>();
    const syntax::ast::LangElement* element = Table().Routine()->Element();
    if (const syntax::SourceUnit* unit = element ? element->ContainingSourceUnit() : nullptr)
        if (std::find(readers.begin(), readers.end(), unit->FilePath()) == readers.end())
            readers.push_back(unit->FilePath());
    return readers;
}

void TablesAnalysisVisitor::BeginDynamicProperties() {
    if (dynamicProperties_)
        dynamicProperties_->Clear();
}

// Until this call, the types recorded by SetPropertyType stay with this visitor's own records, and
// other routines do not see them.
void TablesAnalysisVisitor::PublishDynamicProperties() {
    if (dynamicProperties_ && dynamicTables_)
        dynamicProperties_->WriteProperties(*dynamicTables_);
}

// Constructor initialisation.

nodes::typeref::TypeRefMask TablesAnalysisVisitor::GetPropertyExpectedType(const TypeRef* hint,
                                                                           const doccomments::DocBlock* doc,
                                                                           Expression* initializer) {
    auto& context = Table().Context();
    const auto routine = Table().Routine();
    // The native type wins over a documented one. It is widened to subclasses, as a property
    // declared `Foo` also takes an instance of a class extending Foo.
    if (hint)
        return context.GetTypeMask(hint, routine.get(), nullptr).WithSubclasses(true);
    if (doc)
        for (const doccomments::CommonTag* tag = doc->Entries(); tag; tag = tag->NextTag()) {
            const auto* var = dynamic_cast<const doccomments::VarTag*>(tag);
            if (!var || var->TypeName().IsEmpty())
                continue;
            TypeRefMask mask = typeref::TypeRefMaskParser::GetTypeMask(context, var->TypeName().View(),
                                                                       routine->NamingCtx(), routine.get());
            // `= null` makes the documented type nullable.
            if (initializer && NodeCast<NullLiteral>(initializer) && !mask.IsMixed())
                mask = mask | context.GetNullTypeMask();
            // The first `@var` tag that names a type decides. Being a hint, it is not used by
            // AnalyzeCtorInit to check the initialiser.
            return mask.WithHint(true);
        }
    return TypeRefMask();
}

// Treats initialisers of the enclosing class as if they ran in its constructor: property defaults
// are typed, checked and recorded, constant values are visited, and so are the defaults of
// promoted parameters. Outside a type declaration there is nothing to do.
void TablesAnalysisVisitor::AnalyzeCtorInit(const MethodDecl& constructor) {
    const auto* type = LookupContainingElement<TypeDecl>(&constructor);
    if (!type)
        return;
    auto& context = Table().Context();
    const syntax::QualifiedName className = type->QualifiedName();
    const TypeRefMask own = context.GetTypeMask(context.CreateClassTypeRef(className));
    const auto* named = NodeCast<NamedTypeDecl>(type);
    const syntax::Span classNameSpan = named ? named->Name().Span() : type->HeadingSpan();
    RoutineDynamicProperties& dynamic = DynamicProperties();
    for (TypeMemberDecl* member : type->Members()) {
        if (auto* fields = NodeCast<FieldDeclList>(member)) {
            const auto* doc =
                dynamic_cast<const doccomments::DocBlock*>(doccomments::DocCommentExtensions::GetPHPDoc(fields));
            for (FieldDecl* field : fields->Fields()) {
                Expression* initializer = field->Initializer();
                if (!initializer)
                    continue;
                const TypeRefMask value = VisitRead(initializer);
                // The type and doc comment belong to the whole list, so in `public int $a = 1, $b
                // = 2;` both fields are checked against int.
                const TypeRefMask declared = GetPropertyExpectedType(fields->Type(), doc, initializer);
                if (declared.IsReal() && !declared.IsHint() && IsCheckVisitor())
                    CheckPropertyAssignment(field->Name(), field->NameSpan(), own, classNameSpan, declared, value,
                                            initializer->Span());
                // Recorded even when the field has a declared type, unlike a promoted parameter
                // below, whose default is recorded only when it has no type.
                dynamic.SetPropertyType({className, field->Name()}, value);
            }
        } else if (auto* constants = NodeCast<ConstDeclList>(member)) {
            for (ClassConstantDecl* constant : constants->Constants())
                VisitRead(constant->Initializer());
        }
    }
    const auto routine = Table().Routine();
    for (FormalParam* parameter : constructor.Signature().Parameters) {
        // A parameter list broken by a parse error may hold empty slots.
        Expression* value = parameter ? parameter->DefaultValue() : nullptr;
        if (!value || !parameter->IsConstructorProperty())
            continue;
        const TypeRefMask mask = VisitRead(value);
        if (const TypeRef* hint = parameter->TypeHint()) {
            if (IsCheckVisitor())
                CheckPropertyAssignment(parameter->Name(), parameter->NameSpan(), own, classNameSpan,
                                        context.GetTypeMask(hint, routine.get(), nullptr).WithSubclasses(true), mask,
                                        value->Span());
        } else {
            dynamic.SetPropertyType({className, parameter->Name()}, mask);
        }
    }
}

} // namespace quorvale::php::controlflow::analysis
