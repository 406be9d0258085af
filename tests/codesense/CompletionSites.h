// Test and benchmark helper: the places of real code where completion is
// asked for (after "->", "::", "new " and "use "), and the completion list
// at a caret as the editor gets it: the producers' candidates without the
// ignored ones, the expected nodes, then the item list's names.
#pragma once

#include "codesense/completion/NodeCompletion.h"
#include "codesense/completion/NodeItemList2.h"
#include "syntax/Tokens.h"
#include "syntax/lexer/TokenInfo.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::codesense::completion::testing {

enum class SiteKind { Arrow, DoubleColon, New, Use };
inline constexpr SiteKind SiteKinds[] = {SiteKind::Arrow, SiteKind::DoubleColon, SiteKind::New, SiteKind::Use};

inline const char* SiteName(SiteKind kind) {
    switch (kind) {
    case SiteKind::Arrow:
        return "->";
    case SiteKind::DoubleColon:
        return "::";
    case SiteKind::New:
        return "new ";
    default:
        return "use ";
    }
}

/// The name written at a site: [Start, End) of the text.
struct Site {
    SiteKind Kind;
    int32_t Start = 0;
    int32_t End = 0;
    std::u16string Name;
};

/// Every site of a file's tokens: a member name after "->" or "::" (or
/// `class` after "::"), a class name (qualified or not, or `static`) after
/// "new " and a name after "use ".
inline std::vector<Site> FindSites(std::span<const parser::TokenInfo> tokens, std::u16string_view text) {
    using syntax::Tokens;
    std::vector<Site> sites;
    auto textOf = [&](std::size_t from, std::size_t to) {
        const int32_t start = tokens[from].Span.Start(), end = tokens[to - 1].Span.End();
        return std::u16string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    };
    // The tokens of a name from `i`: strings and namespace separators.
    auto nameEnd = [&](std::size_t i) {
        std::size_t j = i;
        while (j < tokens.size() && (tokens[j].Token == Tokens::T_STRING || tokens[j].Token == Tokens::T_NS_SEPARATOR))
            ++j;
        return j;
    };
    for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
        const Tokens token = tokens[i].Token;
        if (token == Tokens::T_OBJECT_OPERATOR || token == Tokens::T_DOUBLE_COLON) {
            const Tokens next = tokens[i + 1].Token;
            if (next == Tokens::T_STRING || (token == Tokens::T_DOUBLE_COLON && next == Tokens::T_CLASS))
                sites.push_back({token == Tokens::T_OBJECT_OPERATOR ? SiteKind::Arrow : SiteKind::DoubleColon,
                                 tokens[i + 1].Span.Start(), tokens[i + 1].Span.End(), textOf(i + 1, i + 2)});
            continue;
        }
        if ((token != Tokens::T_NEW && token != Tokens::T_USE) || tokens[i + 1].Token != Tokens::T_WHITESPACE)
            continue;
        const std::size_t first = i + 2;
        std::size_t end = nameEnd(first);
        if (end == first && token == Tokens::T_NEW && tokens[first].Token == Tokens::T_STATIC)
            end = first + 1;
        if (end == first)
            continue;
        sites.push_back({token == Tokens::T_NEW ? SiteKind::New : SiteKind::Use, tokens[first].Span.Start(),
                         tokens[end - 1].Span.End(), textOf(first, end)});
    }
    return sites;
}

/// The list the editor gets at the caret of `info`.
inline std::vector<NodeItem> CompletionList(const NodeCompletion::Tables& tables, const NodeCompletion::NodeInfo& info,
                                            NodeItemList2& list) {
    NodeSequence produced = NodeCompletion::CompleteNodes(tables, info);
    std::vector<NodeCompletion::Node> kept;
    produced.ForEach([&](const NodeCompletion::Node& node) {
        if ((static_cast<int32_t>(node->Kind()) & static_cast<int32_t>(nodes::NodeKind::IsIgnored)) == 0)
            kept.push_back(node);
    });
    bool onlyExpected = false;
    std::vector<NodeCompletion::Node> expected = NodeCompletion::CollectExpectedNodes(tables, info, onlyExpected);
    if (onlyExpected)
        kept = std::move(expected);
    else
        kept.insert(kept.end(), expected.begin(), expected.end());
    NodeSequence sequence;
    sequence.Add(std::move(kept));
    list.ResolveDisplayText(&sequence, info.get(), false, 1, false);
    return list.Items();
}

} // namespace quorvale::php::codesense::completion::testing
