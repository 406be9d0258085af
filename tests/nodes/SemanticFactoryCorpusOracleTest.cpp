// Every corpus file (all of which PHP 8.2 accepts) parses with the semantic
// factory into the tree the basic factory builds, apart from the `X::class`
// nodes it specialises and its doc blocks, which read typed tags, and gets no
// declaration error.
#include "CorpusFiles.h"
#include "OracleAvailability.h"
#include "SemanticParseSupport.h"

#include "parser/CodeSourceUnit.h"
#include "phpdoc/DocBlock.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <typeinfo>

namespace quorvale::php::nodes {
namespace {

using namespace syntax::ast;

struct NodeLine {
    const std::type_info* Class;
    int32_t Start;
    int32_t Length;
    LangElement* Parent;
    friend bool operator==(const NodeLine& a, const NodeLine& b) {
        return *a.Class == *b.Class && a.Start == b.Start && a.Length == b.Length;
    }
};

/// The tree in traversal order; `X::class` counts as the class constant use
/// the basic factory makes of it, and the synthetic variadic parameter is
/// left out.
std::vector<NodeLine> Flatten(LangElement* root) {
    std::vector<NodeLine> lines;
    for (LangElement* node : testing::FindAll<LangElement>(root)) {
        const std::type_info* type = &typeid(*node);
        if (*type == typeid(PseudoClassConstUse))
            type = &typeid(DirectClassConstUse);
        else if (*type == typeid(doccomments::DocBlock))
            type = &typeid(syntax::PHPDocBlock);
        const syntax::Span span = node->Span();
        // The variadic parameter of a routine that reads `func_get_args`.
        if (auto* parameter = NodeCast<FormalParam>(node);
            parameter && parameter->Name().View().empty() && !span.IsValid())
            continue;
        lines.push_back({type, span.Start(), span.Length(), node->ContainingElement()});
    }
    return lines;
}

TEST(SemanticFactoryCorpusOracleTest, SameTreesAndNoDeclarationErrors) {
    auto files = quorvale::testing::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    const std::set<int32_t> declarationCodes{1091, 1010, 1015, 1037, 1009, 1008, 1045, 1014, 1024, 171,
                                             172,  2000, 2001, 2002, 2409, 2431, 2445, 2433, 2435, 6407,
                                             1407, 2408, 436,  435,  2407, 2416, 2417, 2415};
    int32_t compared = 0;
    std::vector<std::string> differing;
    std::vector<std::string> reported;
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!text::IsValidUtf8(bytes))
            continue;
        const std::u16string code = text::Utf8ToUtf16(bytes);
        auto basic = syntax::CodeSourceUnit::ParseCode(code, text::Utf8ToUtf16(path), nullptr, nullptr,
                                                       syntax::LanguageFeatures::PhpLevel82);
        auto semantic = testing::ParseSemantic(code, syntax::LanguageFeatures::PhpLevel82);
        if (!basic->Ast() || !semantic->Root()) {
            if (static_cast<bool>(basic->Ast()) != static_cast<bool>(semantic->Root()))
                differing.push_back(path);
            continue;
        }
        ++compared;
        if (Flatten(basic->Ast()) != Flatten(semantic->Root()))
            differing.push_back(path);
        for (const auto& error : semantic->Sink->Errors())
            if (declarationCodes.count(error.Info()->Code()))
                reported.push_back(path + ": " + text::Utf16ToUtf8(error.ToString()));
    }
    EXPECT_GT(compared, 0);
    EXPECT_TRUE(differing.empty()) << differing.size() << " files differ, first: " << differing.front();
    std::ostringstream list;
    for (std::size_t i = 0; i < reported.size() && i < 20; ++i)
        list << reported[i] << '\n';
    EXPECT_TRUE(reported.empty()) << reported.size() << " declaration errors:\n" << list.str();
    std::cout << "[ corpus ] " << compared << " files compared\n";
}

} // namespace
} // namespace quorvale::php::nodes
