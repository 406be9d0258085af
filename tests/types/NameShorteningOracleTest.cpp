// Shortening round trip over the corpus: every class name a file uses, as the
// parser resolved it, written short in that place's naming context and read
// back through the same context, must be the same name. The parser's names are
// themselves checked against PHP-Parser by the parser's oracle tests.
#include "types/NameUtils.h"

#include "CorpusFiles.h"
#include "OracleAvailability.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/TreeVisitor.h"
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
        total.failures.insert(total.failures.end(), o.failures.begin(), o.failures.end());
        total.keptAsKeywords.insert(o.keptAsKeywords.begin(), o.keptAsKeywords.end());
    }
    std::sort(total.failures.begin(), total.failures.end());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::string kept;
    for (const std::string& k : total.keptAsKeywords)
        kept += " " + k;
    std::printf("%zu files (%zu parsed), %zu class names (%zu written short), %.1f s; kept as PHPDoc keywords:%s\n",
                files.size(), total.parsed, total.names, total.shortened, seconds,
                kept.empty() ? " none" : kept.c_str());

    EXPECT_GT(total.names, 0u);
    for (std::size_t i = 0; i < std::min<std::size_t>(total.failures.size(), 30); ++i)
        ADD_FAILURE() << total.failures[i];
    EXPECT_EQ(total.failures.size(), 0u);
    EXPECT_GT(total.parsed, files.size() * 9 / 10);
}

} // namespace
