// A node of the pattern tree the scanner builds. Nodes are simplified as they
// are added to their parent; nothing walks the tree after the parse, but its
// shape is the scanner's record of what the pattern says.
#pragma once

#include "pcre/RegexCharClass.h"
#include "pcre/RegexOptions.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace ferntide::library::regularexpressions {

class RegexNode {
public:
    enum class Kind {
        // Leaves.
        One,
        Notone,
        Set,
        Multi,
        Oneloop,
        Notoneloop,
        Setloop,
        Onelazy,
        Notonelazy,
        Setlazy,
        Ref,
        Bol,
        Eol,
        Boundary,
        NonBoundary,
        Beginning,
        Start,
        EndZ,
        End,
        ResetStart,
        Nothing,
        Empty,
        Call,
        Verb,
        NewlineSequence,
        // Interior.
        Alternate,
        Concatenate,
        Loop,
        Lazyloop,
        Capture,
        Group,
        Require,
        Prevent,
        Atomic,
        Testref,
        Testgroup,
        Define,
    };

    enum class VerbKind { Accept, Fail, Commit, Prune, Skip, Then, Mark };

    static constexpr int Infinite = INT_MAX;

    RegexNode(Kind kind, RegexOptions options, int m = 0, int n = 0) : kind_(kind), options_(options), m_(m), n_(n) {}
    static std::unique_ptr<RegexNode> MakeOne(Kind kind, RegexOptions options, char16_t ch);
    static std::unique_ptr<RegexNode> MakeMulti(RegexOptions options, std::u16string text);
    static std::unique_ptr<RegexNode> MakeSet(Kind kind, RegexOptions options, RegexCharClass set);

    Kind GetKind() const noexcept { return kind_; }
    RegexOptions Options() const noexcept { return options_; }
    int M() const noexcept { return m_; }
    int N() const noexcept { return n_; }
    char16_t Ch() const noexcept { return ch_; }
    const std::u16string& Str() const noexcept { return str_; }
    const RegexCharClass& SetClass() const noexcept { return set_; }
    size_t ChildCount() const noexcept { return children_.size(); }
    const RegexNode& Child(size_t i) const { return *children_[i]; }
    RegexNode* Parent() const noexcept { return parent_; }

    /// Reduces the child and appends it.
    void AddChild(std::unique_ptr<RegexNode> child);
    /// Applies a quantifier: {0} gives the empty node, {1} the node itself.
    static std::unique_ptr<RegexNode> MakeQuantifier(std::unique_ptr<RegexNode> node, bool lazy, int min, int max);
    static std::unique_ptr<RegexNode> MakePossessive(std::unique_ptr<RegexNode> node);
    /// Under right-to-left (inside a lookbehind) a closed branch keeps its children in reverse.
    void ReverseLeft();

private:
    static std::unique_ptr<RegexNode> Reduce(std::unique_ptr<RegexNode> node);
    static std::unique_ptr<RegexNode> ReduceSet(std::unique_ptr<RegexNode> node);
    static std::unique_ptr<RegexNode> ReduceGroup(std::unique_ptr<RegexNode> node);
    static std::unique_ptr<RegexNode> ReduceLoops(std::unique_ptr<RegexNode> node);
    static std::unique_ptr<RegexNode> ReduceAlternation(std::unique_ptr<RegexNode> node);
    static std::unique_ptr<RegexNode> ReduceConcatenation(std::unique_ptr<RegexNode> node);
    void FoldUtf8Sequences();

    Kind kind_;
    RegexOptions options_;
    int m_;
    int n_;
    char16_t ch_ = 0;
    std::u16string str_;
    RegexCharClass set_;
    std::vector<std::unique_ptr<RegexNode>> children_;
    RegexNode* parent_ = nullptr;
};

} // namespace ferntide::library::regularexpressions
