// Rename round trip over the Laravel framework, a MediaWiki sample and a few
// files of other libraries that use labels:
// symbols of every renameable kind are renamed to fresh names (reference
// search, then the rename text of each reference); PHP compiles every
// changed file; renaming back restores the files byte for byte; the old
// name's tokens left in the changed files are listed by cause.
#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "OracleCorpus.h"
#include "RefactoringTestSupport.h"

#include "refactoring/NodeReferenceExtensions.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/visitors/FindKeywordVisitor.h"
#include "refactoring/visitors/FindMemberVisitors.h"
#include "refactoring/visitors/FindNodeVisitor.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace quorvale::php::refactoring {
namespace {

using ::quorvale::languageserver::protocol::NodeKind;
namespace fs = std::filesystem;

/// Name positions worth renaming: declarations, labels, parameters and
/// variables.
class Candidates final : public syntax::TreeVisitor {
public:
    // Caret offsets, one character into each name. A symbol used many times appears many times;
    // PickSymbols removes the repeats.
    std::vector<int32_t> Positions;

    // A type declaration that is not a NamedTypeDecl adds no position, but its members are still
    // visited through the base call.
    void VisitTypeDecl(syntax::ast::TypeDecl& x) override {
        if (auto* named = dynamic_cast<syntax::ast::NamedTypeDecl*>(&x))
            Add(named->Name().Span());
        TreeVisitor::VisitTypeDecl(x);
    }
    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override {
        Add(x.Name().Span());
        TreeVisitor::VisitFunctionDecl(x);
    }
    void VisitGlobalConstantDecl(syntax::ast::GlobalConstantDecl& x) override {
        Add(x.NameSpan());
        TreeVisitor::VisitGlobalConstantDecl(x);
    }
    // Unlike the other overrides, this one does not go on to the base visitor.
    void VisitLabelStmt(syntax::ast::LabelStmt& x) override { Add(x.LabelSpan()); }
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override {
        Add(x.NameReference().Span());
        TreeVisitor::VisitMethodDecl(x);
    }
    void VisitFieldDecl(syntax::ast::FieldDecl& x) override {
        Add(x.NameSpan());
        TreeVisitor::VisitFieldDecl(x);
    }
    void VisitClassConstantDecl(syntax::ast::ClassConstantDecl& x) override {
        Add(x.NameSpan());
        TreeVisitor::VisitClassConstantDecl(x);
    }
    void VisitFormalParam(syntax::ast::FormalParam& x) override {
        Add(x.NameSpan());
        TreeVisitor::VisitFormalParam(x);
    }
    void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override {
        // The constants `define` declares, named inside its string.
        auto arguments = x.CallSignature().Parameters();
        // The IsMemberOf test leaves out a method that happens to be called define. A first
        // argument that is not a plain string literal, such as a variable or a concatenation, adds
        // nothing.
        if (!x.IsMemberOf() && x.SimpleName() == std::u16string_view(u"define") && !arguments.empty() &&
            arguments.front().Expression())
            if (auto* literal = dynamic_cast<syntax::ast::StringLiteral*>(arguments.front().Expression()))
                Add(literal->Span());
        TreeVisitor::VisitDirectFcnCall(x);
    }
    void VisitDirectVarUse(syntax::ast::DirectVarUse& x) override {
        // A use that is a member of something else is not taken as a variable, but its children
        // are still visited.
        if (!x.IsMemberOf())
            Add(x.NameSpan());
        TreeVisitor::VisitDirectVarUse(x);
    }

private:
    void Add(syntax::Span span) {
        // For a span of length 1, start + 1 would already be its end and no longer inside the
        // name, so one-character names are left out.
        if (span.IsValid() && span.Length() > 1)
            Positions.push_back(span.Start() + 1);
    }
};

// One source file of the corpus. Code, Words and File describe the same text and have to be
// replaced together, as RenameRoundTripPass::Run does on the way out and on the way back.
struct CorpusFile {
    std::string Path;
    // Stays empty for a file that is not valid UTF-8, which keeps it out of the project.
    std::u16string Code;
    // Looked up with the lowercased base name of a symbol, to pick the files worth searching.
    std::unordered_set<std::string> Words;
    // Null when the text was empty or not valid UTF-8, or when adding it to the project threw.
    // Code that walks the corpus has to skip such entries.
    std::shared_ptr<const nodes::GlobalCodeNode> File;
};

// A symbol chosen for renaming, found again later from its file and caret.
struct Symbol {
    std::size_t FileIndex;
    // Caret in the original text. It stays usable for later symbols and for the second pass
    // because Run puts the original text back after each symbol.
    int32_t Position;
    NodeKind Kind;
    // The full element name as the search reports it; BaseName reduces it to the part that gets
    // replaced.
    std::u16string Name;
};

const char* KindName(NodeKind kind) {
    // The member kinds are 512 plus the value of their free counterpart: field 514 = 512 + 2,
    // method 520 = 512 + 8, class constant 544 = 512 + 32. FreshName switches on the same values,
    // so the two change together.
    switch (static_cast<int32_t>(kind)) {
    case 2:
        return "variable";
    case 8:
        return "function";
    case 16:
        return "type";
    case 32:
        return "constant";
    case 128:
        return "label";
    case 514:
        return "field";
    case 520:
        return "method";
    case 544:
        return "class constant";
    default:
        return "other";
    }
}

std::u16string BaseName(std::u16string_view name) {
    // Drops a leading dollar sign, then everything up to the last backslash: "$name" gives "name",
    // "App\Models\User" gives "User". A name without a backslash is kept whole, and an empty one
    // stays empty.
    if (!name.empty() && name.front() == u'$')
        name.remove_prefix(1);
    const std::size_t slash = name.rfind(u'\\');
    return std::u16string(slash == std::u16string_view::npos ? name : name.substr(slash + 1));
}

std::u16string FreshName(NodeKind kind, std::size_t i) {
    // The number is the symbol's index in the chosen list, so no two symbols of a pass share a new
    // name: a type at index 12 becomes QvRnT12. The renames can only be undone exactly if the
    // corpus does not use these names itself. Labels take the default branch.
    const std::u16string number = text::Utf8ToUtf16(std::to_string(i));
    switch (static_cast<int32_t>(kind)) {
    case 2:
        return u"qvRnV" + number;
    case 8:
        return u"qv_rn_f" + number;
    case 16:
        return u"QvRnT" + number;
    case 32:
        return u"QV_RN_C" + number;
    case 514:
        return u"qvRnP" + number;
    case 520:
        return u"qvRnM" + number;
    case 544:
        return u"QV_RN_K" + number;
    default:
        return u"qv_rn_l" + number;
    }
}

/// The edits of one search, by file index: span and replacement.
using Edits = std::map<std::size_t, std::vector<std::pair<syntax::Span, std::u16string>>>;

/// Applies a file's edits; false when two overlap.
bool Apply(std::u16string& code, std::vector<std::pair<syntax::Span, std::u16string>> edits) {
    // Works from the last edit to the first, so that the offsets of the edits still to come stay
    // valid. The list is taken by value because it is reordered here.
    std::sort(edits.begin(), edits.end(),
              [](const auto& a, const auto& b) { return a.first.Start() > b.first.Start(); });
    // The start of the edit applied last, or the end of the text at first. An edit may end exactly
    // there but not beyond it.
    int32_t limit = static_cast<int32_t>(code.size());
    for (const auto& [span, text] : edits) {
        // With spans 10 to 14 and 12 to 16, the second is applied first and sets the limit to 12;
        // the first ends at 14 and is refused. The text then keeps the edits made so far, so a
        // caller must not use it as a finished rename.
        if (span.End() > limit)
            return false;
        code.replace(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()), text);
        limit = span.Start();
    }
    return true;
}

/// The offset `position` moves to when the edits before it are applied.
int32_t Shifted(int32_t position, const std::vector<std::pair<syntax::Span, std::u16string>>& edits) {
    // Only edits ending at or before the position count. If characters 5 to 8 are replaced by six
    // characters, position 20 becomes 23. The edit of the name around the caret does not count, so
    // the caret stays one character into the new name.
    int32_t shift = 0;
    for (const auto& [span, text] : edits)
        if (span.End() <= position)
            shift += static_cast<int32_t>(text.size()) - span.Length();
    return position + shift;
}

/// Why a token of the old name is left: what PHP's token says it is.
std::string Cause(NodeKind kind, const std::string& token) {
    // The result is only a label for the printed report, deduced from the token's type and the
    // kind of the renamed symbol; nothing looks at the token's surroundings.
    if (token == "T_COMMENT" || token == "T_DOC_COMMENT")
        return "comment text (prose, or doc words that name no type)";
    if (token == "T_CONSTANT_ENCAPSED_STRING" || token == "T_ENCAPSED_AND_WHITESPACE")
        return "string text that names no symbol of the kind";
    if (token == "T_VARIABLE")
        return kind == NodeKind::LocalVariable ? "the same variable name in another routine"
                                               : "a variable of the same name";
    // PHP 8 reads a name with backslashes as a single T_NAME_ token, and a plain one as T_STRING.
    if (token == "T_STRING" || token.starts_with("T_NAME_"))
        return "a name in code: a member, or another symbol of the same base name";
    return "a keyword (" + token + ")";
}

// Loads the corpus once and offers the two steps of the round trip, choosing symbols and computing
// the edits of one rename. The corpus and project are static and shared, so whoever changes them
// has to restore them before the next symbol.
class RenameRoundTripOracleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        visitors::RegisterKeywordAndLabelSearches();
        visitors::RegisterMemberSearches();
        std::vector<std::string> paths = testing::FrameworkAndMediaWiki(400);
        // The framework and the sample hold hardly any labels: a few files of other libraries that do.
        for (const char* path : {"/usr/share/php/Laminas/Code/Scanner/DocBlockScanner.php",
                                 "/usr/share/php/Composer/Downloader/GitDownloader.php",
                                 "/usr/share/php/Symfony/Component/HttpClient/Internal/HttplugWaitLoop.php",
                                 "/usr/share/php/Symfony/Component/Uid/Ulid.php",
                                 "/usr/share/php/Symfony/Component/VarExporter/Internal/Exporter.php",
                                 "/usr/share/php/Symfony/Component/Cache/Adapter/PhpFilesAdapter.php"})
            if (fs::exists(path))
                paths.emplace_back(path);
        // Sized before the parallel read, so that each worker fills its own element and the vector
        // never grows while they run.
        corpus_ = new std::vector<CorpusFile>(paths.size());
        testing::Parallel(paths.size(), [&](std::size_t i) {
            CorpusFile& file = (*corpus_)[i];
            file.Path = paths[i];
            std::ifstream in(paths[i], std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Leaves Code empty, which the loop below takes as the sign to skip the file.
            if (!text::IsValidUtf8(bytes))
                return;
            file.Code = text::Utf8ToUtf16(bytes);
            file.Words = testing::Words(bytes);
        });
        // The shared project is filled in a plain loop after the parallel reads are done, not from
        // the workers.
        project_ = new std::shared_ptr<testing::TestProject>(testing::TestProject::Create());
        for (CorpusFile& file : *corpus_)
            if (!file.Code.empty())
                try {
                    file.File = (*project_)->Add(text::Utf8ToUtf16(file.Path), file.Code);
                } catch (const std::exception&) {
                    // A file that cannot be added stays in the corpus with a null File, so that
                    // the indexes of the others do not move.
                    file.File.reset();
                }
    }
    static void TearDownTestSuite() {
        delete corpus_;
        delete project_;
    }

    /// Up to `quota` symbols of each kind, spread over the corpus, each once.
    static std::vector<Symbol> PickSymbols() {
        std::map<NodeKind, std::vector<Symbol>> found;
        // Keys of the symbols already taken, so that a declaration and its later uses count once.
        std::set<std::string> seen;
        auto provider = RefactoringTypeProvider::Create((*project_)->Tables());
        for (std::size_t i = 0; i < corpus_->size(); ++i) {
            const CorpusFile& file = (*corpus_)[i];
            if (!file.File)
                continue;
            Candidates candidates;
            // The visitor interface takes a mutable tree, while Candidates itself only records
            // offsets.
            candidates.VisitGlobalCode(const_cast<syntax::ast::GlobalCode&>(file.File->Root()));
            for (int32_t position : candidates.Positions) {
                // The candidates are mere offsets. This lookup decides which symbol stands there
                // and of what kind, and the filters below go by its answer.
                auto info = visitors::FindNodeVisitor::FindNodeAt(file.File, position, provider.get(), true);
                if (!info || !info->ElementName())
                    continue;
                const NodeKind kind = info->NodeKind();
                // Must let through only kinds that have an entry in quotas below, since quotas.at
                // throws for a missing key.
                if (kind != NodeKind::Type && kind != NodeKind::Function && kind != NodeKind::Constant &&
                    kind != NodeKind::Label && kind != NodeKind::LocalVariable && kind != NodeKind::Method &&
                    kind != NodeKind::Field && kind != NodeKind::ClassConstant)
                    continue;
                const std::u16string base = BaseName(*info->ElementName());
                // Magic methods are refused by design.
                if (base.empty() || base == u"this" ||
                    (kind == NodeKind::Method && NodeReferenceExtensions::IsMagicMethodName(base)))
                    continue;
                // Kind, full name and scope address together identify a symbol. Two functions that
                // both use $i have different scopes and give two symbols, while two uses within
                // one function give a single one.
                const std::string key = std::to_string(static_cast<int32_t>(kind)) +
                                        text::Utf16ToUtf8(*info->ElementName()) + "@" +
                                        std::to_string(reinterpret_cast<std::uintptr_t>(info->Scope()));
                if (seen.insert(key).second)
                    found[kind].push_back({i, position, kind, *info->ElementName()});
            }
        }
        // The quotas add up to 360. The test asks for at least 300, which leaves room for kinds
        // that the corpus holds few of.
        const std::map<NodeKind, std::size_t> quotas = {{NodeKind::Type, 70},          {NodeKind::Function, 45},
                                                        {NodeKind::Constant, 40},      {NodeKind::Label, 10},
                                                        {NodeKind::LocalVariable, 75}, {NodeKind::Method, 60},
                                                        {NodeKind::Field, 35},         {NodeKind::ClassConstant, 25}};
        std::vector<Symbol> chosen;
        for (const auto& [kind, symbols] : found) {
            const std::size_t quota = quotas.at(kind);
            // Spreads the choice over the whole list instead of taking its beginning. With 500
            // types and a quota of 70 the step is 7, taking indexes 0, 7 and so on up to 483. With
            // fewer symbols than the quota the step is 1 and all are taken.
            const std::size_t step = std::max<std::size_t>(1, symbols.size() / quota);
            for (std::size_t i = 0, taken = 0; i < symbols.size() && taken < quota; i += step, ++taken)
                chosen.push_back(symbols[i]);
        }
        return chosen;
    }

    /// The search for the element at the caret, over the files holding the
    /// name's word, and each reference's rename text.
    static bool Rename(std::size_t fileIndex, int32_t position, std::u16string_view newName, NodeKind expectedKind,
                       Edits& edits, std::string& failure) {
        // Created anew for each call, because Run exchanges project files between the forward and
        // the backward rename.
        auto provider = RefactoringTypeProvider::Create((*project_)->Tables());
        const CorpusFile& at = (*corpus_)[fileIndex];
        auto info = visitors::FindNodeVisitor::FindNodeAt(at.File, position, provider.get(), true);
        // On the way back this also catches a shifted caret that no longer lands on an element of
        // the same kind.
        if (!info || info->NodeKind() != expectedKind) {
            failure = "no element of the kind at the caret";
            return false;
        }
        // Taken from the element now at the caret, not from newName: the old name on the way out,
        // the fresh one on the way back. The second search therefore finds its files only if Words
        // was rebuilt after the first rename.
        const std::string word = testing::LowerAscii(text::Utf16ToUtf8(BaseName(*info->ElementName())));
        std::vector<std::shared_ptr<const nodes::project::IFileInfo>> files;
        // indexes[k] is the corpus position of files[k], needed because the search sees only part
        // of the corpus while edits are keyed by corpus index.
        std::vector<std::size_t> indexes;
        for (std::size_t i = 0; i < corpus_->size(); ++i)
            if ((*corpus_)[i].File && (*corpus_)[i].Words.contains(word)) {
                files.push_back((*corpus_)[i].File);
                indexes.push_back(i);
            }
        std::vector<NodeReference> references = RefactoringFactory::FindReferencesAt(files, provider.get(), info.get());
        for (const NodeReference& reference : references) {
            // Stays at -1 when the reference lies in none of the searched files; such a reference
            // is skipped.
            std::size_t index = static_cast<std::size_t>(-1);
            for (std::size_t i = 0; i < files.size(); ++i)
                if (files[i].get() == static_cast<const nodes::project::IFileInfo*>(reference.File().get()))
                    index = indexes[i];
            if (index == static_cast<std::size_t>(-1) || (!reference.IsDefinite() && !possibleToo_))
                continue;
            // An exception refuses the whole rename. Edits may then be partly filled, so the
            // caller has to go by the returned value.
            try {
                if (auto text = NodeReferenceExtensions::GenerateRename(reference, info->NodeKind(), newName))
                    edits[index].emplace_back(reference.Span(), *text);
            } catch (const std::exception& error) {
                failure = error.what();
                return false;
            }
        }
        return true;
    }

    // Allocated in SetUpTestSuite and freed in TearDownTestSuite; null outside that time.
    static std::vector<CorpusFile>* corpus_;
    static std::shared_ptr<testing::TestProject>* project_;
    /// Whether possible references are renamed too (a rename marks them for review).
    static bool possibleToo_;
};

std::vector<CorpusFile>* RenameRoundTripOracleTest::corpus_ = nullptr;
std::shared_ptr<testing::TestProject>* RenameRoundTripOracleTest::project_ = nullptr;
// Set by the test before each pass and read in Rename, so that both directions of a round trip use
// the same kinds of references.
bool RenameRoundTripOracleTest::possibleToo_ = false;

// Totals of one pass. Renamed and Restored count symbols; Written and Accepted count files, of
// which one symbol may change several.
struct PassFigures {
    std::size_t Renamed = 0, Restored = 0, Written = 0, Accepted = 0;
};

// Derives from the fixture to reach its protected static members, and makes the pass callable from
// the test body.
class RenameRoundTripPass : public RenameRoundTripOracleTest {
public:
    static PassFigures Run(const std::vector<Symbol>& symbols, bool possible) {
        // Process id and pass letter make the folder unique among running processes and between
        // the two passes.
        const fs::path dir =
            fs::temp_directory_path() / ("qv-rename-" + std::to_string(::getpid()) + (possible ? "-p" : "-d"));
        fs::create_directories(dir);
        std::vector<std::string> written;
        // One line for each written file: its path, the old base name and a letter for the
        // comparison, separated by tabs. The order matters, since the leftovers script's answer
        // refers to the lines by index.
        std::ostringstream leftoverList;
        std::map<std::string, int> perKind, refused, notRestored;
        std::size_t renamed = 0, restored = 0, changedFiles = 0;
        for (std::size_t s = 0; s < symbols.size(); ++s) {
            const Symbol& symbol = symbols[s];
            const std::u16string oldName = BaseName(symbol.Name);
            const std::u16string newName = FreshName(symbol.Kind, s);
            Edits forward;
            std::string failure;
            if (!Rename(symbol.FileIndex, symbol.Position, newName, symbol.Kind, forward, failure)) {
                // Collected by kind and reason, so that one cause shared by many symbols becomes a
                // single failure with a count.
                ++refused[std::string(KindName(symbol.Kind)) + ": " + failure];
                continue;
            }
            ++renamed;
            ++perKind[KindName(symbol.Kind)];
            // The renamed files take the originals' place in the project.
            std::map<std::size_t, std::u16string> after;
            bool overlapping = false;
            for (const auto& [index, edits] : forward) {
                std::u16string code = (*corpus_)[index].Code;
                // Works on a copy of the text; the corpus itself changes only after the file has
                // been written and added below.
                overlapping |= !Apply(code, edits);
                after[index] = std::move(code);
            }
            EXPECT_FALSE(overlapping) << text::Utf16ToUtf8(symbol.Name) << ": overlapping edits";
            for (const auto& [index, code] : after) {
                // The name carries the symbol's index and the corpus index, for example
                // s12-345.php, and both are read back from it further down. Changing the pattern
                // means changing that parsing too.
                const fs::path path = dir / ("s" + std::to_string(s) + "-" + std::to_string(index) + ".php");
                std::ofstream(path, std::ios::binary) << text::Utf16ToUtf8(code);
                written.push_back(path.string());
                // PHP ignores letter case in the names of classes, functions and methods, hence
                // "i" for these kinds. Variables, constants, fields and labels get "s".
                leftoverList << path.string() << '\t' << text::Utf16ToUtf8(oldName) << '\t'
                             << (symbol.Kind == NodeKind::Type || symbol.Kind == NodeKind::Function ||
                                         symbol.Kind == NodeKind::Method
                                     ? "i"
                                     : "s")
                             << '\n';
                (*corpus_)[index].File = (*project_)->Add(text::Utf8ToUtf16((*corpus_)[index].Path), code);
                // From here on, after[index] holds the original text and the corpus the renamed
                // one. The file must be written and added before this line, because `code` refers
                // to the same map element and would name the original afterwards.
                std::swap((*corpus_)[index].Code, after[index]);
                (*corpus_)[index].Words = testing::Words(text::Utf16ToUtf8((*corpus_)[index].Code));
            }
            changedFiles += after.size();
            // Back: the element at its shifted caret, renamed to its old name.
            const auto home = forward.find(symbol.FileIndex);
            // The edits before the caret have moved it. If the file holding the symbol got no
            // edits, its position is unchanged.
            const int32_t back = home == forward.end() ? symbol.Position : Shifted(symbol.Position, home->second);
            Edits backward;
            bool same = Rename(symbol.FileIndex, back, oldName, symbol.Kind, backward, failure);
            std::string difference;
            for (auto& [index, original] : after) {
                std::u16string code = (*corpus_)[index].Code;
                // A file that the backward search did not reach keeps its renamed text and so
                // shows up as a difference.
                if (backward.contains(index))
                    Apply(code, backward[index]);
                if (code != original && difference.empty()) {
                    const auto mismatch = std::mismatch(code.begin(), code.end(), original.begin(), original.end());
                    const std::size_t at = static_cast<std::size_t>(mismatch.first - code.begin());
                    // Shows 60 characters starting 30 before the first difference: one at offset
                    // 100 gives the text from 70 to 130. Nearer the beginning, the excerpt starts
                    // at 0.
                    const std::size_t from = at > 30 ? at - 30 : 0;
                    difference = ": " + (*corpus_)[index].Path + " reads \"" +
                                 text::Utf16ToUtf8(std::u16string_view(code).substr(from, 60)) + "\" for \"" +
                                 text::Utf16ToUtf8(std::u16string_view(original).substr(from, 60)) + "\"";
                }
                // Has to come before the swap, after which `original` holds the renamed text.
                same &= code == original;
                // Puts the original text back whether or not the round trip worked, so a failure
                // with one symbol does not carry over to the next.
                std::swap((*corpus_)[index].Code, original);
                (*corpus_)[index].Words = testing::Words(text::Utf16ToUtf8((*corpus_)[index].Code));
                (*corpus_)[index].File =
                    (*project_)->Add(text::Utf8ToUtf16((*corpus_)[index].Path), (*corpus_)[index].Code);
            }
            // The loop above looks only at files changed on the way out. Comparing the counts also
            // catches a backward rename with edits in some further file.
            same &= backward.size() == after.size();
            if (same)
                ++restored;
            else
                ++notRestored[std::string(KindName(symbol.Kind)) + " " + text::Utf16ToUtf8(symbol.Name) + " in " +
                              (*corpus_)[symbol.FileIndex].Path + difference];
        }
        // A refusal fails the test in both passes, whereas a symbol that is not restored is only
        // printed when possible references are included.
        for (const auto& [cause, count] : refused)
            ADD_FAILURE() << "refused: " << cause << " (" << count << ")";
        for (const auto& [what, count] : notRestored)
            if (possible)
                std::cout << "not restored: " << what << "\n";
            else
                ADD_FAILURE() << "not restored: " << what;

        // PHP compiles every changed file.
        const fs::path lintList = dir / "lint.list";
        {
            // The inner block closes the stream, so the list is completely on disk before PHP
            // reads it.
            std::ofstream listing(lintList);
            for (const std::string& path : written)
                listing << path << '\n';
        }
        std::istringstream lint(quorvale::testing::ReadCommandOutput(
            "php -d opcache.enable_cli=1 '" + std::string(QV_SOURCE_DIR) + "/tools/oracles/formatter_lint.php' '" +
            lintList.string() + "' 8 </dev/null 2>/dev/null"));
        // Lines are counted apart from acceptances, so that a script that stops early is noticed
        // even if it had accepted all files up to then.
        std::size_t accepted = 0, lines = 0;
        for (std::string line; std::getline(lint, line);) {
            ++lines;
            if (line.starts_with("OK "))
                ++accepted;
            else
                ADD_FAILURE() << "PHP refuses " << line;
        }
        EXPECT_EQ(lines, written.size());

        // The old names' tokens left in the changed files, by kind and token.
        const fs::path leftovers = dir / "leftovers.list";
        // The temporary stream is closed at the end of this statement, before the script below
        // opens the list.
        std::ofstream(leftovers) << leftoverList.str();
        std::map<std::string, int> causes;
        std::istringstream tokens(quorvale::testing::ReadCommandOutput(
            "php '" + std::string(QV_SOURCE_DIR) + "/tools/oracles/rename_leftovers.php' '" + leftovers.string() +
            "' </dev/null 2>/dev/null"));
        // The renamed symbol and the original file of each listed file.
        std::vector<std::pair<std::size_t, std::size_t>> listed;
        {
            std::istringstream list(leftoverList.str());
            for (std::string line; std::getline(list, line);) {
                // The folder name contains dashes itself, so the dash is looked for only after the
                // last slash. In ".../s12-345.php" the offset slash + 2 skips "/s", which yields
                // 12, and the digits between dash and dot yield 345.
                const std::size_t slash = line.rfind('/');
                const std::size_t dash = line.find('-', slash);
                listed.emplace_back(std::stoul(line.substr(slash + 2, dash - slash - 2)),
                                    std::stoul(line.substr(dash + 1, line.find('.', dash) - dash - 1)));
            }
        }
        std::map<std::string, std::string> samples;
        // The listed file that the following token lines belong to, as symbol index and corpus
        // index.
        std::pair<std::size_t, std::size_t> current{0, 0};
        for (std::string line; std::getline(tokens, line);) {
            if (line.starts_with("@ ")) {
                // A line starting with "@ " carries an index into the list and switches to that
                // file; at() throws if the index is out of range.
                current = listed.at(std::stoul(line.substr(2)));
            } else if (line.starts_with("T ")) {
                const Symbol& symbol = symbols[current.first];
                // The token's name stands between the leading "T " and the last space: "T
                // T_COMMENT 40" gives T_COMMENT, and the 40 goes behind the path in the sample.
                const std::string cause =
                    std::string(KindName(symbol.Kind)) + " " + Cause(symbol.Kind, line.substr(2, line.rfind(' ') - 2));
                // Counts each token but keeps only the first two of each cause as examples.
                if (++causes[cause] <= 2)
                    samples[cause] += " " + (*corpus_)[current.second].Path + ":" + line.substr(line.rfind(' ') + 1) +
                                      " (" + text::Utf16ToUtf8(BaseName(symbol.Name)) + ")";
            }
        }
        // Both scripts have finished reading by now, and what follows needs only the figures in
        // memory.
        fs::remove_all(dir);

        std::cout << (possible ? "with possible references: " : "definite references: ") << "renamed " << renamed
                  << " of " << symbols.size() << " symbols:";
        for (const auto& [kind, count] : perKind)
            std::cout << " " << kind << " " << count;
        std::cout << "\nchanged files " << changedFiles << ", PHP compiles " << accepted << " of " << written.size()
                  << "; restored by renaming back " << restored << " of " << renamed << "\nold-name tokens left:";
        // Leftover tokens are reported, not asserted: an old name may rightly remain where it
        // means something else.
        for (const auto& [cause, count] : causes)
            std::cout << "\n  " << cause << ": " << count << ", e.g." << samples[cause];
        std::cout << std::endl;
        return {renamed, restored, written.size(), accepted};
    }
};

TEST_F(RenameRoundTripOracleTest, RenamedFilesCompileAndRenameBack) {
    // A corpus whose files all failed to load counts as no corpus, so the test reports the oracle
    // as unavailable.
    if (corpus_->empty() || std::all_of(corpus_->begin(), corpus_->end(), [](const CorpusFile& f) { return !f.File; }))
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION;' 2>/dev/null").empty())
        QV_ORACLE_UNAVAILABLE("php is not installed");
    // Chosen once, so that both passes rename the same symbols. The stored carets still fit in the
    // second pass because the first one puts the texts back.
    const std::vector<Symbol> symbols = PickSymbols();
    // The corpus declares few global constants and labels.
    ASSERT_GE(symbols.size(), 300u);

    for (const bool possible : {false, true}) {
        SCOPED_TRACE(possible ? "definite and possible references" : "definite references");
        possibleToo_ = possible;
        // Run reads possibleToo_ through Rename, while its own argument only affects folder name
        // and reporting. The two must be given the same value.
        const PassFigures figures = RenameRoundTripPass::Run(symbols, possible);
        // Holds for both passes: whatever references are included, the renamed files have to
        // compile.
        EXPECT_EQ(figures.Accepted, figures.Written);
        // A possible string written in another letter case comes back in the declared one.
        if (!possible) {
            EXPECT_EQ(figures.Restored, figures.Renamed);
        }
    }
}

} // namespace
} // namespace quorvale::php::refactoring
