// Array items over the declarations: `$_SERVER` keys, objects that act as
// arrays (`ArrayAccess`, iterators, framework collections) and the array
// part the expression layer types.
#include "flow/TablesAnalysisVisitor.h"

#include "flow/AnalysisChain.h"
#include "flow/LocalsTable.h"
#include "library/nodes/ServerVariableProvider.h"
#include "nodes/Routines.h"
#include "project/tables/ProjectTablesWithReferences.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/FunctionCallContext.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/AnalysisExtensionInterfaces.h"

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;
using helpers::PhpMemberResolution;
using typeref::TypeRefContextExtensions;

namespace {

/// A local variable as written (`$a`, not `$o->a`).
const DirectVarUse* LocalVariable(const Expression* expression) {
    // The null test lets callers pass an absent array operand, as in an item use with no array
    // expression, without testing it first.
    const auto* use = expression ? NodeCast<DirectVarUse>(expression) : nullptr;
    return use && !use->IsMemberOf() ? use : nullptr;
}

} // namespace

// Returns the key table when the visitor's tables are the project's own, otherwise null. A null
// answer is no error: HandleArrayItemUse then types the item like that of an ordinary array.
const library::ServerVariableProvider* TablesAnalysisVisitor::TryGetServerVariableProvider() const {
    // The key table describes a web server's variables: only a project's code runs there.
    if (dynamic_cast<const nodes::project::containers::ProjectTablesWithReferences*>(tables_.get()))
        return &library::ServerVariableProvider::Instance();
    return nullptr;
}

// Item uses reached through this form are checked. The overload with the quiet flag lets a caller
// ask for the type again without repeating the array use check.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleArrayItemUse(ItemUse& x, TypeRefMask containerMask,
                                                                      Access access) {
    return HandleArrayItemUse(x, containerMask, access, false);
}

// Types an item use by splitting the container's possible types. Objects go to ObjectItemType,
// arrays to the base visitor, strings give a string, and a read merges what each part yields. A
// write takes the base visitor's answer, and the object part then matters for its side effects.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleArrayItemUse(ItemUse& x, TypeRefMask containerMask,
                                                                      Access access, bool quiet) {
    auto& context = Table().Context();
    const bool write = (access.Value & Access::Write) != 0;
    if (!quiet && IsCheckVisitor() && x.Array())
        CheckArrayUse(*x.Array(), access);

    // `$_SERVER['KEY']`: the server's documented variables.
    if (!write)
        if (const DirectVarUse* array = LocalVariable(x.Array()); array && array->Variable().View() == u"_SERVER")
            if (const auto* key = x.Index() ? NodeCast<StringLiteral>(x.Index()) : nullptr)
                if (const library::ServerVariableProvider* provider = TryGetServerVariableProvider())
                    if (const auto type = provider->TryGetType(key->ToString())) {
                        // The table gives the type as text, so it is parsed in the naming context
                        // of the current routine, and the mask belongs to this context.
                        const auto routine = Table().Routine();
                        const TypeRefMask mask = typeref::TypeRefMaskParser::GetTypeMask(
                            context, *type, routine->NamingCtx(), routine.get());
                        // Text that parses to no type falls through to the general handling below
                        // instead of returning an empty mask.
                        if (mask.HasTypeBits())
                            return mask;
                    }

    // With an unknown container there is nothing to split: a write answers the type it brings
    // along, a read answers mixed.
    const TypeRefMask array = containerMask;
    if (!array.HasTypeBits() || array.IsMixed())
        return write ? access.ArrayType : TypeRefMask::Mixed();

    // This call must stay ahead of the write return. For a write its result is dropped, but it
    // still marks the local as used and, in the check visitor, checks the value against offsetSet.
    TypeRefMask objectPart;
    if (context.IsObject(array))
        objectPart = ObjectItemType(x, array, access);
    if (write)
        return ExpressionAnalysisVisitor::HandleArrayItemUse(x, containerMask, access);

    TypeRefMask arrayPart;
    // The base visitor is given the whole container mask, but only when an array is among the
    // types. For a pure object or string the array part starts out empty.
    if (context.IsArray(array))
        arrayPart = ExpressionAnalysisVisitor::HandleArrayItemUse(x, containerMask, access);
    // Indexing a string gives a string, so for string|Foo[] a read answers string merged with Foo.
    if (context.IsString(array))
        arrayPart = TypeRefContextExtensions::MergeMixedAware(context, arrayPart, context.GetStringTypeMask());
    TypeRefMask result = TypeRefContextExtensions::MergeMixedAware(context, arrayPart, objectPart);
    // A container can carry the mixed flag next to concrete types. The flag is passed on, so that
    // the item doesn't look better known than its container.
    if (const TypeRefMask mixed = context.IsMixedMask(); (array.Value & mixed.Value) != 0 && !result.IsMixed())
        result = result | mixed;
    // A container such as int contributes neither part. An empty mask would say that no type is
    // possible, so the answer is mixed.
    return result.HasTypeBits() ? result : TypeRefMask::Mixed();
}

namespace {

/// Walks the class of `node` and its base types (each once) until `visit`
/// answers true for one; `visit` sees the base and its simple name, and
/// bases of qualified names are passed over.
template <typename Visit>
void WalkSimpleBases(ClassRefGraph& graph, ClassRefNode& node, Visit&& visit) {
    ClassRefGraph::BaseTypesEnumerator walk(graph, node);
    // The current node is visited before the first MoveNext, which is how the starting class
    // itself takes part in the walk.
    for (ClassRefNode* at = walk.Current(); at; at = walk.MoveNext() ? walk.Current() : nullptr) {
        const syntax::QualifiedName& name = at->QualifiedName();
        // A class such as App\Iterator has a qualified name, so it isn't mistaken for the built-in
        // Iterator. The walk goes on to its bases, where the built-in one can still be found.
        if (name.IsSimpleName() && visit(*at, name.Name()))
            return;
    }
}

} // namespace

// Gives the item type for the class types in the mask. For each class the extension is asked
// first; if it has no answer, the bases are walked and the first known interface decides. For a
// write the interfaces give no type: ArrayAccess leads to CheckOffsetSet instead.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::ObjectItemType(ItemUse& x, TypeRefMask array, Access access) {
    auto& context = Table().Context();
    const auto routine = Table().Routine();
    ClassRefGraph& graph = ClassGraph();
    const bool write = (access.Value & Access::Write) != 0;
    // Both reads and writes count as a use here. Writing an item of an object acts on the object
    // itself, which other references can see, so the variable isn't merely being assigned.
    if (const DirectVarUse* local = LocalVariable(x.Array()))
        State().SetVarUsed(local->Variable().View());

    static const syntax::Name offsetGet(std::u16string_view(u"offsetGet"));
    static const syntax::Name current(std::u16string_view(u"current"));
    auto returnType = [&](const syntax::Name& name, ClassRefNode& node) {
        return MethodReturnType(name, node, array.IncludesSubclasses());
    };

    TypeRefMask result = TypeRefMask::Mixed();
    for (const auto& typeRef : context.GetTypes(array, context.ObjectsMask())) {
        if (!typeRef.IsClassKind())
            continue;
        ClassRefNode& node = PhpMemberResolution::ResolveClassNode(*routine, graph, context, typeRef.QualifiedName(),
                                                                   typeRef.TypeArguments());
        TypeRefMask item = result;
        // An answer from the extension is marked as a hint and replaces the walk over the bases,
        // which also means that no offsetSet check is made for that class.
        if (extension_ && extension_->TryGetArrayItemType(TypeRefMask::FromIndex(context.GetTypeIndex(typeRef)),
                                                          x.Index(), context, item)) {
            result = item.WithHint(true);
        } else {
            // A class with none of the interfaces below, or one whose type arguments are unknown,
            // stays mixed.
            result = TypeRefMask::Mixed();
            WalkSimpleBases(graph, node, [&](ClassRefNode& at, const syntax::Name& simple) {
                if (simple == std::u16string_view(u"ArrayAccess")) {
                    // A write is checked against `offsetSet`'s value
                    // parameter; a read answers `offsetGet`.
                    if (!write)
                        result = returnType(offsetGet, node);
                    else if (IsCheckVisitor())
                        CheckOffsetSet(x, node, array, access);
                    return true;
                }
                if (simple == std::u16string_view(u"IteratorAggregate") ||
                    simple == std::u16string_view(u"Traversable")) {
                    // With no type arguments on the interface, or with a write, the walk still
                    // ends here and the item stays mixed.
                    if (!write && at.IsBound()) {
                        const BoundClassRefNode& bound = *at.AsBound();
                        const auto arguments = bound.TypeArgumentMasks();
                        // The value type is the last argument: IteratorAggregate<int, Foo> has
                        // two, so index 1 gives Foo, and Traversable<Foo> has one, so index 0
                        // does. The masks belong to the bound node's context and must be carried
                        // over into this one before use.
                        if (arguments.size() == 2 || arguments.size() == 1)
                            result = context.AddToContext(bound.Context(), arguments[arguments.size() - 1]);
                    }
                    return true;
                }
                if (simple == std::u16string_view(u"Iterator")) {
                    if (!write)
                        result = returnType(current, node);
                    return true;
                }
                return false;
            });
        }
        // If the container may hold a subclass or is itself only a hint, the item type is no more
        // certain than that and becomes a hint too.
        if (array.IncludesSubclasses() || array.IsHint())
            result = result.WithHint(true);
    }
    return result;
}

// True only if each possible type of the mask is a class with ArrayAccess among its bases. Empty
// and mixed masks, and masks with an array part, answer false.
bool TablesAnalysisVisitor::TakesItemsThroughOffsetSet(TypeRefMask mask) {
    auto& context = Table().Context();
    if (!mask.HasTypeBits() || mask.IsMixed() || context.IsArray(mask) || !context.IsObject(mask))
        return false;
    const auto routine = Table().Routine();
    ClassRefGraph& graph = ClassGraph();
    // The types are listed without the object filter used elsewhere, so that a null part is seen:
    // ArrayObject|null must answer false.
    for (const auto& typeRef : context.GetTypes(mask)) {
        // Null (or any other value) is made an array by the write.
        if (!typeRef.IsClassKind())
            return false;
        ClassRefNode& node = PhpMemberResolution::ResolveClassNode(*routine, graph, context, typeRef.QualifiedName(),
                                                                   typeRef.TypeArguments());
        bool found = false;
        WalkSimpleBases(graph, node, [&found](ClassRefNode&, const syntax::Name& simple) {
            found = simple == std::u16string_view(u"ArrayAccess");
            return found;
        });
        // One class without ArrayAccess settles the answer for the whole mask.
        if (!found)
            return false;
    }
    return true;
}

// Looks the method up from the class node and evaluates its return type in a call context built
// without arguments. A method that can't be found gives mixed, so callers need no test of their
// own.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::MethodReturnType(const syntax::Name& name, ClassRefNode& node,
                                                                    bool includesSubclasses) {
    const auto method =
        node.GetMethod(name, includesSubclasses, ClassGraph()).ToMemberValue<nodes::tables::ITableFunction>();
    if (!method)
        return TypeRefMask::Mixed();
    const AnalysisChain* chain = Chain();
    // The call keeps two nodes: the class the lookup started from and the one that supplied the
    // method. When the lookup names no supplier, the starting class fills both places.
    typeref::FunctionCallContext call(method.Member, tables_, &node, method.Node ? method.Node : &node, {},
                                      &Table().Context(), chain ? chain->Context() : nodes::typeref::AnalysisContext{});
    return GetReturnType(call);
}

// Types the values a foreach sees. Subjects without an object go straight to the base visitor;
// otherwise IteratedType answers for the objects and the element type of an array part is merged
// in.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::ForeachElementType(TypeRefMask subject) {
    auto& context = Table().Context();
    if (!subject.HasTypeBits() || subject.IsMixed() || !context.IsObject(subject))
        return ExpressionAnalysisVisitor::ForeachElementType(subject);
    TypeRefMask element = IteratedType(subject, 0);
    // Unknown object values make the whole answer mixed, since an array part can't narrow them.
    if (!element.HasTypeBits() || element.IsMixed())
        return TypeRefMask::Mixed();
    // Null, scalars and the like iterate nothing: only arrays add values.
    if (context.IsArray(subject))
        element = TypeRefContextExtensions::MergeMixedAware(context, element, context.GetElementType(subject));
    if (const TypeRefMask mixed = context.IsMixedMask(); (subject.Value & mixed.Value) != 0 && !element.IsMixed())
        element = element | mixed;
    return element.HasTypeBits() ? element : TypeRefMask::Mixed();
}

// Finds the value type that iterating the objects in the mask yields. Type arguments on the
// interface win; without them an Iterator is read through current, and an aggregate through the
// type its getIterator returns, by recursion. The result is empty if the mask holds no object
// types.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::IteratedType(TypeRefMask subject, int32_t depth) {
    // An aggregate whose iterator is an aggregate again, and so on, is
    // followed only a few steps: past them the values are unknown.
    constexpr int32_t MaxDepth = 4;
    auto& context = Table().Context();
    const auto routine = Table().Routine();
    ClassRefGraph& graph = ClassGraph();
    static const syntax::Name current(std::u16string_view(u"current"));
    static const syntax::Name getIterator(std::u16string_view(u"getIterator"));
    TypeRefMask result;
    for (const auto& typeRef : context.GetTypes(subject, context.ObjectsMask())) {
        // Unlike ObjectItemType, which skips such a type, this gives up, because the values of
        // that object are unknown.
        if (!typeRef.IsClassKind())
            return TypeRefMask::Mixed();
        ClassRefNode& node = PhpMemberResolution::ResolveClassNode(*routine, graph, context, typeRef.QualifiedName(),
                                                                   typeRef.TypeArguments());
        TypeRefMask values = TypeRefMask::Mixed();
        WalkSimpleBases(graph, node, [&](ClassRefNode& at, const syntax::Name& simple) {
            const bool iterator = simple == std::u16string_view(u"Iterator");
            const bool aggregate = simple == std::u16string_view(u"IteratorAggregate");
            const bool generator = simple == std::u16string_view(u"Generator");
            if (!iterator && !aggregate && !generator && simple != std::u16string_view(u"Traversable"))
                return false;
            // `Traversable<V>`, `Iterator<K, V>`, `Generator<K, V, S, R>`: the
            // value is the last argument of one or two, else the second.
            if (at.IsBound()) {
                const BoundClassRefNode& bound = *at.AsBound();
                const auto arguments = bound.TypeArgumentMasks();
                if (!arguments.empty()) {
                    // Foo is picked from Traversable<Foo> at index 0, and from Iterator<int, Foo>
                    // or Generator<int, Foo, mixed, void> at index 1. Taking the last argument
                    // would give the generator's return type.
                    values = context.AddToContext(bound.Context(), arguments[arguments.size() == 1 ? 0 : 1]);
                    return true;
                }
            }
            // Reached when the interface has no type arguments. A bare Traversable or Generator
            // has no method to ask here, so its values stay mixed.
            if (iterator)
                values = MethodReturnType(current, node, subject.IncludesSubclasses());
            else if (aggregate && depth < MaxDepth)
                values = IteratedType(MethodReturnType(getIterator, node, subject.IncludesSubclasses()), depth + 1);
            return true;
        });
        // One class with unknown values makes the union unknown, whatever the other classes gave.
        if (!values.HasTypeBits() || values.IsMixed())
            return TypeRefMask::Mixed();
        result = TypeRefContextExtensions::MergeMixedAware(context, result, values);
    }
    if (subject.IncludesSubclasses() || subject.IsHint())
        result = result.WithHint(true);
    return result;
}

// Checks a written item against the second parameter of the class's offsetSet, as if the method
// were called with that value. A class whose offsetSet can't be found is passed over.
void TablesAnalysisVisitor::CheckOffsetSet(ItemUse& x, ClassRefNode& node, TypeRefMask array, const Access& access) {
    static const syntax::Name offsetSet(std::u16string_view(u"offsetSet"));
    const auto method = node.GetMethod(offsetSet, array.IncludesSubclasses(), ClassGraph())
                            .ToMemberValue<nodes::tables::ITableFunction>();
    if (!method)
        return;
    const AnalysisChain* chain = Chain();
    const typeref::FunctionCallContext call(method.Member, tables_, &node, method.Node ? method.Node : &node, {},
                                            &Table().Context(),
                                            chain ? chain->Context() : nodes::typeref::AnalysisContext{});
    const CallInfo info{x.Span(), syntax::QualifiedName(offsetSet)};
    static const ActualParam noArgument;
    // The value written is the assignment's right-hand side.
    const auto* assign = dynamic_cast<const AssignEx*>(x.ContainingElement());
    // In $o[1] = $v the item is the assignment's target, so the span is that of $v. In $o[1][2] =
    // $v the inner item $o[1] sits in another item use, and its span is invalid.
    const syntax::Span valueSpan =
        assign && assign->Target() == &x && assign->RValue() ? assign->RValue()->Span() : syntax::Span::Invalid();
    // Parameter positions count from zero, so 1 is the value and 0 would be the offset. No
    // argument was written in the source, so an empty one is passed along with the type and span
    // of the value.
    CheckParameterUseInternal(ErrorSink(), call, info, noArgument, 1, nullptr, access.ArrayType, valueSpan);
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleArrayItem(const ArrayItem& item) {
    const TypeRefMask type = ExpressionAnalysisVisitor::HandleArrayItem(item);
    // A spread item such as ...$list follows the rules of argument unpacking, so the same check
    // serves both. The item's type is the base visitor's and isn't changed by it.
    if (item.IsSpread() && item.Value() && IsCheckVisitor())
        CheckArgumentUnpack(*item.Value());
    return type;
}

void TablesAnalysisVisitor::HandleArrayIndex(Expression* index) {
    ExpressionAnalysisVisitor::HandleArrayIndex(index);
    // The index is null for the append form $a[], which leaves nothing to check.
    if (index && IsCheckVisitor())
        CheckArrayIndex(*index);
}

// Gives the type a local has once an item is written into it. A type that can't turn into an array
// is kept; the rest, including an empty mask, goes to the base visitor.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleLocalVarEnsureArray(std::u16string_view name,
                                                                             TypeRefMask current, TypeRefMask element) {
    auto& context = Table().Context();
    // An object or a string takes `[]` as an operation of its own; nothing
    // turns it into an array.
    if (current.IsMixed() || (current.HasTypeBits() && !context.IsArray(current) && !context.IsNull(current))) {
        // A negative index means the state has no slot for this name, and then there is nothing to
        // mark.
        if (const int32_t index = State().Common().IndexOf(name); index >= 0)
            State().SetVarInitialized(index, true);
        // Writing into a string changes its text: a known value is gone.
        State().SetVarValue(name, nullptr);
        return current;
    }
    return ExpressionAnalysisVisitor::HandleLocalVarEnsureArray(name, current, element);
}

} // namespace quorvale::php::controlflow::analysis
