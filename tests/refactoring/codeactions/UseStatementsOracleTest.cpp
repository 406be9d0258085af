// The use block and override stubs on real code, each change applied alone:
// PHP 8.2 compiles every result; every class, function and constant name
// PHP-Parser resolves outside the use block resolves as before after "Sort
// Uses", "Remove Unused Uses" and after each class use is deleted and put
// back by the import action; and a class given a stub still loads and links
// against its real bases through the /usr/share/php autoloaders.
#include "refactoring/codeactions/ImplementMethodOverride.h"
#include "refactoring/codeactions/UseStatements.h"

#include "../../CorpusFiles.h"
#include "../../OracleAvailability.h"
#include "../../ScriptOutput.h"
#include "../RefactoringTestSupport.h"

#include "refactoring/RefactoringFactory.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/nodes/NodeInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace quorvale::php::refactoring::codeactions {
namespace {

namespace fs = std::filesystem;
using F = UseSortFlags;

/// The server's flags for imports (`ServerOptions::SortUsesFlags` without
/// grouped imports or letter case) and for the organise-uses command.
constexpr int32_t ImportFlags = F::Alphabetic | F::SeparateKinds;

// Binary mode matters because byte offsets are later compared with those PHP reports. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool HasPhp() { return !quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION;' 2>/dev/null").empty(); }

// The span counts UTF-16 units of exactly this text, so a replacement computed on one version must
// not be applied to another. A replacement without text deletes its span.
std::u16string Replaced(std::u16string_view code, const TextReplacement& replacement) {
    std::u16string result(code);
    result.replace(static_cast<std::size_t>(replacement.Span.Start()),
                   static_cast<std::size_t>(replacement.Span.Length()), replacement.Text.value_or(u""));
    return result;
}

// A buffer describes one fixed text. After any edit a new one has to be made, as MakeVariants does
// once a use is removed.
std::unique_ptr<codesense::parser::TokensBuffer> Tokens(const std::u16string& code) {
    return std::make_unique<codesense::parser::TokensBuffer>(
        std::make_shared<text::snapshot::TextSnap>(nullptr, code, 0), syntax::LanguageFeatures::PhpLevel84);
}

/// The offset of the first `use` of the file's first use block, -1 when none.
int32_t FirstBlock(codesense::parser::TokensBuffer& tokens) {
    // Brace depth, counting the two openings found inside interpolated strings as well: these
    // close with an ordinary right brace, so leaving them out would drive the depth below zero and
    // hide a later use. Only a use at depth 0 is accepted, and the first class, function,
    // interface or trait token ends the search, which keeps trait uses and closure captures from
    // being taken for imports.
    int32_t depth = 0;
    for (const auto& token : tokens.AllTokens()) {
        if (token.Token == syntax::Tokens::T_LBRACE || token.Token == syntax::Tokens::T_CURLY_OPEN ||
            token.Token == syntax::Tokens::T_DOLLAR_OPEN_CURLY_BRACES)
            ++depth;
        else if (token.Token == syntax::Tokens::T_RBRACE)
            --depth;
        else if (token.Token == syntax::Tokens::T_USE && depth == 0)
            return token.Span.Start();
        else if (token.Token == syntax::Tokens::T_CLASS || token.Token == syntax::Tokens::T_FUNCTION ||
                 token.Token == syntax::Tokens::T_INTERFACE || token.Token == syntax::Tokens::T_TRAIT)
            return -1;
    }
    return -1;
}

/// One changed copy of a corpus file.
struct Variant {
    std::string Original;
    std::string Path;
    std::string What;
    /// Byte ranges of the use block in the original and in the copy; names
    /// inside them are the block's own.
    std::pair<std::size_t, std::size_t> OldBlock;
    // When the copy has no use block left, this is an empty range at the start of the old block,
    // so no name is excluded.
    std::pair<std::size_t, std::size_t> NewBlock;
};

// Spans count UTF-16 units while PHP reports bytes: "é" is one unit but two bytes.
std::size_t Utf8Length(std::u16string_view text) { return text::Utf16ToUtf8(text).size(); }

// Converts by measuring the text before each end. In "é use A;" the use starts at unit 2, and the
// two units before it take 3 bytes, so the range begins at 3.
std::pair<std::size_t, std::size_t> ByteRange(std::u16string_view code, int32_t start, int32_t end) {
    return {Utf8Length(code.substr(0, static_cast<std::size_t>(start))),
            Utf8Length(code.substr(0, static_cast<std::size_t>(end)))};
}

/// The block's span in `code`, empty when there is none.
syntax::Span BlockSpan(const std::u16string& code) {
    auto tokens = Tokens(code);
    const int32_t first = FirstBlock(*tokens);
    if (first < 0)
        return syntax::Span::Invalid();
    const std::vector<UseData> uses = SortUsesCodeAction::ScanUses(*tokens, first);
    if (uses.empty())
        return syntax::Span::Invalid();
    // Reaches from the first statement to the last, so comments and blank lines between them
    // belong to the block too.
    return syntax::Span::FromBounds(uses.front().Span.Start(), uses.back().Span.End());
}

// Writes the changed copies of one file: sorted, cleaned of unused uses, and one or two per plain
// class use. Files without a leading use block give none. It runs on several threads at once, so
// it writes only to its own out vector and to file names that carry its own index.
void MakeVariants(const std::string& path, std::size_t index, const fs::path& work, std::vector<Variant>& out) {
    const std::string bytes = ReadFile(path);
    // Text that is not valid UTF-8 might not survive the trip through UTF-16 and back, and then
    // bytes outside the block would differ as well.
    if (!text::IsValidUtf8(bytes))
        return;
    const std::u16string code = text::Utf8ToUtf16(bytes);
    auto tokens = Tokens(code);
    const int32_t first = FirstBlock(*tokens);
    if (first < 0)
        return;
    const std::vector<UseData> uses = SortUsesCodeAction::ScanUses(*tokens, first);
    if (uses.empty())
        return;
    const syntax::Span block = syntax::Span::FromBounds(uses.front().Span.Start(), uses.back().Span.End());
    int serial = 0;
    // The block is located again in the changed text, because every change may move its end. The
    // old range is measured in the original, so each list of names is filtered with offsets of its
    // own file.
    auto keep = [&](const std::u16string& changed, const std::string& what) {
        const syntax::Span now = BlockSpan(changed);
        Variant variant;
        variant.Original = path;
        variant.What = what;
        variant.OldBlock = ByteRange(code, block.Start(), block.End());
        variant.NewBlock = now.IsValid() ? ByteRange(changed, now.Start(), now.End())
                                         : std::pair<std::size_t, std::size_t>{variant.OldBlock.first,
                                                                               variant.OldBlock.first};
        // The index separates the files and the serial the copies of one file, so no two workers
        // write the same path: v7_0.php, v7_1.php.
        variant.Path = (work / ("v" + std::to_string(index) + "_" + std::to_string(serial++) + ".php")).string();
        std::ofstream(variant.Path, std::ios::binary) << text::Utf16ToUtf8(changed);
        out.push_back(std::move(variant));
    };

    SortUsesCodeAction sort(ImportFlags);
    const TextReplacement sorted = sort.Apply(tokens.get(), first);
    // A block that is already in order would give a copy equal to the original, which tests
    // nothing.
    if (!sorted.IsInvalid() && Replaced(code, sorted) != code)
        keep(Replaced(code, sorted), "Sort Uses");

    // Unlike the sort, this action is looked up on a syntax tree, so the file is put into a
    // project of its own. An exception here costs only this variant; the imports below are still
    // tried.
    try {
        auto project = testing::TestProject::Create();
        auto file = project->Add(u"/corpus/file.php", code);
        std::shared_ptr<SortUsesCodeAction> remove;
        syntax::Span span;
        if (RefactoringFactory::TryGetRemoveUnusedUsesCodeAction(const_cast<syntax::ast::GlobalCode*>(&file->Root()),
                                                                 F::RemoveUnused, remove, span)) {
            // The token buffer is the one made from the unchanged code, so the replacement's
            // offsets fit code.
            const TextReplacement cleaned = remove->Apply(tokens.get(), first);
            if (!cleaned.IsInvalid() && Replaced(code, cleaned) != code)
                keep(Replaced(code, cleaned), "Remove Unused Uses");
        }
    } catch (const std::exception&) {
    }

    // Each plain class use taken out and imported again.
    std::size_t plain = 0;
    for (const UseData& use : uses) {
        // The action below is asked to import a plain type under its own name, so grouped,
        // aliased, function and constant uses could not be restored by it.
        if (use.IsGroup || !use.Kind.empty() || use.Alias)
            continue;
        // Takes the line breaks after the statement along, blank lines included, so that its
        // removal leaves no empty line behind.
        int32_t end = use.Span.End();
        while (end < static_cast<int32_t>(code.size()) && (code[static_cast<std::size_t>(end)] == u'\r' ||
                                                            code[static_cast<std::size_t>(end)] == u'\n'))
            ++end;
        std::u16string without = code;
        without.erase(static_cast<std::size_t>(use.Span.Start()), static_cast<std::size_t>(end - use.Span.Start()));
        // The import must see the text without the statement; with the old tokens the name would
        // still be there and the offsets would be wrong.
        auto again = Tokens(without);
        // Is -1 when the removed statement was the only one of its block. The call to Apply then
        // falls back to the place where it stood.
        const int32_t at = FirstBlock(*again);
        // Where the statement was is the start when nothing else places it;
        // every fourth name also with grouped imports.
        const bool grouped = plain++ % 4 == 0;
        for (const int32_t flags : {ImportFlags, ImportFlags | F::MergeIntoGroup}) {
            if (flags != ImportFlags && !grouped)
                continue;
            InsertUseCodeAction insert(u"", use.Span.Start(), use.Name, syntax::AliasKind::Type, flags);
            const TextReplacement inserted = insert.Apply(again.get(), at < 0 ? use.Span.Start() : at);
            // An invalid replacement says there is nothing to insert. The name has just been
            // removed, so that answer is an error, not a case to skip silently.
            if (inserted.IsInvalid()) {
                ADD_FAILURE() << path << ": the import of " << text::Utf16ToUtf8(use.Name.ToString())
                              << " is taken as done";
                continue;
            }
            // The label starts with "Reinsert " or "Reinsert grouped "; the test sorts its counts
            // by these prefixes, so both places must change together.
            keep(Replaced(without, inserted), std::string(flags == ImportFlags ? "Reinsert " : "Reinsert grouped ") +
                                                  text::Utf16ToUtf8(use.Name.ToString()));
        }
    }
}

/// The lint of a list: path to whether PHP 8.2 compiles it.
std::map<std::string, bool> Lint(const fs::path& listPath, unsigned threads) {
    std::map<std::string, bool> compiles;
    std::istringstream lint(quorvale::testing::ReadCommandOutput(
        "php -d opcache.enable_cli=1 '" + std::string(QV_SOURCE_DIR) + "/tools/oracles/formatter_lint.php' '" +
        listPath.string() + "' " + std::to_string(threads) + " 2>/dev/null"));
    for (std::string line; std::getline(lint, line);) {
        // Splits at the first space only, so a path that contains spaces stays whole. "OK
        // /a/b.php" gives true for /a/b.php, any other first word gives false, and a line without
        // a space is ignored.
        const auto space = line.find(' ');
        if (space != std::string::npos)
            compiles[line.substr(space + 1)] = line.compare(0, space, "OK") == 0;
    }
    return compiles;
}

/// The names PHP-Parser resolves in each listed file, per file, as
/// "kind name fallback" lines with their byte offsets.
using Names = std::vector<std::pair<std::size_t, std::string>>;
std::vector<std::optional<Names>> ResolvedNames(const fs::path& listPath, std::size_t count) {
    std::vector<std::optional<Names>> names(count);
    std::istringstream out(quorvale::testing::ReadCommandOutput(
        "php -d memory_limit=4G '" + std::string(QV_SOURCE_DIR) + "/tools/oracles/resolved_names.php' '" +
        listPath.string() + "' 2>/dev/null"));
    // The entry that name lines go to, or null when they are to be dropped.
    std::optional<Names>* current = nullptr;
    for (std::string line; std::getline(out, line);) {
        if (line.starts_with("@ ")) {
            const std::size_t i = std::stoul(line.substr(2));
            current = i < count ? &names[i] : nullptr;
            // Creates an empty list at once, so that a file without any names differs from one the
            // parser could not read, whose optional stays empty.
            if (current)
                current->emplace();
            continue;
        }
        if (line.starts_with("! ")) {
            // Leaves the optional empty and drops what follows until the next "@" line.
            current = nullptr;
            continue;
        }
        std::istringstream fields(line);
        std::string kind, name, fallback;
        std::size_t offset = 0;
        // The offset is kept apart from the text: Outside needs it for the block filter, but the
        // comparison must not see it, because a changed block shifts every name after it.
        if (current && fields >> kind >> offset >> name >> fallback)
            (*current)->emplace_back(offset, kind + " " + name + " " + fallback);
    }
    return names;
}

/// The names outside the byte range, in order.
std::vector<std::string> Outside(const Names& names, std::pair<std::size_t, std::size_t> range) {
    std::vector<std::string> kept;
    // The range is half open, so a name that starts right at its end is kept, and an empty range
    // removes nothing. Order and repetitions are preserved, which makes the later comparison one
    // of sequences, not of sets.
    for (const auto& [offset, text] : names)
        if (offset < range.first || offset >= range.second)
            kept.push_back(text);
    return kept;
}

// Copies are made in parallel, then linted and resolved in one batch each. A copy passes when PHP
// compiles it and the sequence of names outside its use block equals that of the original.
TEST(UseStatementsOracleTest, SortingCleaningAndImportingKeepEveryName) {
    if (!HasPhp() || !fs::exists("/usr/share/php/PhpParser/autoload.php"))
        QV_ORACLE_UNAVAILABLE("php or PHP-Parser is not installed");
    const std::vector<std::string> files = ::quorvale::testing::IlluminateAndSamples();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    const fs::path work = fs::path(QV_BINARY_DIR) / "refactoring-oracle" / "use-statements";
    fs::remove_all(work);
    fs::create_directories(work);

    const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    std::vector<std::vector<Variant>> perFile(files.size());
    {
        // Hands each file index to exactly one worker. It is declared before the threads, so it is
        // destroyed after them.
        std::atomic<std::size_t> next{0};
        // jthread joins in its destructor, so the closing brace of this block waits for all the
        // workers; the merge below must stay outside it.
        std::vector<std::jthread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (std::size_t i; (i = next.fetch_add(1)) < files.size();)
                    MakeVariants(files[i], i, work, perFile[i]);
            });
    }
    std::vector<Variant> variants;
    std::set<std::string> originalSet;
    for (auto& list : perFile)
        for (auto& variant : list) {
            originalSet.insert(variant.Original);
            variants.push_back(std::move(variant));
        }
    // The originals come first, without duplicates and in the order of the set. Variant v follows
    // at originalSet.size() + v: with 200 originals, variant 5 is entry 205.
    std::vector<std::string> listed(originalSet.begin(), originalSet.end());
    std::map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < listed.size(); ++i)
        position[listed[i]] = i;
    for (const Variant& variant : variants)
        listed.push_back(variant.Path);
    const fs::path listPath = work / "files.list";
    {
        // The inner scope closes the stream, so the list is completely on disk before PHP reads
        // it.
        std::ofstream list(listPath);
        for (const std::string& path : listed)
            list << path << '\n';
    }
    std::map<std::string, bool> compiles = Lint(listPath, threads);
    // The map is keyed by path and the listed paths are distinct, so a complete lint gives as many
    // entries as there are files. Fewer would otherwise read as files that do not compile.
    ASSERT_EQ(compiles.size(), listed.size()) << "the lint script stopped";
    const std::vector<std::optional<Names>> names = ResolvedNames(listPath, listed.size());

    std::map<std::string, std::pair<int, int>> byKind;
    int failures = 0;
    for (std::size_t v = 0; v < variants.size(); ++v) {
        const Variant& variant = variants[v];
        // If PHP refuses the original, a refused copy says nothing about the change.
        if (!compiles[variant.Original])
            continue;
        // The longer prefix has to be tested first, since a grouped label also starts with
        // "Reinsert".
        const std::string what = variant.What.starts_with("Reinsert grouped") ? "Reinsert grouped"
                                 : variant.What.starts_with("Reinsert")       ? "Reinsert"
                                                                              : variant.What;
        auto& [checked, failed] = byKind[what];
        ++checked;
        std::string why;
        if (!compiles[variant.Path]) {
            why = "PHP refuses it";
        } else {
            const auto& before = names[position[variant.Original]];
            const auto& after = names[originalSet.size() + v];
            // Names inside the block are left out on both sides because reordering, removing or
            // grouping is meant to change them. Without names for the original there is nothing to
            // compare; an original that was readable and a copy that is not is a failure.
            if (before && after && Outside(*before, variant.OldBlock) != Outside(*after, variant.NewBlock))
                why = "a name resolves otherwise";
            else if (before && !after)
                why = "PHP-Parser cannot read it";
        }
        if (!why.empty()) {
            ++failed;
            if (++failures <= 20)
                ADD_FAILURE() << variant.What << " of " << variant.Original << ": " << why << " (" << variant.Path
                              << ")";
        }
    }
    for (const auto& [what, counts] : byKind)
        std::cout << "[ uses ] " << what << ": " << counts.first << " checked, " << counts.second << " failed\n";
    // Minimum counts, so that an action that stops offering anything cannot pass unnoticed.
    // Indexing creates a zero entry for an absent kind, which then fails the comparison.
    EXPECT_GT(byKind["Reinsert"].first, 1000);
    EXPECT_GT(byKind["Reinsert grouped"].first, 500);
    EXPECT_GT(byKind["Sort Uses"].first, 100);
    EXPECT_GE(byKind["Remove Unused Uses"].first, 5);
    EXPECT_EQ(failures, 0);
    if (!::testing::Test::HasFailure())
        fs::remove_all(work);
}

/// At most this many stubs per class, spread over its list, so that the
/// classes with hundreds of inherited methods do not fill the run.
constexpr std::size_t StubsPerClass = 12;

// For each suitable class this writes a copy that is only renamed, the baseline, and further
// copies with one stub each. All are linted, those that compile are loaded by PHP, and a stub is
// judged only if its baseline loaded.
TEST(UseStatementsOracleTest, ClassesWithAStubStillLoadAndLink) {
    if (!HasPhp() || !fs::exists("/usr/share/php/Illuminate/Support/autoload.php"))
        QV_ORACLE_UNAVAILABLE("php or the Illuminate packages are not installed");
    std::vector<std::string> files;
    // The Psr and Symfony files are there so that bases and interfaces can be found in the
    // project; only the Illuminate files become sources of test classes.
    for (const std::string& path : ::quorvale::testing::CorpusFiles(::quorvale::testing::CorpusPaths::Canonical))
        if (path.starts_with("/usr/share/php/Illuminate/") || path.starts_with("/usr/share/php/Psr/") ||
            path.starts_with("/usr/share/php/Symfony/Component/HttpFoundation/") ||
            path.starts_with("/usr/share/php/Symfony/Component/Console/"))
            files.push_back(path);
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no Illuminate sources");
    const fs::path work = fs::path(QV_BINARY_DIR) / "refactoring-oracle" / "override-stubs";
    fs::remove_all(work);
    fs::create_directories(work);

    auto project = testing::TestProject::Create();
    struct Source {
        std::string Path;
        std::u16string Code;
        // Holds the parsed file for as long as its declarations are used below.
        std::shared_ptr<const nodes::GlobalCodeNode> File;
    };
    std::vector<Source> sources;
    for (const std::string& path : files) {
        const std::string bytes = ReadFile(path);
        if (!text::IsValidUtf8(bytes))
            continue;
        std::u16string code = text::Utf8ToUtf16(bytes);
        try {
            auto file = project->Add(text::Utf8ToUtf16(path), code);
            // The code is moved only after the project has been given it.
            if (path.starts_with("/usr/share/php/Illuminate/"))
                sources.push_back({path, std::move(code), file});
        } catch (const std::exception&) {
        }
    }

    struct Case {
        std::string Path;
        std::string Title; // empty for the class renamed alone
        // Index in cases of the copy without a stub; for that copy itself, its own index.
        std::size_t Baseline;
    };
    std::vector<Case> cases;
    std::size_t classes = 0;
    // A second pass, started when every file is in the project: a class may inherit from one whose
    // file comes later in the list.
    for (const Source& source : sources) {
        // One class per file, and nothing else declared beside it.
        struct Declared : syntax::TreeVisitor {
            std::vector<const syntax::ast::NamedTypeDecl*> Types;
            int Functions = 0;
            void VisitNamedTypeDecl(syntax::ast::NamedTypeDecl& x) override { Types.push_back(&x); }
            void VisitFunctionDecl(syntax::ast::FunctionDecl&) override { ++Functions; }
        } declared;
        declared.VisitGlobalCode(const_cast<syntax::ast::GlobalCode&>(source.File->Root()));
        if (declared.Types.size() != 1 || declared.Functions != 0)
            continue;
        const syntax::ast::NamedTypeDecl* declaration = declared.Types[0];
        // Interfaces, traits, enums and final classes take no subclass stubs.
        if ((static_cast<int32_t>(declaration->MemberAttributes()) & (0x40 | 0x80 | 0x100 | 0x400)) != 0)
            continue;
        // Stubs are computed from the declared type with its bases, not from the syntax alone, so
        // a class that the tables do not resolve is skipped.
        const auto type = project->Tables()->GetClass(declaration->QualifiedName());
        const nodes::ITypeNode* node = type ? type->AsTypeNode() : nullptr;
        if (!node)
            continue;
        const auto stubs =
            ImplementMethodOverrideAction::ResolveMethodOverrideActions(project->Tables(), *node, true, u"    ");
        if (stubs.empty())
            continue;
        ++classes;
        // Each copy renames the class, so that it loads beside the original
        // and beside the other copies.
        const syntax::Span name = declaration->Name().Span();
        // Takes the code by value and replaces the name at its offset in the unchanged source, so
        // any edit made beforehand must lie behind the name. Returns the index of the new case.
        auto write = [&](std::u16string code, const std::string& title) {
            // The suffix is the index the case is about to get, which is unique over the whole
            // run: case 17 of a class Foo becomes FooQvStub17. It must be taken before the
            // push_back.
            const std::u16string renamed = std::u16string(declaration->Name().Name().View()) + u"QvStub" +
                                           text::Utf8ToUtf16(std::to_string(cases.size()));
            code.replace(static_cast<std::size_t>(name.Start()), static_cast<std::size_t>(name.Length()), renamed);
            const std::string out = (work / ("c" + std::to_string(classes) + "_" + std::to_string(cases.size()) +
                                             ".php")).string();
            std::ofstream(out, std::ios::binary) << text::Utf16ToUtf8(code);
            cases.push_back({out, title, 0});
            return cases.size() - 1;
        };
        const std::size_t baseline = write(source.Code, "");
        // Can be set only now, since the index is known once the case has been added.
        cases[baseline].Baseline = baseline;
        // The lower bound of 1 is needed: with 5 stubs the division gives 0 and the loop below
        // would never advance. With 240 stubs every 20th is taken.
        const std::size_t step = std::max<std::size_t>(1, stubs.size() / StubsPerClass);
        for (std::size_t i = 0; i < stubs.size(); i += step) {
            // The stub goes after the name, so renaming afterwards keeps its offset.
            const std::size_t at = write(Replaced(source.Code, stubs[i]->Apply(nullptr, 0)),
                                         text::Utf16ToUtf8(stubs[i]->Title()));
            cases[at].Baseline = baseline;
        }
    }
    ASSERT_GT(classes, 100u);

    const fs::path listPath = work / "stubs.list";
    {
        std::ofstream list(listPath);
        for (const Case& one : cases)
            list << one.Path << '\n';
    }
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    std::map<std::string, bool> compiles = Lint(listPath, threads);
    ASSERT_EQ(compiles.size(), cases.size()) << "the lint script stopped";

    // Only what compiles is loaded: a compile error would end every run.
    std::vector<std::size_t> loadable;
    // The script counts positions in the load list, which are positions in loadable;
    // loadable[index] leads back to the case. If case 1 did not compile, position 1 is case 2.
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (compiles[cases[i].Path])
            loadable.push_back(i);
    const fs::path loadPath = work / "load.list";
    {
        std::ofstream list(loadPath);
        for (std::size_t i : loadable)
            list << cases[i].Path << '\n';
    }
    // Loaded, threw or fatal per case; a fatal error ends a run, which starts
    // again after the case it stopped at.
    std::vector<char> verdict(cases.size(), '?');
    // Holds the text PHP gave for a throw or a fatal error, and stays empty for cases that loaded
    // or were never reached.
    std::vector<std::string> message(cases.size());
    // Each run loads the packages again; a result with this many fatal
    // errors fails anyway, so the rest stays unknown.
    constexpr std::size_t MaxRuns = 40;
    std::size_t runs = 0;
    // Each pass resumes the same list at start. There is no step in the header, because how far to
    // go on depends on where the run ended.
    for (std::size_t start = 0; start < loadable.size() && runs < MaxRuns;) {
        ++runs;
        std::istringstream out(quorvale::testing::ReadCommandOutput(
            "php -d memory_limit=2G '" + std::string(QV_SOURCE_DIR) + "/tools/oracles/stub_classes_load.php' '" +
            loadPath.string() + "' " + std::to_string(start) + " 2>/dev/null"));
        // Begins at the first case of the run, so a run that breaks off before announcing any case
        // is charged to that one and the loop still moves on.
        std::size_t last = start;
        bool done = false;
        for (std::string line; std::getline(out, line);) {
            std::istringstream fields(line);
            char tag = 0;
            // The first character selects the meaning: S names the case now being tried, O one
            // that loaded, F one that failed with a message, X a fatal error, D the end of the
            // list. Indexes outside the list are ignored.
            fields >> tag;
            std::size_t index = 0;
            if (tag == 'S' && fields >> index && index < loadable.size()) {
                last = index;
            } else if (tag == 'O' && fields >> index && index < loadable.size()) {
                verdict[loadable[index]] = 'O';
            } else if (tag == 'F' && fields >> index && index < loadable.size()) {
                verdict[loadable[index]] = 'F';
                std::getline(fields, message[loadable[index]]);
            } else if (tag == 'X' && last < loadable.size()) {
                // A fatal error line carries no index, so it is charged to the case announced
                // last.
                verdict[loadable[last]] = 'X';
                std::getline(fields, message[loadable[last]]);
            } else if (tag == 'D') {
                done = true;
            }
        }
        if (done)
            break;
        // If a run starts at 0, announces case 17 and dies there, the next begins at 18. The
        // results for the earlier cases are kept.
        start = last + 1;
    }

    std::size_t checked = 0;
    int failures = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& one = cases[i];
        // Baselines are not results themselves. A class that does not load even when merely
        // renamed would fail with each stub too, and the stub would not be the cause.
        if (one.Title.empty() || verdict[one.Baseline] != 'O' || !compiles[cases[one.Baseline].Path])
            continue;
        ++checked;
        // A verdict still at '?' counts as a failure too, so cases left over when the runs are
        // used up do not pass; their message is empty.
        if (!compiles[one.Path] || verdict[i] != 'O') {
            if (++failures <= 20)
                ADD_FAILURE() << one.Title << " (" << one.Path << "): "
                              << (!compiles[one.Path] ? std::string("PHP refuses it") : message[i]);
        }
    }
    std::cout << "[ stubs ] " << runs << " runs of PHP, " << classes << " classes, " << cases.size() << " files, " << checked
              << " stubs loaded against a loading class, " << failures << " failed\n";
    // Stubs of classes whose baseline did not load are missing from this count, so it also shows
    // when too few classes could be loaded for the test to mean much.
    EXPECT_GT(checked, 1000u);
    EXPECT_EQ(failures, 0);
    if (!::testing::Test::HasFailure())
        fs::remove_all(work);
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions
