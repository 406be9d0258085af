/*
 * Sits in front of another composer and, before passing on an operator or property name that
 * should line up, sends a whitespace token of the missing width. ConsumeToken looks up the
 * enclosing elements of the current token and hands them to the array, match or group logic, which
 * compares the element's own width with the widest among its peers. Groups, sibling lists and
 * maxima are kept between tokens, and array items are passed by a cursor, so tokens must arrive in
 * source order. In the plain form these caches are bypassed and the answers worked out anew.
 */
#include "formatter/AligningComposer.h"

#include "formatter/helpers/SpanUtils.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"

#include <algorithm>
#include <string>

namespace quorvale::php::formatter {

using namespace syntax::ast;
using helpers::SpanUtils;
using settings::FormatSettingExtensions2;
using settings::KnownSettings;
using syntax::Span;
using syntax::Tokens;
using visitor::TreeContextExtensions;

namespace {

bool IsTrivia(Tokens token) {
    return token == Tokens::T_WHITESPACE || token == Tokens::T_COMMENT || token == Tokens::T_DOC_COMMENT;
}

// The range test relies on the compound assignment tokens lying together in the enum, from
// T_PLUS_EQUAL to T_COALESCE_EQUAL.
bool IsAssignmentOperator(Tokens token) {
    auto code = static_cast<int32_t>(token);
    return token == Tokens::T_EQ || (code >= static_cast<int32_t>(Tokens::T_PLUS_EQUAL) &&
                                     code <= static_cast<int32_t>(Tokens::T_COALESCE_EQUAL));
}

int32_t LengthOf(Span span) {
    return span.IsValid() ? span.Length() : 0;
}

/// Whether an operator at `at` lies between the end of a left side and the
/// start of a right side: an "=" deeper inside (a parameter default of a
/// closure on the right) is not the element's own.
bool Between(Span at, Span left, const LangElement* right) {
    // Without positions nothing can be ruled out, so the operator is taken as the element's own.
    if (!at.IsValid() || !left.IsValid())
        return true;
    if (at.Start() < SpanUtils::End(left))
        return false;
    // With no right side, or one without a valid span, the end of the left side is the sole limit.
    Span rightSpan = right ? right->Span() : Span::Invalid();
    return !rightSpan.IsValid() || at.Start() < rightSpan.Start();
}

NodeArray<Statement> StatementsOf(const LangElement* holder) {
    if (auto* global = NodeCast<GlobalCode>(holder))
        return global->Statements();
    if (auto* block = NodeCast<BlockStmt>(holder))
        return block->Statements();
    if (auto* item = NodeCast<SwitchItem>(holder))
        return item->Statements();
    return {};
}

// Must name the same node types as StatementsOf; a type missing here would have its statements
// ignored by Siblings.
bool HoldsStatements(const LangElement* holder) {
    return NodeCast<GlobalCode>(holder) || NodeCast<BlockStmt>(holder) || NodeCast<SwitchItem>(holder);
}

// Padding up to this length is cut from here without allocating; ApplyAlignment stores wider
// padding in texts_.
constexpr std::u16string_view Spaces = u"                                                                ";

} // namespace

AligningComposer::AligningComposer(visitor::TreeContext* context, IFormattingComposer* inner,
                                   IWhiteSpaceService* whiteSpace, settings::IFormatSettings* settings,
                                   codesense::parser::TokensBuffer* tokens, helpers::RunTextBuffer* texts)
    : WrapperComposer(context, inner, whiteSpace), tokens_(tokens), texts_(texts) {
    // The settings are read once, here; a later change to them does not reach this composer.
    auto read = [&](const auto& definition) {
        return FormatSettingExtensions2::GetSettingValue(*settings, definition);
    };
    alignKeys_ = read(KnownSettings::ArrayInitializersAlignKeyValuePairs);
    alignAssignments_ = read(KnownSettings::AlignConsecutiveAssignments);
    alignConstants_ = read(KnownSettings::AlignConstants);
    alignProperties_ = read(KnownSettings::AlignProperties);
    alignEnumCases_ = read(KnownSettings::AlignEnumCases);
    alignArms_ = read(KnownSettings::AlignMatchArmBodies);
}

void AligningComposer::ConsumeToken(Tokens token, std::u16string_view text, Span span) {
    const visitor::TreeContext& context = *Context();
    // Called for all tokens inside an array, not just "=>", because AlignArray must notice where
    // lines and keys begin. The same holds for match arms below.
    if (alignKeys_)
        if (auto* array = TreeContextExtensions::Get<ArrayEx>(context))
            AlignArray(token, TreeContextExtensions::Get<Expression>(context), array);
    if (alignArms_)
        if (auto* match = TreeContextExtensions::Get<MatchEx>(context))
            AlignMatchEx(token, TreeContextExtensions::Get<MatchArm>(context), match);
    if (alignAssignments_) {
        auto* assignment = TreeContextExtensions::GetLambdaLimited<AssignEx>(context);
        bool trigger =
            IsAssignmentOperator(token) && assignment &&
            Between(span, assignment->Target() ? assignment->Target()->Span() : Span::Invalid(), assignment->RValue());
        // Called even without a trigger, so that the group is already built when the first token
        // of its first element arrives. The calls for the other kinds work the same way.
        ApplyAlignmentIfNeeded(GroupKind::Assignments, assignment, trigger, Measure::Assignment);
    }
    if (alignConstants_) {
        auto* constant = TreeContextExtensions::GetLambdaLimited<ConstantDecl>(context);
        bool trigger =
            token == Tokens::T_EQ && constant && Between(span, constant->NameSpan(), constant->Initializer());
        ApplyAlignmentIfNeeded(GroupKind::Constants, constant, trigger, Measure::LValue);
    }
    if (alignEnumCases_) {
        auto* enumCase = TreeContextExtensions::GetLambdaLimited<EnumCaseDecl>(context);
        bool trigger = token == Tokens::T_EQ && enumCase && Between(span, enumCase->Name().Span(), enumCase->Value());
        ApplyAlignmentIfNeeded(GroupKind::EnumCases, enumCase, trigger, Measure::LValue);
    }
    // Both calls share one group but use different measures: the value call pads before "=", the
    // name call before the variable. A token can trigger at most one of them.
    if (alignProperties_) {
        auto* property = TreeContextExtensions::GetLambdaLimited<FieldDecl>(context);
        bool value = token == Tokens::T_EQ && property && Between(span, property->NameSpan(), property->Initializer());
        ApplyAlignmentIfNeeded(GroupKind::Properties, property, value, Measure::LValue);
        // Only the property's own variable, not one of a closure in its value.
        bool name = token == Tokens::T_VARIABLE && property &&
                    (!span.IsValid() || span.Start() == property->NameSpan().Start());
        ApplyAlignmentIfNeeded(GroupKind::Properties, property, name, Measure::Modifiers);
    }
    // Comes last, so that any padding sent above ends up in front of the token.
    WrapperComposer::ConsumeToken(token, text, span);
}

void AligningComposer::AlignArray(Tokens token, Expression* expression, ArrayEx* array) {
    if (AtLineStart())
        lineStartExpression_ = expression;
    // Trivia is skipped because a comment before the key would otherwise decide whether the key
    // starts its line.
    if (!IsTrivia(token) && expression && expression != currentKey_ && IsKeyOf(expression, array)) {
        currentKey_ = expression;
        // A key is padded if it begins its line. For a chained key such as $a->b the line can
        // begin with the inner $a, and the whole chain becomes the current expression only at a
        // later token; the remembered line start covers that case.
        keyAlignmentAllowed_ =
            AtLineStart() || (NodeCast<VarLikeConstructUse>(expression) &&
                              TreeContextExtensions::IsChainedMemberOf(expression, lineStartExpression_));
    }
    // With the keys 'a' and 'long', 3 and 6 characters wide, the first "=>" gets 3 spaces and the
    // second none. Clearing currentKey_ keeps a later "=>" in the value, as in an arrow function,
    // from being padded as well.
    if (currentKey_ && token == Tokens::T_DOUBLE_ARROW && keyAlignmentAllowed_) {
        int32_t own = LengthOf(syntax::SyntaxFacts::EntireSpan(currentKey_));
        ApplyAlignment(MaxKeyLength(array) - own);
        currentKey_ = nullptr;
    }
}

void AligningComposer::AlignMatchEx(Tokens token, MatchArm* arm, MatchEx* match) {
    if (!arm)
        return;
    // The arm and the match found around a token need not belong together: in the subject of a
    // match nested in an arm's body, the arm is the outer one and the match the inner one.
    bool own = false;
    if (PlainForm()) {
        for (MatchArm* candidate : match->Arms())
            own = own || candidate == arm;
    } else {
        own = arm->ContainingElement() == match;
    }
    if (!own)
        return;
    // Decided at the first token of the arm that is not trivia; later tokens of the same arm leave
    // the decision alone.
    if (!IsTrivia(token) && arm != currentArm_ && arm != paddedArm_) {
        currentArm_ = arm;
        armAlignmentAllowed_ = AtLineStart();
    }
    if (currentArm_ && token == Tokens::T_DOUBLE_ARROW && armAlignmentAllowed_) {
        ApplyAlignment(MaxArmLength(match) - TreeContextExtensions::GetFullLValueLength(*currentArm_, *Context()));
        paddedArm_ = currentArm_;
        currentArm_ = nullptr;
    }
}

// One group is kept per kind. An element outside it replaces it with a group that starts at that
// element. For $a = 1 and $long = 2 on adjacent lines the left sides are 2 and 5 wide, so the
// first "=" gets 3 spaces and the second none.
void AligningComposer::ApplyAlignmentIfNeeded(GroupKind kind, LangElement* element, bool trigger, Measure measure) {
    if (!element || !Accepts(kind, element))
        return;
    Group& group = groups_[static_cast<std::size_t>(kind)];
    if (!Contains(group, element))
        FindAllConsecutiveItems(kind, element, group);
    if (trigger && !group.Members.empty())
        ApplyAlignment(Maximum(group, measure) - Length(measure, element));
}

void AligningComposer::ApplyAlignment(int32_t spaces) {
    // The widest element arrives here with 0 and needs no padding.
    if (spaces <= 0)
        return;
    // Wide padding goes through texts_ because the view would otherwise refer to a temporary
    // string that is gone after this statement.
    std::u16string_view padding = static_cast<std::size_t>(spaces) <= Spaces.size()
                                      ? Spaces.substr(0, static_cast<std::size_t>(spaces))
                                      : texts_->Store(std::u16string(static_cast<std::size_t>(spaces), u' '));
    // Calls the base directly, so the padding does not run through the alignment logic itself. It
    // has no place in the source, hence the invalid span.
    WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, padding, Span::Invalid());
}

bool AligningComposer::Accepts(GroupKind kind, const LangElement* element) const {
    if (kind != GroupKind::Assignments)
        return true;
    // A left side over several lines is neither aligned nor counted.
    Span left = TreeContextExtensions::GetFullLValueSpan(element);
    return left.IsValid() && !TreeContextExtensions::IsMultiline(*Context(), left);
}

// The cached form tests the index range, which also covers elements that Accepts left out of
// Members. List is set whenever Members is not empty, so it can be followed here.
bool AligningComposer::Contains(const Group& group, const LangElement* element) const {
    if (group.Members.empty())
        return false;
    if (PlainForm())
        return std::find(group.Members.begin(), group.Members.end(), element) != group.Members.end();
    auto found = group.List->Index.find(element);
    return found != group.List->Index.end() && found->second >= group.Begin && found->second < group.End;
}

// Gives the elements that may line up with the given one, or null if it has no holder. Cached
// lists belong to siblings_ and stay at their address when the map grows, so a group may keep the
// pointer. In the plain form the list belongs to the caller through own.
const AligningComposer::SiblingList* AligningComposer::Siblings(GroupKind kind, LangElement* element,
                                                                std::unique_ptr<SiblingList>& own) {
    LangElement* parent = element->ContainingElement();
    // An enum case lies directly in its type, while the other kinds have a statement or
    // declaration list in between, so their holder is one level further up.
    LangElement* holder = kind == GroupKind::EnumCases ? parent : (parent ? parent->ContainingElement() : nullptr);
    if (!holder)
        return nullptr;
    auto& cache = siblings_[static_cast<std::size_t>(kind)];
    if (!PlainForm())
        if (auto found = cache.find(holder); found != cache.end())
            return found->second.get();
    auto list = std::make_unique<SiblingList>();
    auto& items = list->Items;
    switch (kind) {
    case GroupKind::Assignments:
        // Just assignments that are statements of their own are listed. One inside a call's
        // arguments is not found in the list, gets an empty group and is not padded.
        if (HoldsStatements(holder))
            for (Statement* statement : StatementsOf(holder))
                if (auto* expression = NodeCast<ExpressionStmt>(statement))
                    if (auto* assignment = NodeCast<AssignEx>(expression->Expression()))
                        items.push_back(assignment);
        break;
    case GroupKind::Constants:
        if (HoldsStatements(holder)) {
            for (Statement* statement : StatementsOf(holder))
                if (auto* declaration = NodeCast<GlobalConstDeclList>(statement))
                    for (GlobalConstantDecl* constant : declaration->Constants())
                        items.push_back(constant);
        } else if (auto* type = NodeCast<TypeDecl>(holder)) {
            for (TypeMemberDecl* member : type->Members())
                if (auto* declaration = NodeCast<ConstDeclList>(member))
                    for (ClassConstantDecl* constant : declaration->Constants())
                        items.push_back(constant);
        }
        break;
    case GroupKind::EnumCases:
        if (auto* type = NodeCast<TypeDecl>(holder))
            for (TypeMemberDecl* member : type->Members())
                if (NodeCast<EnumCaseDecl>(member))
                    items.push_back(member);
        break;
    case GroupKind::Properties:
        if (auto* type = NodeCast<TypeDecl>(holder))
            for (TypeMemberDecl* member : type->Members())
                if (auto* declaration = NodeCast<FieldDeclList>(member))
                    for (FieldDecl* field : declaration->Fields())
                        items.push_back(field);
        break;
    case GroupKind::Count_:
        break;
    }
    // Nulls must go before the index is built: removing them later would shift the positions, and
    // FindAllConsecutiveItems follows the pointers unchecked.
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    if (PlainForm()) {
        own = std::move(list);
        return own.get();
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        list->Index.emplace(items[i], static_cast<int32_t>(i));
    return cache.emplace(holder, std::move(list)).first->second.get();
}

// Builds the run from the given element forward; earlier siblings are not looked at. If the
// element is not in the sibling list, the group stays empty and nothing is aligned.
void AligningComposer::FindAllConsecutiveItems(GroupKind kind, LangElement* element, Group& group) {
    // Resets the kept maxima to -1 too, so widths of the previous run cannot leak into this one.
    group = Group{};
    const SiblingList* list = Siblings(kind, element, group.Own);
    if (!list)
        return;
    int32_t start = -1;
    if (PlainForm()) {
        for (std::size_t i = 0; i < list->Items.size() && start < 0; ++i)
            if (list->Items[i] == element)
                start = static_cast<int32_t>(i);
    } else if (auto found = list->Index.find(element); found != list->Index.end()) {
        start = found->second;
    }
    if (start < 0)
        return;
    const visitor::TreeContext& context = *Context();
    auto line = [&](int64_t position) { return TreeContextExtensions::GetLineFromPosition(context, position); };
    int32_t lastEnd = line(SpanUtils::End(element->Span()));
    int32_t end = start + 1;
    for (; end < static_cast<int32_t>(list->Items.size()); ++end) {
        Span span = list->Items[static_cast<std::size_t>(end)]->Span();
        if (line(span.Start()) - lastEnd > 1)
            break;
        lastEnd = line(SpanUtils::End(span));
    }
    group.List = list;
    group.Begin = start;
    group.End = end;
    // Elements that are not accepted stay within the range without ending the run, but do not
    // widen the column.
    for (int32_t i = start; i < end; ++i)
        if (Accepts(kind, list->Items[static_cast<std::size_t>(i)]))
            group.Members.push_back(list->Items[static_cast<std::size_t>(i)]);
}

int32_t AligningComposer::Length(Measure measure, const LangElement* element) const {
    switch (measure) {
    case Measure::Assignment: {
        auto* assignment = NodeCast<AssignEx>(element);
        // An operator's first character is left out, as it is common to all: $a = 1 measures 2 and
        // $b .= 2 measures 3, which puts one space before the "=" and lines up both equal signs.
        return LengthOf(TreeContextExtensions::GetFullLValueSpan(element)) +
               (assignment ? TreeContextExtensions::GetOperatorLength(assignment->Operation()) - 1 : 0);
    }
    case Measure::LValue:
        return LengthOf(TreeContextExtensions::GetFullLValueSpan(element));
    case Measure::Modifiers: {
        auto* field = NodeCast<FieldDecl>(element);
        return field ? LengthOf(TreeContextExtensions::GetFieldModifierSpan(*field, tokens_)) : 0;
    }
    }
    return 0;
}

// Needs a group with the members already filled in. The value -1 marks a measure not yet computed,
// since 0 is a valid maximum.
int32_t AligningComposer::Maximum(Group& group, Measure measure) const {
    int32_t& kept = group.Maximum[static_cast<std::size_t>(measure)];
    if (kept >= 0 && !PlainForm())
        return kept;
    int32_t maximum = 0;
    if (measure == Measure::Assignment) {
        // The longest left side plus the longest operator beyond its first character.
        int32_t left = 0, extra = 0;
        for (const LangElement* member : group.Members) {
            left = std::max(left, LengthOf(TreeContextExtensions::GetFullLValueSpan(member)));
            if (auto* assignment = NodeCast<AssignEx>(member))
                extra = std::max(extra, TreeContextExtensions::GetOperatorLength(assignment->Operation()) - 1);
        }
        maximum = left + extra;
    } else {
        for (const LangElement* member : group.Members)
            maximum = std::max(maximum, Length(measure, member));
    }
    kept = maximum;
    return maximum;
}

// Successive tokens mostly ask about the same array, so the last lookup is remembered. The pointer
// stays valid because an unordered_map does not move its elements when it grows and nothing is
// erased here.
AligningComposer::ArrayState& AligningComposer::StateOf(const ArrayEx* array) {
    if (array != lastArray_) {
        lastState_ = &arrays_[array];
        lastArray_ = array;
    }
    return *lastState_;
}

// All keys count, including those that share a line and are not padded themselves. Items without a
// key are skipped, and an array without keys gives 0.
int32_t AligningComposer::MaxKeyLength(const ArrayEx* array) {
    ArrayState* state = PlainForm() ? nullptr : &StateOf(array);
    if (state && state->MaxKey >= 0)
        return state->MaxKey;
    int32_t maximum = 0;
    for (const ArrayItem& item : array->Items())
        if (item.Index())
            maximum = std::max(maximum, LengthOf(syntax::SyntaxFacts::EntireSpan(item.Index())));
    if (state)
        state->MaxKey = maximum;
    return maximum;
}

// The expression must not be null. Without a valid span the cursor cannot be used, so all items
// are searched instead.
bool AligningComposer::IsKeyOf(const Expression* expression, const ArrayEx* array) {
    auto items = array->Items();
    Span at = expression->Span();
    if (PlainForm() || !at.IsValid()) {
        for (const ArrayItem& item : items)
            if (item.Index() == expression)
                return true;
        return false;
    }
    // Values have the array as parent as well, so this is just a quick way out; the comparison
    // with Index() at the end decides.
    if (expression->ContainingElement() != array)
        return false;
    // Items that end before the expression starts are passed for good.
    ArrayState& state = StateOf(array);
    // With items at 10 to 20 and 22 to 30, an expression starting at 22 moves the cursor past the
    // first and stops at the second. The cursor does not go back, so a key asked about out of
    // order would be missed.
    while (state.Cursor < items.size()) {
        Span item = SpanUtils::ItemSpan(items[state.Cursor]);
        if (item.IsValid() && SpanUtils::End(item) > at.Start())
            break;
        ++state.Cursor;
    }
    return state.Cursor < items.size() && items[state.Cursor].Index() == expression;
}

// The width is kept per match, so nested matches do not disturb each other's maximum.
int32_t AligningComposer::MaxArmLength(const MatchEx* match) {
    if (!PlainForm())
        if (auto found = maxArms_.find(match); found != maxArms_.end())
            return found->second;
    int32_t maximum = 0;
    for (const MatchArm* arm : match->Arms())
        if (arm)
            maximum = std::max(maximum, TreeContextExtensions::GetFullLValueLength(*arm, *Context()));
    if (!PlainForm())
        maxArms_.emplace(match, maximum);
    return maximum;
}

} // namespace quorvale::php::formatter
