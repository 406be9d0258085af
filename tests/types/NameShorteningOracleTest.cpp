// Shortening round trip over the corpus: every class, function and constant
// name a file uses, as the parser resolved it, written short in that place's
// naming context and read back through the same context by PHP's rules, must be
// the same name. The parser's names are themselves checked against PHP-Parser
// by the parser's oracle tests.
#include "types/NameUtils.h"

#include "CorpusFiles.h"
#include "OracleAvailability.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Utf.h"
#include "types/PHPDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quorvale::php::syntax;
using quorvale::php::controlflow::NameUtils;
using quorvale::text::Utf16ToUtf8;

struct Outcome {
    std::size_t parsed = 0;
    std::size_t names = 0;
    std::size_t shortened = 0;            // written without a leading "\"
    std::size_t functionNames = 0;        // function and constant names
    std::size_t functionsShortened = 0;   // of them written without a leading "\"
    std::size_t byFallback = 0;           // global names read through the fallback
    std::vector<std::string> failures;    // file: name written as text, read back as other
    std::set<std::string> keptAsKeywords; // written unchanged although the context would resolve them
};

// The class names of one tree as the parser resolved them: the translation
// where the parser made one, else the name as written (global or fully
// qualified). The written form inside a translation is not a use of its own.
class ClassNames final : public TreeVisitor {
public:
    std::vector<std::pair<const ast::LangElement*, QualifiedName>> found;

    void VisitElement(ast::LangElement* element) override {
        if (!element)
            return;
        if (auto* translated = dynamic_cast<ast::TranslatedTypeRef*>(element)) {
            found.emplace_back(element, translated->ClassName());
            return; // its child is the written form
        }
        if (auto* named = dynamic_cast<ast::ClassTypeRef*>(element))
            found.emplace_back(element, named->ClassName().WithFullyQualified(true));
        TreeVisitor::VisitElement(element);
    }
};

// The function and constant names of one tree as the parser resolved them:
// the name it uses, and the global name it falls back to inside a namespace.
class FunctionAndConstantNames final : public TreeVisitor {
public:
    struct Use {
        const ast::LangElement* element;
        AliasKind kind;
        TranslatedQualifiedName name;
    };
    std::vector<Use> found;

    void VisitDirectFcnCall(ast::DirectFcnCall& x) override {
        if (!x.IsMemberOf())
            found.push_back({&x, AliasKind::Function, x.FullName()});
        TreeVisitor::VisitDirectFcnCall(x);
    }
    void VisitGlobalConstUse(ast::GlobalConstUse& x) override {
        found.push_back({&x, AliasKind::Constant, x.FullName()});
        TreeVisitor::VisitGlobalConstUse(x);
    }
};

// How PHP reads a function or constant name written `written`: an unqualified
// name through the aliases of its kind, else in the current namespace with the
// global name as fallback; a qualified one through the namespace aliases of its
// first segment, else in the current namespace.
std::pair<QualifiedName, std::optional<QualifiedName>>
ReadFunctionOrConstant(std::u16string_view written, AliasKind kind, const NamingContext& context) {
    QualifiedName name = QualifiedName::Parse(written, false);
    if (name.IsFullyQualifiedName())
        return {name, std::nullopt};
    const AliasTable* aliases = context.Aliases();
    if (name.IsSimpleName()) {
        if (aliases) {
            if (auto found = aliases->find(Alias(name.Name(), kind)); found != aliases->end())
                return {found->second.WithFullyQualified(true), std::nullopt};
        }
        if (!context.CurrentNamespace())
            return {name.WithFullyQualified(true), std::nullopt};
        QualifiedName resolved;
        QualifiedName::TryTranslateAlias(name, kind, nullptr, context.CurrentNamespace(), resolved);
        return {resolved, name.WithFullyQualified(true)};
    }
    QualifiedName resolved;
    QualifiedName::TryTranslateAlias(name, AliasKind::Type, aliases, context.CurrentNamespace(), resolved);
    return {resolved.WithFullyQualified(true), std::nullopt};
}

void CheckFunctionsAndConstants(const std::string& path, ast::LangElement* root, Outcome& outcome) {
    FunctionAndConstantNames names;
    names.VisitElement(root);
    for (const auto& use : names.found) {
        const QualifiedName& resolved = use.name.Name().QualifiedName();
        if (resolved.Name().View().empty())
            continue;
        const NamingContext& context = NameUtils::GetNamingContext(use.element);
        // The name the parser uses, and the global one it may mean instead.
        std::vector<QualifiedName> meant = {resolved};
        if (use.name.FallbackName())
            meant.push_back(*use.name.FallbackName());
        for (const QualifiedName& name : meant) {
            ++outcome.functionNames;
            const std::u16string written = NameUtils::ToShortString(name, use.kind, &context);
            if (!written.empty() && written[0] != u'\\')
                ++outcome.functionsShortened;
            const auto [readBack, fallback] = ReadFunctionOrConstant(written, use.kind, context);
            if (readBack == name)
                continue;
            if (fallback && *fallback == name) {
                ++outcome.byFallback;
                continue;
            }
            outcome.failures.push_back(path + ": " + Utf16ToUtf8(name.ToString()) + " written " + Utf16ToUtf8(written) +
                                       " reads as " + Utf16ToUtf8(readBack.ToString()));
        }
    }
}

void CheckFile(const std::string& path, Outcome& outcome) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text;
    try {
        text = quorvale::text::Utf8ToUtf16(bytes);
    } catch (...) {
        return;
    }
    auto unit = CodeSourceUnit::ParseCode(std::move(text), quorvale::text::Utf8ToUtf16(path));
    if (!unit->Ast())
        return;
    ++outcome.parsed;
    CheckFunctionsAndConstants(path, unit->Ast(), outcome);
    ClassNames names;
    names.VisitElement(unit->Ast());
    for (const auto& [element, name] : names.found) {
        if (name.Name().View().empty() || name.IsReservedClassName())
            continue;
        const NamingContext& context = NameUtils::GetNamingContext(element);
        ++outcome.names;
        std::u16string written = NameUtils::ToShortString(name, AliasKind::Type, &context);
        QualifiedName readBack;
        QualifiedName::TryTranslateAlias(QualifiedName::Parse(written, false), AliasKind::Type, context.Aliases(),
                                         context.CurrentNamespace(), readBack);
        if (!written.empty() && written[0] != u'\\')
            ++outcome.shortened;
        if (readBack == name)
            continue;
        if (name.IsSimpleName() && quorvale::php::controlflow::PHPDoc::IsKnownType(name.Name().View())) {
            // Keyword types are written as they are, whatever the context.
            outcome.keptAsKeywords.insert(Utf16ToUtf8(written));
            continue;
        }
        outcome.failures.push_back(path + ": " + Utf16ToUtf8(name.ToString()) + " written " + Utf16ToUtf8(written) +
                                   " reads as " + Utf16ToUtf8(readBack.ToString()));
    }
}

TEST(NameShorteningOracleTest, ShortNamesReadBackAsTheParsersNames) {
    std::vector<std::string> files = quorvale::testing::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");

    auto started = std::chrono::steady_clock::now();
    unsigned threads = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    std::vector<Outcome> outcomes(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (std::size_t i; (i = next.fetch_add(1)) < files.size();)
                CheckFile(files[i], outcomes[t]);
        });
    for (auto& worker : workers)
        worker.join();

    Outcome total;
    for (Outcome& o : outcomes) {
        total.parsed += o.parsed;
        total.names += o.names;
        total.shortened += o.shortened;
        total.functionNames += o.functionNames;
        total.functionsShortened += o.functionsShortened;
        total.byFallback += o.byFallback;
        total.failures.insert(total.failures.end(), o.failures.begin(), o.failures.end());
        total.keptAsKeywords.insert(o.keptAsKeywords.begin(), o.keptAsKeywords.end());
    }
    std::sort(total.failures.begin(), total.failures.end());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::string kept;
    for (const std::string& k : total.keptAsKeywords)
        kept += " " + k;
    std::printf("%zu files (%zu parsed), %zu class names (%zu written short), %zu function and constant names (%zu "
                "written short, %zu of them global names read through the fallback), %.1f s; kept as PHPDoc "
                "keywords:%s\n",
                files.size(), total.parsed, total.names, total.shortened, total.functionNames, total.functionsShortened,
                total.byFallback, seconds, kept.empty() ? " none" : kept.c_str());

    EXPECT_GT(total.names, 0u);
    EXPECT_GT(total.functionNames, 0u);
    for (std::size_t i = 0; i < std::min<std::size_t>(total.failures.size(), 30); ++i)
        ADD_FAILURE() << total.failures[i];
    EXPECT_EQ(total.failures.size(), 0u);
    EXPECT_GT(total.parsed, files.size() * 9 / 10);
}

} // namespace
