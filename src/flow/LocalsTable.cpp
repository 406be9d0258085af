/*
 * Finds the variables of one routine and builds the table and the entry state from which a flow
 * analysis starts. Create is the way in: it lets LocalsVisitor walk the routine, moves the
 * collected variables into a table, then gives each its entry type and flags by kind. A variable's
 * position in that list is also its index in the table's types, in the reference set and in the
 * states. During a run, types join the table by union only; StartSecondPass clears the result and
 * yield types but leaves the variables' types alone. GetResolvedResultType reads what has flowed
 * in so far, and for a generator builds the `Generator` type from it.
 */
#include "flow/LocalsTable.h"

#include "flow/LocalsState.h"
#include "nodes/Routines.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/TreeVisitor.h"
#include "syntax/VariableName.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/ExpectedRoutineDocType.h"
#include "types/ExpressionValue.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/RoutineHelpers.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefMaskParser.h"

#include <unordered_set>

namespace quorvale::php::controlflow::analysis {

namespace {

using namespace syntax::ast;
using nodes::typeref::TypeRefMask;

/// Collects a routine's locals in the order the body first mentions them.
class LocalsVisitor final : public syntax::TreeVisitor {
public:
    explicit LocalsVisitor(const LangElement& root) : root_(&root) {}

    std::vector<VarInfo> Vars;
    bool HasYield = false;
    bool HasParametersOrUses = false;

    // Makes its own string from the view, so the caller's text need not outlive the call. Looking
    // the name up first saves that copy for a variable already known.
    void AddVar(std::u16string_view name, syntax::Span span, LocalKind kind, int32_t flags = 0) {
        if (!name.empty() && !names_.contains(name))
            AddVar(text::SharedString::Make(name), span, kind, flags);
    }
    // The first mention fixes a variable's kind, flags and span, and later ones are dropped. In a
    // function, `$x = 1; global $x;` therefore leaves x an ordinary Local.
    void AddVar(const text::SharedString& shared, syntax::Span span, LocalKind kind, int32_t flags = 0) {
        const std::u16string_view name = shared.View();
        if (name.empty() || names_.contains(name))
            return;
        // The name can overrule the kind asked for: `this` becomes This even when written as a
        // parameter, and an auto-global such as `_GET` becomes Global unless it is a parameter.
        // HasParametersOrUses below looks at the corrected kind.
        if (name == u"this") {
            kind = LocalKind::This;
        } else if ((kind == LocalKind::Local || kind == LocalKind::UseVariable || kind == LocalKind::Static ||
                    kind == LocalKind::ComponentAttribute) &&
                   syntax::VariableName::IsAutoGlobalVariableName(name)) {
            kind = LocalKind::Global;
        }
        VarInfo info;
        // The flags sit above the three kind bits: a promoted parameter is 2 | 8 = 10, and masking
        // with 7 gives 2 back.
        info.KindAndFlags = static_cast<int32_t>(kind) | flags;
        info.Span = span;
        info.Name = shared;
        // names_ holds views and no copies. They point at text owned by the entries of Vars, so no
        // entry may be removed while the walk goes on.
        names_.insert(info.Name.View());
        Vars.push_back(std::move(info));
        if (kind == LocalKind::Parameter || kind == LocalKind::UseVariable)
            HasParametersOrUses = true;
    }

    void VisitGlobalCode(GlobalCode& x) override {
        defaultKind_ = LocalKind::Global;
        TreeVisitor::VisitGlobalCode(x);
    }
    void VisitNamespaceDecl(NamespaceDecl& x) override {
        defaultKind_ = LocalKind::Global;
        TreeVisitor::VisitNamespaceDecl(x);
    }
    // Only the routine under analysis is entered; a function declared inside it keeps its
    // variables to itself. Parameters go before the body so that they take the first indexes in
    // signature order, which Create relies on.
    void VisitFunctionDecl(FunctionDecl& x) override {
        if (&x != root_)
            return;
        defaultKind_ = LocalKind::Local;
        VisitList(x.Signature().Parameters);
        VisitElement(x.Body());
    }
    void VisitMethodDecl(MethodDecl& x) override {
        if (&x != root_)
            return;
        defaultKind_ = LocalKind::Local;
        VisitList(x.Signature().Parameters);
        VisitElement(x.Body());
    }
    // Classes declared inside a body have their own routines.
    void VisitTypeDecl(TypeDecl&) override {}
    void VisitNamedTypeDecl(NamedTypeDecl&) override {}
    void VisitAnonymousTypeDecl(AnonymousTypeDecl&) override {}
    void VisitPropertyHookDecl(PropertyHookDecl& x) override {
        if (&x != root_)
            return;
        defaultKind_ = LocalKind::Local;
        // A `set` hook written without a parameter list receives its argument in `$value`. No
        // signature entry stands for it, so it is registered by hand under the span of the hook's
        // name, and GetParamType later recognises it by its own name.
        if (text::EqualsIgnoreCase(x.Name().Name().Value().View(), u"set") && x.Signature().Parameters.empty())
            AddVar(u"value", x.Name().Span(), LocalKind::Parameter);
        VisitList(x.Signature().Parameters);
        VisitElement(x.Body());
    }
    void VisitFormalParam(FormalParam& x) override {
        AddVar(x.Name().Value(), x.NameSpan(), LocalKind::Parameter,
               x.IsConstructorProperty() ? LocalFlags::PromotedParameter : 0);
        VisitElement(x.DefaultValue());
    }
    // In `$a->b` the name b is a property and no local, so only the object it belongs to is
    // visited.
    void VisitDirectVarUse(DirectVarUse& x) override {
        if (!x.IsMemberOf()) {
            AddVar(x.Variable().Value(), x.NameSpan(), defaultKind_);
            return;
        }
        VisitElement(x.IsMemberOf());
    }
    // An item access that resolves to a global's name counts as that variable only while global
    // code is analysed, because there the globals are the routine's own variables.
    void VisitItemUse(ItemUse& x) override {
        if (NodeCast<GlobalCode>(root_)) {
            syntax::VariableName name;
            if (NameUtils::TryGetGlobalVarName(&x, name))
                AddVar(name.Value(), x.Span(), LocalKind::Global);
        }
        TreeVisitor::VisitItemUse(x);
    }
    // The value target goes first, then the key, ahead of whatever the base walk reaches, so index
    // order need not follow source order. Meeting the targets again in the base walk adds nothing,
    // as their names are known by then.
    void VisitForeachStmt(ForeachStmt& x) override {
        VisitForeachVar(x.ValueTarget());
        VisitForeachVar(x.KeyTarget());
        TreeVisitor::VisitForeachStmt(x);
    }
    // Registering must precede the base walk: a plain visit of the same name would otherwise come
    // first and store it with the default kind and without the GlobalStatement flag.
    void VisitGlobalStmt(GlobalStmt& x) override {
        for (SimpleVarUse* use : x.VarList())
            if (auto* variable = NodeCast<DirectVarUse>(use); variable && !variable->IsMemberOf())
                AddVar(variable->Variable().Value(), variable->NameSpan(), LocalKind::Global,
                       LocalFlags::GlobalStatement);
        TreeVisitor::VisitGlobalStmt(x);
    }
    // A variable first mentioned in the initializer gets a lower index than the static itself.
    void VisitStaticVarDecl(StaticVarDecl& x) override {
        VisitElement(x.Initializer());
        AddVar(x.Name().Value(), x.NameSpan(), LocalKind::Static);
    }
    void VisitYieldEx(YieldEx& x) override {
        HasYield = true;
        TreeVisitor::VisitYieldEx(x);
    }
    void VisitYieldFromEx(YieldFromEx& x) override {
        HasYield = true;
        VisitElement(x.YieldValue());
    }
    // A lambda that is the root is walked whole. A nested arrow function shares the enclosing
    // scope, so its body is walked as part of the routine. A nested closure has its own scope: at
    // most its captures are registered, and since its body is not entered, a `yield` in it does
    // not make this routine a generator.
    void VisitLambdaFunctionExpr(LambdaFunctionExpr& x) override {
        const bool isArrow = x.Operation() == Operations::ArrowFunc;
        if (&x == root_) {
            defaultKind_ = LocalKind::Local;
            for (FormalParam* parameter : x.Signature().Parameters)
                if (parameter)
                    VisitFormalParam(*parameter);
            for (FormalParam* use : x.UseVariables())
                if (use) {
                    // The span is rebuilt from the name's length plus one for the `$`: a capture
                    // `$ab` covers 3 characters.
                    const syntax::Span name = use->NameSpan();
                    AddVar(use->Name().Value(),
                           syntax::Span(name.Start(), static_cast<int32_t>(use->Name().View().size()) + 1),
                           LocalKind::UseVariable);
                }
            VisitElement(x.Body());
            return;
        }
        if (isArrow) {
            // The arrow function's own parameters are not the enclosing
            // routine's, but the other variables of its body are.
            std::vector<std::u16string_view> hidden;
            // Putting the parameters into names_ without an entry in Vars makes AddVar skip them.
            // With `$y` already known, `fn($x, $y) => $x + $y + $z` hides only x and adds only z.
            for (FormalParam* parameter : x.Signature().Parameters)
                if (parameter && names_.insert(parameter->Name().View()).second)
                    hidden.push_back(parameter->Name().View());
            VisitElement(x.Body());
            // Only names inserted above are taken out again, so a later `$x` of the enclosing body
            // can still be registered. Erasing y as well would let it enter Vars twice.
            for (std::u16string_view name : hidden)
                names_.erase(name);
            return;
        }
        const auto* rootLambda = NodeCast<LambdaFunctionExpr>(root_);
        const bool rootIsArrow = rootLambda && rootLambda->Operation() == Operations::ArrowFunc;
        // Capturing by reference creates the variable in the enclosing scope, so it counts as a
        // mention. A capture by value adds nothing, unless the root is itself an arrow function.
        for (FormalParam* use : x.UseVariables())
            if (use && (use->PassedByRef() || rootIsArrow))
                AddVar(use->Name().Value(), use->NameSpan(), LocalKind::Local);
    }

private:
    const LangElement* root_;
    LocalKind defaultKind_ = LocalKind::Local;
    std::unordered_set<std::u16string_view> names_;
};

// A null constant is the monostate alternative of the value. A missing default, or one that cannot
// be evaluated, counts as not null.
bool IsNullLiteral(const Expression* expression) {
    ExpressionValue::Value value;
    return expression && ExpressionValue::TryGetValue(expression, value) &&
           std::holds_alternative<std::monostate>(value);
}

// Functions and methods are resolved through their declarations, methods for their parameters only
// and only when tables are given. Lambdas, hooks and methods without tables fall back to the
// element's own doc block.
helpers::ExpectedRoutineDocType ResolveDocTypes(const RoutineBase& routine,
                                                const std::shared_ptr<const nodes::tables::ITables>& tables) {
    using helpers::ExpectedRoutineDocType;
    if (const auto* function = NodeCast<FunctionDecl>(routine.Element()))
        return ExpectedRoutineDocType::Resolve(nullptr, function);
    if (const auto* method = NodeCast<MethodDecl>(routine.Element()); method && tables)
        return ExpectedRoutineDocType::Resolve(nullptr, tables, method, ExpectedRoutineDocType::ParametersKind);
    return ExpectedRoutineDocType::Resolve(nullptr, syntax::PHPDocBlockHelper::GetPHPDoc(routine.Element()));
}

TypeRefMask ParseDocType(typeref::TypeRefContext& context, const RoutineBase& routine, const text::SharedString& text) {
    return typeref::TypeRefMaskParser::GetTypeMask(context, text.View(), routine.NamingCtx(), &routine);
}

/// The type the parameter's own doc comment gives it: its first `@var` with
/// a type, else the first `@param` naming it; else the array shape of its
/// first attribute that states one; 0 without.
TypeRefMask GetParamTypeFromAnnotations(typeref::TypeRefContext& context, const RoutineBase& routine,
                                        const FormalParam& parameter) {
    const auto* block = dynamic_cast<const doccomments::DocBlock*>(syntax::PHPDocBlockHelper::GetPHPDoc(&parameter));
    // The tags are tried in the order they are linked, and the first usable one of either kind
    // ends the search. A `@var` is taken whatever variable it names, while a `@param` must name
    // this parameter exactly. Without a doc block the loop does not run.
    for (const doccomments::CommonTag* tag = block ? block->Entries() : nullptr; tag; tag = tag->NextTag()) {
        if (const auto* var = dynamic_cast<const doccomments::VarTag*>(tag); var && !var->TypeName().IsEmpty())
            return ParseDocType(context, routine, var->TypeName());
        if (const auto* param = dynamic_cast<const doccomments::ParamTag*>(tag);
            param && !param->TypeName().IsEmpty() && param->VariableName().View() == parameter.Name().View())
            return ParseDocType(context, routine, param->TypeName());
    }
    for (const AttributeGroup* group : AstExtensions::GetAttributes(parameter))
        for (const AttributeElement* attribute : group->Attributes()) {
            TypeRefMask shape;
            if (typeref::TypeRefContextExtensions::TryGetArrayShapeTypeMask(context, &routine, nullptr, *attribute,
                                                                            shape))
                return shape;
        }
    return TypeRefMask();
}

/// The entry type of a parameter: its documented type where that says more
/// than the hint, else the hint; arrays for variadics.
TypeRefMask GetParamType(const RoutineBase& routine, typeref::TypeRefContext& context,
                         const helpers::ExpectedRoutineDocType& docTypes, int32_t ordinal, std::u16string_view name) {
    const auto parameters = routine.Signature();
    TypeRefMask doc, hint, rawHint;
    bool nullDefault = false, variadic = false;
    // The ordinal is checked against the signature because an implicit `$value` has no entry
    // there; it takes the type of the property around the hook instead, or mixed when that has
    // none.
    if (ordinal >= 0 && static_cast<size_t>(ordinal) < parameters.size() && parameters[ordinal]) {
        const FormalParam& parameter = *parameters[static_cast<size_t>(ordinal)];
        doc = GetParamTypeFromAnnotations(context, routine, parameter);
        if (parameter.TypeHint())
            rawHint = hint = context.GetTypeMask(parameter.TypeHint(), &routine, nullptr);
        variadic = parameter.IsVariadicParam();
        // Inside the routine a variadic `int ...$x` is an array of int. rawHint keeps the plain
        // int, which is needed below to read the documentation correctly.
        if (variadic && hint.HasTypeBits())
            hint = context.GetArrayTypeMask(hint);
        nullDefault = IsNullLiteral(parameter.DefaultValue());
    } else if (routine.Kind() == RoutineKind::PropertyHook && name == u"value") {
        const auto* property = LookupContainingElement<PropertyDecl>(routine.Element()->ContainingElement());
        hint = property && property->Type() ? context.GetTypeMask(property->Type(), &routine, nullptr)
                                            : TypeRefMask::Mixed();
    }
    // The parameter's own annotations win; the routine's documentation is asked only when they
    // give nothing.
    if (doc.Value == 0 && !docTypes.IsEmpty()) {
        TypeRefMask resolved;
        if (docTypes.TryResolveParameterType(ordinal, name, context, resolved) && resolved.Value != 0)
            doc = resolved;
    }
    // A variadic's documentation may describe one argument or the whole array. `@param int`
    // becomes `int[]`. `@param int[]` stays as it is, unless the hint is itself an array: with
    // `array ...$x` each argument is an array, so it becomes `int[][]`.
    if (variadic && doc.HasTypeBits() && !doc.IsMixed()) {
        const bool allArrays = (doc.TypeBits() & ~context.ArraysMask().Value) == 0;
        if (!allArrays || context.IsArray(rawHint))
            doc = context.GetArrayTypeMask(doc);
    }
    TypeRefMask result = doc;
    // Documentation refines the hint but may not contradict it. Documented `int[]` under the hint
    // `array|Foo` keeps Foo beside the array; a documented Foo under the hint `string` gives way
    // to string. With no documentation the hint stands alone.
    if (hint.HasTypeBits() && !hint.IsMixed()) {
        if (context.IsArray(hint) && context.IsArray(result))
            result |= context.GetObjectsFromMask(hint);
        else if (!result.HasTypeBits())
            result |= hint;
        else if (result.IsSingleType() && context.IsObject(result) && !context.IsObject(hint))
            result = hint;
    }
    // `int $x = null` accepts null too. The test for type bits keeps an untyped `$x = null` out of
    // this step: it would end up as null alone instead of reaching the mixed fallback below.
    if (result.HasTypeBits() && nullDefault)
        result |= context.GetNullTypeMask();
    if (!result.HasTypeBits())
        result = variadic ? context.GetPrimitiveTypeMask(typeref::PhpTypeCode::Array) : TypeRefMask::Mixed();
    return result;
}

// Global code gets an object of unknown class, since a script can be included from inside a method
// and then sees its `$this`. Where neither case applies the mask stays 0 and the variable is not
// marked used.
void InitThisVar(const IRoutine& routine, LocalsTable& table, LocalsState& state, int32_t index) {
    TypeRefMask mask;
    if (RoutineHelpers::HasThisVariable(routine))
        mask = routine.GetSelfTypeRef(table.Context()).WithSubclasses(true);
    else if (routine.Kind() == RoutineKind::GlobalCode)
        mask = table.Context().GetPrimitiveTypeMask(typeref::PhpTypeCode::Object).WithSubclasses(true);
    if (mask.Value != 0)
        state.Common().SetUsed(index);
    state.SetVarInternal(index, mask);
}

} // namespace

// types_ is sized from the member vars_, not from the parameter, which has been moved from by
// then. This depends on vars_ being declared before types_ in the class. Both lists keep the same
// length from here on.
LocalsTable::LocalsTable(std::shared_ptr<const IRoutine> routine, std::vector<VarInfo> vars)
    : routine_(std::move(routine)), vars_(std::move(vars)), types_(vars_.size()),
      context_(std::make_unique<typeref::TypeRefContext>()) {}

int32_t LocalsTable::GetVarIndex(std::u16string_view name) const noexcept {
    for (size_t i = 0; i < vars_.size(); ++i)
        if (vars_[i].Name.View() == name)
            return static_cast<int32_t>(i);
    return -1;
}

LocalsTable::TypeRefMask LocalsTable::GetVarType(std::u16string_view name) const noexcept {
    const int32_t index = GetVarIndex(name);
    return index < 0 ? TypeRefMask() : types_[static_cast<size_t>(index)];
}

// The kind of the empty result reads as Local, because that is value 0. Use GetVarIndex where an
// unknown name must be told apart from a real local.
VarInfo LocalsTable::GetVarInfo(std::u16string_view name) const {
    const int32_t index = GetVarIndex(name);
    return index < 0 ? VarInfo{0, syntax::Span(0, 0), {}} : vars_[static_cast<size_t>(index)];
}

void LocalsTable::AddVarType(int32_t index, TypeRefMask mask) noexcept {
    if (index >= 0 && static_cast<size_t>(index) < types_.size())
        types_[static_cast<size_t>(index)] |= mask;
}

// A table without yields has nothing to collect; LocalsTableWithYield overrides this.
void LocalsTable::FlowThroughYield(TypeRefMask, TypeRefMask) noexcept {}

// The snapshot shares the common state of the given state and copies nothing else from it: its
// types come from the table.
std::unique_ptr<LocalsState> LocalsTable::CreateSnapshot(const LocalsState& state) const {
    auto snapshot = std::make_unique<LocalsState>(state.Common());
    for (size_t i = 0; i < types_.size(); ++i)
        snapshot->SetVarInternal(static_cast<int32_t>(i), types_[i]);
    return snapshot;
}

std::shared_ptr<LocalsTable> LocalsTable::Create(std::shared_ptr<const IRoutine> routine,
                                                 const std::shared_ptr<const nodes::tables::ITables>& tables,
                                                 std::unique_ptr<LocalsState>& state,
                                                 std::span<const LangElement* const> extraElements) {
    const auto* base = dynamic_cast<const RoutineBase*>(routine.get());
    if (!base || !base->Element())
        throw ArgumentException("routine");
    // One visitor serves the body and the extra elements, so a name that occurs in both keeps the
    // index the body gave it.
    LocalsVisitor visitor(*base->Element());
    // A Blade component's scope would be added here, before the body; no
    // framework provides one yet.
    visitor.VisitElement(const_cast<LangElement*>(base->Element()));
    for (const LangElement* extra : extraElements)
        if (extra)
            visitor.VisitElement(const_cast<LangElement*>(extra));
    // A lambda gets a `$this` entry even if its body does not mention it. Coming last, the call
    // has no effect when the walk already found one.
    if (routine->Kind() == RoutineKind::Lambda)
        visitor.AddVar(u"this", syntax::Span::Invalid(), LocalKind::This);

    std::shared_ptr<LocalsTable> table = visitor.HasYield
                                             ? std::make_shared<LocalsTableWithYield>(routine, std::move(visitor.Vars))
                                             : std::make_shared<LocalsTable>(routine, std::move(visitor.Vars));
    helpers::ExpectedRoutineDocType docTypes;
    // Only Parameter entries consult docTypes, so leaving it empty for a routine without
    // parameters or captures loses nothing.
    if (visitor.HasParametersOrUses)
        docTypes = ResolveDocTypes(*base, tables);

    // The state refers to the common state, which is then handed to the table. Moving the pointer
    // leaves the object in place, so the state stays valid, but only as long as the table lives.
    auto common = std::make_unique<LocalsState::CommonState>(*table);
    state = std::make_unique<LocalsState>(*common);
    table->common_ = std::move(common);

    for (const FormalParam* parameter : base->Signature())
        if (parameter && parameter->PassedByRef())
            table->SetReference(table->GetVarIndex(parameter->Name().View()));

    // Counts the Parameter entries alone, while i runs over all variables. It serves as the
    // position in the signature because the visitor registers parameters in declaration order.
    int32_t ordinal = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(table->vars_.size()); ++i) {
        const VarInfo& info = table->vars_[static_cast<size_t>(i)];
        switch (info.Kind()) {
        case LocalKind::Global:
            state->SetVarInitialized(i, true);
            // Variables that are global without a `global` statement can be read or changed from
            // outside the routine, so they count as used and as references from the start.
            if (!info.HasFlag(LocalFlags::GlobalStatement)) {
                state->Common().SetUsed(i);
                table->SetReference(i);
            }
            break;
        case LocalKind::Parameter:
            state->SetVarInternal(i, GetParamType(*base, table->Context(), docTypes, ordinal++, info.Name.View()));
            state->SetVarBound(i);
            // Promotion also stores the argument in a property, so the parameter is used even if
            // the constructor's body never reads it.
            if (info.HasFlag(LocalFlags::PromotedParameter))
                state->Common().SetUsed(i);
            break;
        case LocalKind::UseVariable: {
            // A `@var` of the closure's own doc comment types the capture.
            TypeRefMask mask;
            const auto* block =
                dynamic_cast<const doccomments::DocBlock*>(syntax::PHPDocBlockHelper::GetPHPDoc(base->Element()));
            if (const doccomments::VarTag* var = PHPDoc::GetVarTag(block, info.Name.View());
                var && !var->TypeName().IsEmpty())
                mask = ParseDocType(table->Context(), *base, var->TypeName());
            // Without a `@var` the mask is 0: the capture is initialized but its type is unknown.
            state->SetVarInternal(i, mask);
            state->SetVarInitialized(i, true);
            break;
        }
        case LocalKind::This:
            InitThisVar(*routine, *table, *state, i);
            break;
        case LocalKind::Static:
            // A static has a value even without an initializer, namely null, so reading it is
            // never a read of an unset variable.
            state->SetVarInitialized(i, true);
            break;
        case LocalKind::ComponentAttribute:
            state->SetVarInternal(i, TypeRefMask::Mixed());
            state->SetVarInitialized(i, true);
            break;
        case LocalKind::Local:
            break;
        }
    }
    return table;
}

// Generators.

LocalsTableWithYield::LocalsTableWithYield(std::shared_ptr<const IRoutine> routine, std::vector<VarInfo> vars)
    : LocalsTable(std::move(routine), std::move(vars)) {
    // The flag belongs to the base class, so it can only be set in the constructor's body and not
    // in its initializer list.
    hasYield_ = true;
}

void LocalsTableWithYield::FlowThroughYield(TypeRefMask key, TypeRefMask value) noexcept {
    yieldKeys_ |= key;
    yieldValues_ |= value;
}

// Yield types only widen by union, so without this reset the first pass's less exact types would
// remain in the result.
void LocalsTableWithYield::StartSecondPass() noexcept {
    LocalsTable::StartSecondPass();
    yieldKeys_ = TypeRefMask();
    yieldValues_ = TypeRefMask();
}

LocalsTable::TypeRefMask LocalsTableWithYield::GetResolvedResultType() const {
    typeref::TypeRefContext& context = Context();
    auto orMixed = [](TypeRefMask mask) { return mask.IsVoid() || mask.IsMixed() ? TypeRefMask::Mixed() : mask; };
    // With nothing known of keys and values the result is the bare `Generator` class, without type
    // arguments.
    const bool plain =
        (yieldKeys_.IsVoid() || yieldKeys_.IsMixed()) && (yieldValues_.IsVoid() || yieldValues_.IsMixed());
    const auto name = syntax::QualifiedName::Parse(u"Generator", true);
    if (plain)
        return context.GetTypeMask(context.CreateClassTypeRef(name));
    // The arguments are key, value, sent value and return value. What callers send is not tracked,
    // hence mixed: int keys and string values give `Generator<int, string, mixed, R>`, with R the
    // collected result type.
    const TypeRefMask arguments[] = {orMixed(yieldKeys_), orMixed(yieldValues_), TypeRefMask::Mixed(), ResultType()};
    return context.GetTypeMask(context.CreateClassTypeRef(name, arguments));
}

} // namespace quorvale::php::controlflow::analysis
