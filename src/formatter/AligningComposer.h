// Pads with spaces so that related operators line up in a column: the "=" of
// consecutive assignments, constants and enum cases, the names and "=" of
// consecutive properties, the "=>" of one array's items and of one match's
// arms. Lengths are measured in the source text.
#pragma once

#include "formatter/WrapperComposer.h"
#include "formatter/helpers/RunTextBuffer.h"
#include "formatter/settings/IFormatSettings.h"

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}
namespace quorvale::php::syntax::ast {
class ArrayEx;
class Expression;
class MatchArm;
class MatchEx;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::formatter {

class AligningComposer final : public WrapperComposer {
public:
    AligningComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                     settings::IFormatSettings* settings, codesense::parser::TokensBuffer* tokens,
                     helpers::RunTextBuffer* texts);
    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

    /// Tests only: recompute groups and widths at every question instead of
    /// keeping them for the run, so the two forms can be compared.
    static void SetPlainForm(bool plain) noexcept { plainForm_.store(plain, std::memory_order_relaxed); }
    static bool PlainForm() noexcept { return plainForm_.load(std::memory_order_relaxed); }

private:
    enum class GroupKind : uint8_t { Assignments, Constants, EnumCases, Properties, Count_ };
    enum class Measure : uint8_t { Assignment, LValue, Modifiers };

    /// The elements of one kind under one parent, in source order.
    struct SiblingList {
        std::vector<syntax::ast::LangElement*> Items;
        std::unordered_map<const syntax::ast::LangElement*, int32_t> Index;
    };
    /// A run of consecutive elements: a range of a sibling list.
    struct Group {
        const SiblingList* List = nullptr;
        std::unique_ptr<SiblingList> Own;
        int32_t Begin = 0, End = 0;
        std::vector<syntax::ast::LangElement*> Members;
        std::array<int32_t, 3> Maximum{-1, -1, -1};
    };

    void AlignArray(syntax::Tokens token, syntax::ast::Expression* expression, syntax::ast::ArrayEx* array);
    void AlignMatchEx(syntax::Tokens token, syntax::ast::MatchArm* arm, syntax::ast::MatchEx* match);
    void ApplyAlignmentIfNeeded(GroupKind kind, syntax::ast::LangElement* element, bool trigger, Measure measure);
    void ApplyAlignment(int32_t spaces);

    bool Accepts(GroupKind kind, const syntax::ast::LangElement* element) const;
    bool Contains(const Group& group, const syntax::ast::LangElement* element) const;
    void FindAllConsecutiveItems(GroupKind kind, syntax::ast::LangElement* element, Group& group);
    const SiblingList* Siblings(GroupKind kind, syntax::ast::LangElement* element, std::unique_ptr<SiblingList>& own);
    int32_t Length(Measure measure, const syntax::ast::LangElement* element) const;
    int32_t Maximum(Group& group, Measure measure) const;
    int32_t MaxKeyLength(const syntax::ast::ArrayEx* array);
    bool IsKeyOf(const syntax::ast::Expression* expression, const syntax::ast::ArrayEx* array);
    int32_t MaxArmLength(const syntax::ast::MatchEx* match);

    bool keyAlignmentAllowed_ = false, armAlignmentAllowed_ = false;
    codesense::parser::TokensBuffer* tokens_;
    helpers::RunTextBuffer* texts_;
    syntax::ast::Expression* lineStartExpression_ = nullptr;
    syntax::ast::Expression* currentKey_ = nullptr;
    syntax::ast::MatchArm* currentArm_ = nullptr;
    /// The last arm padded: its body may start a line of its own, and a "=>"
    /// in there is not the arm's.
    syntax::ast::MatchArm* paddedArm_ = nullptr;
    bool alignKeys_, alignAssignments_, alignConstants_, alignProperties_, alignEnumCases_, alignArms_;
    std::array<Group, static_cast<std::size_t>(GroupKind::Count_)> groups_;
    std::array<std::unordered_map<const syntax::ast::LangElement*, std::unique_ptr<SiblingList>>,
               static_cast<std::size_t>(GroupKind::Count_)>
        siblings_;
    /// Per array: the first item not yet passed (tokens come in source
    /// order) and the longest key.
    struct ArrayState {
        std::size_t Cursor = 0;
        int32_t MaxKey = -1;
    };
    ArrayState& StateOf(const syntax::ast::ArrayEx* array);
    std::unordered_map<const syntax::ast::ArrayEx*, ArrayState> arrays_;
    const syntax::ast::ArrayEx* lastArray_ = nullptr;
    ArrayState* lastState_ = nullptr;
    std::unordered_map<const syntax::ast::MatchEx*, int32_t> maxArms_;
    static inline std::atomic<bool> plainForm_{false};
};

} // namespace quorvale::php::formatter
