/*
 * Creates the nodes of a parsed pattern and simplifies them while the tree is built. AddChild is
 * where this happens: it passes a child to Reduce, which picks a rule by kind and may return
 * another node than it was given, and only then links the result to its parent. Children are thus
 * already simplified when their parent is reduced in turn. The rules own the node they receive, so
 * a node that is replaced is destroyed with whatever was not moved out of it.
 */
#include "pcre/RegexNode.h"

#include <algorithm>
#include <array>

namespace ferntide::library::regularexpressions {
namespace {

using Kind = RegexNode::Kind;

bool SameMatching(RegexOptions a, RegexOptions b) {
    // Nodes are joined into one that keeps a single set of options, so those that change what is
    // matched must agree. Differences in other options do not prevent the join.
    const auto mask = RegexOptions::IgnoreCase | RegexOptions::RightToLeft;
    return (a & mask) == (b & mask);
}

bool IsLoopOfSameGreed(Kind outer, Kind child) {
    // A child of the other greediness does not qualify, since folding it in would change which
    // length is tried first.
    if (outer == Kind::Loop)
        return child == Kind::Loop || child == Kind::Oneloop || child == Kind::Notoneloop || child == Kind::Setloop;
    return child == Kind::Lazyloop || child == Kind::Onelazy || child == Kind::Notonelazy || child == Kind::Setlazy;
}

// One position of a well-formed UTF-8 sequence: the range a code unit must have exactly.
struct Utf8Row {
    std::array<SingleRange, 4> Ranges;
    int Length;
    std::array<SingleRange, 2> Replacement;
    int ReplacementCount;
};

constexpr SingleRange Tail{0x80, 0xBF};
// The second position is narrowed where the lead byte demands it: 0xE0 starts at 0xA0 to shut out
// overlong forms, and 0xED ends at 0x9F to shut out surrogates. Four-byte rows lie beyond 16 bits
// and are replaced by two sets, a high and a low surrogate: 0xF0 covers U+10000 to U+3FFFF, hence
// 0xD800 to 0xD8BF.
constexpr Utf8Row Utf8Rows[] = {
    {{{{0xC2, 0xDF}, Tail}}, 2, {{{0x0080, 0x07FF}}}, 1},
    {{{{0xE0, 0xE0}, {0xA0, 0xBF}, Tail}}, 3, {{{0x0800, 0x0FFF}}}, 1},
    {{{{0xE1, 0xEC}, Tail, Tail}}, 3, {{{0x1000, 0xCFFF}}}, 1},
    {{{{0xED, 0xED}, {0x80, 0x9F}, Tail}}, 3, {{{0xD000, 0xD7FF}}}, 1},
    {{{{0xEE, 0xEF}, Tail, Tail}}, 3, {{{0xE000, 0xFFFF}}}, 1},
    {{{{0xF0, 0xF0}, {0x90, 0xBF}, Tail, Tail}}, 4, {{{0xD800, 0xD8BF}, {0xDC00, 0xDFFF}}}, 2},
    {{{{0xF1, 0xF3}, Tail, Tail, Tail}}, 4, {{{0xD8C0, 0xDBBF}, {0xDC00, 0xDFFF}}}, 2},
    {{{{0xF4, 0xF4}, {0x80, 0x8F}, Tail, Tail}}, 4, {{{0xDBC0, 0xDBFF}, {0xDC00, 0xDFFF}}}, 2},
};

// The code-unit range a child stands for, and how many times in a row.
bool ReadAsRange(const RegexNode& node, SingleRange& range, int& times) {
    times = 1;
    switch (node.GetKind()) {
    case Kind::One:
        range = {node.Ch(), node.Ch()};
        return true;
    case Kind::Set:
        if (!node.SetClass().IsSingleRange())
            return false;
        range = node.SetClass().Ranges().front();
        return true;
    case Kind::Setloop:
    case Kind::Setlazy:
        // Only a fixed repeat can stand for positions in a row, and no row has more than three
        // equal positions one after another. "[\x80-\xBF]{2}" reads as that range twice.
        if (node.M() != node.N() || node.M() < 1 || node.M() > 3 || !node.SetClass().IsSingleRange())
            return false;
        range = node.SetClass().Ranges().front();
        times = node.M();
        return true;
    case Kind::Oneloop:
    case Kind::Onelazy:
        if (node.M() != node.N() || node.M() < 1 || node.M() > 3)
            return false;
        range = {node.Ch(), node.Ch()};
        times = node.M();
        return true;
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<RegexNode> RegexNode::MakeOne(Kind kind, RegexOptions options, char16_t ch) {
    auto node = std::make_unique<RegexNode>(kind, options);
    node->ch_ = ch;
    return node;
}

std::unique_ptr<RegexNode> RegexNode::MakeMulti(RegexOptions options, std::u16string text) {
    auto node = std::make_unique<RegexNode>(Kind::Multi, options);
    node->str_ = std::move(text);
    return node;
}

std::unique_ptr<RegexNode> RegexNode::MakeSet(Kind kind, RegexOptions options, RegexCharClass set) {
    auto node = std::make_unique<RegexNode>(kind, options);
    node->set_ = std::move(set);
    return node;
}

void RegexNode::AddChild(std::unique_ptr<RegexNode> child) {
    // The child must not be null. The node stored may not be the one passed in, so a pointer taken
    // before the call may dangle afterwards.
    child = Reduce(std::move(child));
    child->parent_ = this;
    children_.push_back(std::move(child));
}

std::unique_ptr<RegexNode> RegexNode::MakeQuantifier(std::unique_ptr<RegexNode> node, bool lazy, int min, int max) {
    if (min == 0 && max == 0)
        return std::make_unique<RegexNode>(Kind::Empty, node->options_);
    if (min == 1 && max == 1)
        return node;
    // A single character, its inverse or a set takes the bounds itself, so "a{2,3}" stays one
    // node. Other kinds, including a node that already repeats, are wrapped in a loop of their
    // own.
    switch (node->kind_) {
    case Kind::One:
        node->kind_ = lazy ? Kind::Onelazy : Kind::Oneloop;
        break;
    case Kind::Notone:
        node->kind_ = lazy ? Kind::Notonelazy : Kind::Notoneloop;
        break;
    case Kind::Set:
        node->kind_ = lazy ? Kind::Setlazy : Kind::Setloop;
        break;
    default: {
        auto loop = std::make_unique<RegexNode>(lazy ? Kind::Lazyloop : Kind::Loop, node->options_, min, max);
        loop->AddChild(std::move(node));
        return loop;
    }
    }
    node->m_ = min;
    node->n_ = max;
    return node;
}

std::unique_ptr<RegexNode> RegexNode::MakePossessive(std::unique_ptr<RegexNode> node) {
    auto atomic = std::make_unique<RegexNode>(Kind::Atomic, node->options_);
    atomic->AddChild(std::move(node));
    return atomic;
}

void RegexNode::ReverseLeft() {
    // Right-to-left children are kept in the order they are matched. ReduceConcatenation relies on
    // this when it joins text, so the reversal has to come before the node is given to AddChild,
    // and only once.
    if (HasFlag(options_, RegexOptions::RightToLeft) && kind_ == Kind::Concatenate)
        std::reverse(children_.begin(), children_.end());
}

std::unique_ptr<RegexNode> RegexNode::Reduce(std::unique_ptr<RegexNode> node) {
    switch (node->kind_) {
    case Kind::Set:
    case Kind::Setloop:
    case Kind::Setlazy:
        return ReduceSet(std::move(node));
    case Kind::Group:
        return ReduceGroup(std::move(node));
    case Kind::Loop:
    case Kind::Lazyloop:
        return ReduceLoops(std::move(node));
    case Kind::Alternate:
        return ReduceAlternation(std::move(node));
    case Kind::Concatenate:
        return ReduceConcatenation(std::move(node));
    default:
        return node;
    }
}

std::unique_ptr<RegexNode> RegexNode::ReduceSet(std::unique_ptr<RegexNode> node) {
    if (node->set_.IsEmpty())
        return std::make_unique<RegexNode>(Kind::Nothing, node->options_);
    const bool single = node->set_.IsSingleton();
    const bool inverse = node->set_.IsSingletonInverse();
    if (!single && !inverse)
        return node;
    // The character and both flags have to be read before the set is reset. The bounds stay
    // untouched, so a repeated one-character set becomes the matching one-character loop.
    node->ch_ = node->set_.SingletonChar();
    node->set_ = RegexCharClass();
    switch (node->kind_) {
    case Kind::Set:
        node->kind_ = single ? Kind::One : Kind::Notone;
        break;
    case Kind::Setloop:
        node->kind_ = single ? Kind::Oneloop : Kind::Notoneloop;
        break;
    default:
        node->kind_ = single ? Kind::Onelazy : Kind::Notonelazy;
        break;
    }
    return node;
}

std::unique_ptr<RegexNode> RegexNode::ReduceGroup(std::unique_ptr<RegexNode> node) {
    while (node->kind_ == Kind::Group && node->children_.size() == 1) {
        // The child is moved out first, because assigning to node destroys the group that owned
        // it. The loop peels nested groups, and one with no child or several stays.
        auto child = std::move(node->children_[0]);
        child->parent_ = nullptr;
        node = std::move(child);
    }
    return node;
}

std::unique_ptr<RegexNode> RegexNode::ReduceLoops(std::unique_ptr<RegexNode> node) {
    // The outer loop gives way to the inner one, its bounds multiplied, while the inner loop is even
    // enough for the product to mean the same.
    RegexNode* u = node.get();
    std::unique_ptr<RegexNode> owner = std::move(node);
    const Kind kind = owner->kind_;
    int min = u->m_;
    int max = u->n_;
    while (!u->children_.empty()) {
        RegexNode* child = u->children_[0].get();
        if (child->kind_ != kind && !IsLoopOfSameGreed(kind, child->kind_))
            break;
        // The inner maximum must be at least twice its minimum, or the product could allow lengths
        // the nest does not. "(?:a{2,4}){3,5}" passes and becomes a{6,20}, while an inner a{2}
        // stops here. So does an optional outer loop around a{2,4}, which cannot match a single
        // "a".
        if ((u->m_ == 0 && child->m_ > 1) || child->n_ < child->m_ * 2)
            break;
        // The inner loop is detached before owner is overwritten, since that destroys the outer
        // loop holding it.
        auto next = std::move(u->children_[0]);
        owner = std::move(next);
        u = owner.get();
        // Dividing before multiplying detects an overflow without causing one, and the product
        // then saturates at Infinite. An unlimited bound stays unlimited in this way.
        if (u->m_ > 0)
            u->m_ = min = (Infinite - 1) / u->m_ < min ? Infinite : u->m_ * min;
        if (u->n_ > 0)
            u->n_ = max = (Infinite - 1) / u->n_ < max ? Infinite : u->n_ * max;
    }
    // A minimum that has saturated can never be reached, so the whole loop matches nothing.
    if (min == Infinite)
        return std::make_unique<RegexNode>(Kind::Nothing, owner->options_);
    owner->parent_ = nullptr;
    return owner;
}

std::unique_ptr<RegexNode> RegexNode::ReduceAlternation(std::unique_ptr<RegexNode> node) {
    std::vector<std::unique_ptr<RegexNode>> branches;
    auto add = [&](std::unique_ptr<RegexNode> branch) {
        // A branch that cannot match adds no alternative.
        if (branch->kind_ == Kind::Nothing)
            return;
        if (!branches.empty()) {
            RegexNode& previous = *branches.back();
            auto mergeable = [](const RegexNode& n) {
                return n.kind_ == Kind::One || (n.kind_ == Kind::Set && !n.set_.IsNegated());
            };
            // Only neighbours are joined, so the order in which the other branches are tried is
            // kept: "a|b|[x-z]" becomes one set, "a|bc|d" stays as it is. Negated sets are left
            // out because AddClass copies members and ignores negation.
            if (mergeable(previous) && mergeable(*branch) && SameMatching(previous.options_, branch->options_)) {
                if (previous.kind_ == Kind::One) {
                    previous.set_ = RegexCharClass();
                    previous.set_.AddChar(previous.ch_);
                    previous.kind_ = Kind::Set;
                }
                if (branch->kind_ == Kind::One)
                    previous.set_.AddChar(branch->ch_);
                else
                    previous.set_.AddClass(branch->set_);
                return;
            }
        }
        branches.push_back(std::move(branch));
    };
    for (auto& child : node->children_) {
        // One level is enough, as a nested alternation was itself flattened when it was added.
        if (child->kind_ == Kind::Alternate) {
            for (auto& grandchild : child->children_)
                add(std::move(grandchild));
        } else {
            add(std::move(child));
        }
    }
    if (branches.empty())
        return std::make_unique<RegexNode>(Kind::Nothing, node->options_);
    if (branches.size() == 1) {
        branches[0]->parent_ = nullptr;
        return std::move(branches[0]);
    }
    node->children_ = std::move(branches);
    for (auto& child : node->children_)
        child->parent_ = node.get();
    return node;
}

std::unique_ptr<RegexNode> RegexNode::ReduceConcatenation(std::unique_ptr<RegexNode> node) {
    // Has to run before text is joined: a lead byte such as 0xE0 is a single character, and once
    // merged with its neighbour into a string it could no longer be read as a position of a row.
    node->FoldUtf8Sequences();
    const bool rtl = HasFlag(node->options_, RegexOptions::RightToLeft);
    std::vector<std::unique_ptr<RegexNode>> children;
    auto add = [&](std::unique_ptr<RegexNode> child) {
        if (child->kind_ == Kind::Empty)
            return;
        if (!children.empty()) {
            RegexNode& previous = *children.back();
            const bool text = (previous.kind_ == Kind::One || previous.kind_ == Kind::Multi) &&
                              (child->kind_ == Kind::One || child->kind_ == Kind::Multi);
            if (text && SameMatching(previous.options_, child->options_)) {
                std::u16string addition = child->kind_ == Kind::One ? std::u16string(1, child->ch_) : child->str_;
                if (previous.kind_ == Kind::One) {
                    previous.str_.assign(1, previous.ch_);
                    previous.kind_ = Kind::Multi;
                }
                // Right-to-left children arrive last part first, so putting the new text in front
                // keeps the string in reading order: "b" followed by "a" gives "ab".
                if (rtl)
                    previous.str_.insert(0, addition);
                else
                    previous.str_ += addition;
                return;
            }
        }
        children.push_back(std::move(child));
    };
    for (auto& child : node->children_) {
        // A nested sequence is spliced in only if it runs in the same direction, since its
        // children are stored in matching order.
        if (child->kind_ == Kind::Concatenate && HasFlag(child->options_, RegexOptions::RightToLeft) == rtl) {
            for (auto& grandchild : child->children_)
                add(std::move(grandchild));
        } else {
            add(std::move(child));
        }
    }
    if (children.empty())
        return std::make_unique<RegexNode>(Kind::Empty, node->options_);
    if (children.size() == 1) {
        children[0]->parent_ = nullptr;
        return std::move(children[0]);
    }
    node->children_ = std::move(children);
    for (auto& child : node->children_)
        child->parent_ = node.get();
    return node;
}

void RegexNode::FoldUtf8Sequences() {
    // Byte-oriented patterns written for PHP ("[\xC2-\xDF][\x80-\xBF]") describe code points: replace each
    // run of children that spells one well-formed UTF-8 row exactly by the code-unit sets of that row.
    std::vector<std::unique_ptr<RegexNode>> out;
    size_t i = 0;
    while (i < children_.size()) {
        bool folded = false;
        for (const auto& row : Utf8Rows) {
            int matched = 0;
            size_t j = i;
            // matched counts byte positions and j counts children. They differ when a child
            // repeats: "[\xE1-\xEC][\x80-\xBF]{2}" fills three positions with two children.
            while (matched < row.Length && j < children_.size()) {
                SingleRange range{};
                int times = 0;
                if (!ReadAsRange(*children_[j], range, times))
                    break;
                bool exact = true;
                // A repeat must fit into the row as a whole, so one that runs past its end is no
                // match.
                for (int t = 0; t < times && exact; ++t)
                    exact = matched + t < row.Length && row.Ranges[matched + t].First == range.First &&
                            row.Ranges[matched + t].Last == range.Last;
                if (!exact)
                    break;
                matched += times;
                ++j;
            }
            // Nothing has been consumed yet, so the next row starts again from child i. The first
            // ranges of the rows are all different, so at most one row can fit.
            if (matched != row.Length)
                continue;
            for (int r = 0; r < row.ReplacementCount; ++r) {
                RegexCharClass set;
                set.AddRange(row.Replacement[r].First, row.Replacement[r].Last);
                out.push_back(MakeSet(Kind::Set, children_[i]->options_, std::move(set)));
                out.back()->parent_ = this;
            }
            // The folded children are still owned by children_ and are destroyed when the list is
            // replaced at the end.
            i = j;
            folded = true;
            break;
        }
        if (!folded)
            out.push_back(std::move(children_[i++]));
    }
    children_ = std::move(out);
}

} // namespace ferntide::library::regularexpressions
