// The rename texts of the widest searches over the Laravel framework, loaded
// into one project: of the 40 classes whose base name most files hold as a
// word, the five with the most references. Each
// class is searched (every file, one thread) and its references' rename
// texts are made, five times each; the medians of both and their ratio.
//
// usage: rename_texts_bench [FOLDER]   (default /usr/share/php/Illuminate)

#include "BenchFigures.h"
#include "CorpusFiles.h"
#include "RefactoringTestSupport.h"
#include "nodes/AstHelpers.h"
#include "refactoring/NodeReferenceExtensions.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "text/Utf.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::refactoring;
using Clock = std::chrono::steady_clock;

namespace {

// Converts whatever tick the clock uses to fractional milliseconds: 1,500,000 ns become 1.5.
double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// ASCII lower case, one byte per UTF-16 unit, with a question mark for each unit from 128 up.
std::string Lower(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c) : '?';
    return out;
}

// Bytes from 0x80 up are parts of multi-byte UTF-8 characters, which PHP allows in names, so they
// count as word characters. The casts matter where `char` is signed: `isalnum` is undefined for
// negative values other than EOF, and the comparison with 0x80 would never hold.
bool IsWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Accepts a hit only when no word character touches it on either side: `collection` is found in
// `new collection(` but not in `lazycollection`. After a rejected hit the search resumes one byte
// further, so a later whole word still counts. The tests for start and end of the text guard the
// index beside them.
bool ContainsWord(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        if ((at == 0 || !IsWordCharacter(text[at - 1])) &&
            (at + word.size() == text.size() || !IsWordCharacter(text[at + word.size()])))
            return true;
    return false;
}

} // namespace

// Narrows the classes in two steps, because searching for all of them would be slow: a cheap text
// count leaves 40, and a real search of those leaves the five that are timed.
int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/usr/share/php/Illuminate";
    auto project = testing::TestProject::Create();
    auto [files, lowered] = bench::LoadFolder(*project, folder);
    if (files.empty()) {
        std::fprintf(stderr, "no PHP files under %s\n", folder.c_str());
        return 1;
    }
    auto provider = RefactoringTypeProvider::Create(project->Tables());
    // The number in each pair changes its meaning: it is first the count of files that mention the
    // class and later the count of its references.
    std::vector<std::pair<std::size_t, std::shared_ptr<const implementation::NodeInfo>>> classes;
    for (const auto& entry : files) {
        auto file = std::static_pointer_cast<const nodes::GlobalCodeNode>(entry);
        for (syntax::ast::TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(&file->Root())) {
            if (!syntax::ast::NodeCast<syntax::ast::NamedTypeDecl>(type))
                continue;
            const std::string base = Lower(type->QualifiedName().Name().View());
            std::size_t mentions = 0;
            for (const std::string& text : lowered)
                mentions += ContainsWord(text, base);
            classes.push_back({mentions, std::make_shared<const implementation::NodeInfo>(file, *type)});
        }
    }
    // The widest: of the classes most files mention as a word, those with the most references.
    std::sort(classes.begin(), classes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The minimum matters: `resize` to more than the present size would append pairs with a null
    // element, which the next loop would dereference.
    classes.resize(std::min<std::size_t>(classes.size(), 40));
    // Overwrites the mention count with the reference count, so the same comparison can sort
    // again. These untimed searches also warm the project.
    for (auto& [count, element] : classes)
        count = RefactoringFactory::FindReferencesAt(files, provider.get(), element.get()).size();
    std::sort(classes.begin(), classes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    classes.resize(std::min<std::size_t>(classes.size(), 5));

    std::printf("%-50s %8s %10s %10s %8s\n", "class", "refs", "search ms", "texts ms", "ratio");
    for (const auto& [mentions, element] : classes) {
        std::vector<double> searches, texts;
        std::size_t count = 0;
        // Six runs, of which the first is a warm-up and not recorded, leave five samples for each
        // median.
        for (int run = 0; run < 6; ++run) {
            const auto start = Clock::now();
            std::vector<NodeReference> references = RefactoringFactory::FindReferencesAt(files, provider.get(), element.get());
            const auto searched = Clock::now();
            std::size_t made = 0;
            for (const NodeReference& reference : references)
                made += NodeReferenceExtensions::GenerateRename(reference, element->NodeKind(), u"QvRenamedType")
                            .has_value();
            // The list is still alive here, so releasing it falls into neither the search time nor
            // the text time.
            const auto done = Clock::now();
            count = references.size();
            // `made` is at most the number of references and cannot reach the largest `size_t`, so
            // in practice just the first run is skipped; the second test merely reads the count.
            if (run == 0 || made == static_cast<std::size_t>(-1))
                continue; // warm-up
            searches.push_back(Millis(searched - start));
            texts.push_back(Millis(done - searched));
        }
        // The medians are taken separately, so they may come from different runs. A search of 20
        // ms with texts of 0.5 ms prints a ratio of 0.0250.
        const double search = bench::Percentiles(searches).P50, text = bench::Percentiles(texts).P50;
        std::printf("%-50s %8zu %10.2f %10.3f %8.4f\n", quorvale::text::Utf16ToUtf8(*element->ElementName()).c_str(),
                    count, search, text, search > 0 ? text / search : 0.0);
    }
    return 0;
}
