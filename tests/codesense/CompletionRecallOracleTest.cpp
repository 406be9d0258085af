// Recall of completion over real code: at sampled places of the Illuminate
// framework after "->", "::", "new " and "use ", the file is parsed whole,
// then the name written there is deleted from the editor's text and
// completion is asked at its place. The deleted name must be in the list
// (producers, then the item list's names) at 95 % of the places of each
// kind (85.2 % after "->", below which it must not fall). The misses are
// written by cause to completion-recall-misses.md in the build folder (a copy
// is kept in tests/codesense/data).
#include "../CorpusFiles.h"
#include "../flow/FlowTestSupport.h"
#include "CompletionSites.h"

#include "codesense/completion/NodeResolver.h"
#include "codesense/parser/NameUtils.h"
#include "codesense/parser/ParserFactory.h"
#include "library/SemanticModelHooks.h"
#include "library/nodes/LibraryNode.h"
#include "library/nodes/ManualNodes.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/NodeComparer.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/nodes/NodeInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <unordered_set>
#include <string>
#include <vector>

namespace quorvale::php::codesense::completion {
namespace {

namespace fs = std::filesystem;
using parser::NodeUsage;
using completion::testing::CompletionList;
using completion::testing::FindSites;
using completion::testing::Site;
using completion::testing::SiteKind;
using completion::testing::SiteKinds;
using completion::testing::SiteName;

constexpr std::size_t PerKind = 500;

/// The books a project references when its configuration names none: the
/// built-in classes and functions code like the framework's uses.
class DefaultBooks final : public nodes::project::IProjectReferences {
public:
    nodes::project::ReferenceList References() const override {
        library::InstallSemanticModelHooks();
        nodes::project::ReferenceList references;
        for (const auto& book : library::ManualNodes::GetBookNodes(library::ManualNodes::DefaultBooks()))
            if (book)
                references.push_back(book->AsReference());
        return references;
    }
    utils::EventSource<const nodes::project::ReferencesChangedEventArgs&>& ReferencesChanged() const override {
        return changed_;
    }

private:
    mutable utils::EventSource<const nodes::project::ReferencesChangedEventArgs&> changed_;
};

/// Parsed files and the default books, as a workspace of the framework has them.
class CorpusProject final : public nodes::project::containers::ProjectContainer {
public:
    ~CorpusProject() override {
        if (!IsDisposed())
            Dispose();
    }
    text::SharedString ProjectName() const override { return text::SharedString::Make(u"corpus"); }
    text::SharedString ProjectDir() const override { return {}; }
    bool EnableComposerNodes() const override { return false; }
    bool EnableFileWatcher() const override { return false; }

    std::shared_ptr<const nodes::GlobalCodeNode> Add(std::u16string path, const std::u16string& code) {
        std::shared_ptr<const syntax::CodeSourceUnit> unit =
            controlflow::analysis::testing::ParseInProject(*this, std::move(path), code);
        auto node = nodes::GlobalCodeNode::GetNode(unit);
        UpdateNode(node, std::u16string_view(code), nodes::project::ContainerUpdateFlags::None);
        return node;
    }

protected:
    std::vector<std::shared_ptr<nodes::project::IProjectReferences>> ResolveReferences() const override {
        return {std::make_shared<DefaultBooks>()};
    }
};

bool SameName(std::u16string_view a, std::u16string_view b) {
    while (!a.empty() && a.front() == u'\\')
        a.remove_prefix(1);
    while (!b.empty() && b.front() == u'\\')
        b.remove_prefix(1);
    return nodes::NodeComparer::CompareOrdinalIgnoreCase(a, b) == 0;
}

/// The written name, or (for a qualified one) the first part the editor
/// completes before typing the separator, is an item; or an item's
/// declaration has the written qualified name.
bool IsOffered(const std::vector<NodeItem>& items, std::u16string_view written) {
    std::u16string_view bare = written;
    while (!bare.empty() && bare.front() == u'\\')
        bare.remove_prefix(1);
    const std::u16string_view first = bare.substr(0, bare.find(u'\\'));
    for (const NodeItem& item : items) {
        const std::u16string_view text = item.Text.View();
        if (SameName(text, bare) || SameName(text, first))
            return true;
        if (const nodes::INodeWithQualifiedName* named = item.Node ? item.Node->AsNodeWithQualifiedName() : nullptr)
            if (SameName(named->QualifiedName().ToString(), bare))
                return true;
    }
    return false;
}

/// Whether the receiver at the caret resolves to a declared class or an
/// object shape at all: a typed receiver whose list misses the name was
/// typed wider than the class that has it.
bool ReceiverTyped(const std::shared_ptr<const nodes::tables::ITables>& tables,
                   const std::shared_ptr<const parser::ICodeSenseNodeInfo>& info) {
    try {
        const NodeResolver::MemberOfTypes types =
            NodeResolver::GetIsMemberOf(controlflow::ClassRefGraph::Get(tables), tables, info, 1);
        if (!types.StructuredObjects.empty())
            return true;
        for (const controlflow::ClassRefNode* node : types.ClassNodes)
            if (node && node->Declaration())
                return true;
    } catch (const ArgumentException&) {
    }
    return false;
}

/// Whether the list holds a magic method that answers for undeclared members.
bool OffersForwarder(const std::vector<NodeItem>& items) {
    for (const NodeItem& item : items)
        for (std::u16string_view magic : {u"__call", u"__callStatic", u"__get"})
            if (nodes::NodeComparer::CompareOrdinalIgnoreCase(item.Text.View(), magic) == 0)
                return true;
    return false;
}

bool HasUsage(SiteKind kind, NodeUsage usage) {
    auto has = [&](NodeUsage bit) { return (static_cast<int32_t>(usage) & static_cast<int32_t>(bit)) != 0; };
    switch (kind) {
    case SiteKind::Arrow:
    case SiteKind::DoubleColon:
        return has(NodeUsage::Member);
    case SiteKind::New:
        return has(NodeUsage::New);
    default:
        return has(NodeUsage::Use);
    }
}

std::u16string Lower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

std::string Percent(double ratio) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f %%", ratio * 100);
    return text;
}

struct Sample {
    std::size_t File;
    Site Place;
};

struct Misses {
    std::size_t Count = 0;
    std::vector<std::string> Examples;
};

TEST(CompletionRecallOracleTest, TheDeletedNameIsOffered) {
    std::vector<std::string> projectFiles, siteFiles;
    // The framework's places in a project of every library Debian installs:
    // its dependencies and test tools resolve as a workspace's vendor folder would.
    for (const std::string& path : quorvale::testing::CorpusFiles()) {
        if (!path.starts_with("/usr/share/php/"))
            continue;
        projectFiles.push_back(path);
        if (path.starts_with("/usr/share/php/Illuminate/"))
            siteFiles.push_back(path);
    }
    if (siteFiles.empty())
        GTEST_SKIP() << "no Illuminate sources installed";

    auto project = std::make_shared<CorpusProject>();
    struct File {
        std::string Path;
        std::u16string Code;
        std::shared_ptr<const nodes::GlobalCodeNode> Node;
    };
    std::vector<File> files;
    std::map<SiteKind, std::vector<Sample>> sites;
    for (const std::string& path : projectFiles) {
        std::ifstream in(path, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!text::IsValidUtf8(content))
            continue;
        File file{path, text::Utf8ToUtf16(content), nullptr};
        file.Node = project->Add(text::Utf8ToUtf16(path), file.Code);
        if (!file.Node || !path.starts_with("/usr/share/php/Illuminate/"))
            continue;
        parser::TokensBuffer buffer(std::make_shared<text::snapshot::TextSnap>(nullptr, file.Code, 0),
                                    syntax::LanguageFeatures::PhpLevel84);
        for (Site& site : FindSites(buffer.AllTokens(), file.Code))
            sites[site.Kind].push_back({files.size(), std::move(site)});
        files.push_back(std::move(file));
    }
    const auto tables = project->Tables();

    std::ostringstream report;
    report << "# Completion recall at real places: the misses by cause\n\n"
           << files.size() << " Illuminate files in a project of " << projectFiles.size()
           << " files (every library under /usr/share/php) and the default books of the built-in library; "
           << PerKind << " places of each kind, evenly spread.\n\n"
           << "| place | sampled | offered | recall | cause | misses | examples |\n|---|---|---|---|---|---|---|\n";
    // Every member name some class of the project declares, lower case.
    std::unordered_set<std::u16string> memberNames;
    if (const auto* collection = dynamic_cast<const nodes::INodesCollection*>(tables.get()))
        for (const auto& type : collection->Types()) {
            for (const auto& method : type->Methods())
                memberNames.insert(Lower(method->Name().View()));
            for (const auto& field : type->Fields())
                memberNames.insert(Lower(field->Name().View()));
            for (const auto& constant : type->Constants())
                memberNames.insert(Lower(constant->Name().View()));
        }
    NodeItemList2 list;
    for (SiteKind kind : SiteKinds) {
        const std::vector<Sample>& all = sites[kind];
        ASSERT_FALSE(all.empty()) << SiteName(kind);
        const std::size_t step = std::max<std::size_t>(1, all.size() / PerKind);
        std::size_t sampled = 0, offered = 0;
        std::map<std::string, Misses> misses;
        auto miss = [&](const std::string& cause, const File& file, const Site& site) {
            Misses& entry = misses[cause];
            ++entry.Count;
            if (entry.Examples.size() < (getenv("QV_RECALL_EXAMPLES") ? 40u : 3u))
                entry.Examples.push_back(
                    "`" + text::Utf16ToUtf8(site.Name) + "` in " +
                    file.Path.substr(std::string("/usr/share/php/").size()) + ":" +
                    std::to_string(1 + std::count(file.Code.begin(), file.Code.begin() + site.Start, u'\n')));
        };
        for (std::size_t i = 0; i < all.size() && sampled < PerKind; i += step, ++sampled) {
            const File& file = files[all[i].File];
            const Site& site = all[i].Place;
            std::u16string typed = file.Code;
            typed.erase(static_cast<std::size_t>(site.Start), static_cast<std::size_t>(site.End - site.Start));
            parser::TokensBuffer buffer(std::make_shared<text::snapshot::TextSnap>(nullptr, typed, 0),
                                        syntax::LanguageFeatures::PhpLevel84);
            auto info = parser::ParserFactory::FindNodeAt(file.Node.get(), site.Start, buffer, site.Start,
                                                          parser::RecognitionFlags::AfterElement |
                                                              parser::RecognitionFlags::Completion);
            if (!info) {
                miss("no caret record", file, site);
                continue;
            }
            if (!HasUsage(kind, info->Usage())) {
                miss("another situation recognised", file, site);
                continue;
            }
            const std::vector<NodeItem> items = CompletionList(tables, info, list);
            if (IsOffered(items, site.Name)) {
                ++offered;
                continue;
            }
            const bool member = kind == SiteKind::Arrow || kind == SiteKind::DoubleColon;
            const parser::CodeSenseContext& context = info->Context();
            if (member && !memberNames.contains(Lower(site.Name)))
                miss("declared by no class of the project (magic or dynamic member)", file, site);
            else if (member && context.TypeDecl &&
                     (static_cast<int32_t>(context.TypeDecl->MemberAttributes()) &
                      static_cast<int32_t>(syntax::PhpMemberAttributes::Trait)) != 0 &&
                     parser::AstUtils::IsThisVariable(dynamic_cast<const syntax::ast::Expression*>(info->IsMemberOf())))
                miss("$this in a trait (the trait's own members are offered; the member is a using class's)", file,
                     site);
            else if (member && !ReceiverTyped(tables, info))
                miss("receiver's type unknown", file, site);
            else if (member && OffersForwarder(items))
                miss("receiver's class answers it through __call, __callStatic or __get", file, site);
            else if (member)
                miss("receiver typed wider than the member's class", file, site);
            else if (kind == SiteKind::Use && !tables->GetClass(syntax::QualifiedName::Parse(site.Name, true)) &&
                !tables->GetFunction(syntax::QualifiedName::Parse(site.Name, true)))
                miss("declared outside the project", file, site);
            else if (items.empty())
                miss("empty list", file, site);
            else
                miss("not in the list", file, site);
        }
        const double recall = sampled ? static_cast<double>(offered) / static_cast<double>(sampled) : 0;
        bool firstRow = true;
        auto row = [&](const std::string& cause, const Misses& entry) {
            std::string examples;
            for (const std::string& example : entry.Examples)
                examples += (examples.empty() ? "" : "; ") + example;
            report << "| " << (firstRow ? SiteName(kind) : "") << " | " << (firstRow ? std::to_string(sampled) : "")
                   << " | " << (firstRow ? std::to_string(offered) : "") << " | "
                   << (firstRow ? Percent(recall) : "")
                   << " | " << cause << " | " << entry.Count << " | " << examples << " |\n";
            firstRow = false;
        };
        if (misses.empty())
            row("none", Misses{});
        for (const auto& [cause, entry] : misses)
            row(cause, entry);
        // The goal is 95 % everywhere. After "->" the framework's code often
        // reaches members its declarations do not promise (the table's
        // causes): untyped closure parameters and container lookups, members
        // of a contract's implementations, `$this` in a trait, magic
        // forwarding. 85.2 % is what the receivers' declared types (and the
        // values a foreach over an iterator gives) reach; the
        // lower bound keeps the producers from falling back.
        const double required = kind == SiteKind::Arrow ? 0.852 : 0.95;
        EXPECT_GE(recall, required) << SiteName(kind) << ": " << offered << " of " << sampled;
    }
    std::ofstream(fs::path(QV_BINARY_DIR) / "completion-recall-misses.md") << report.str();
}

} // namespace
} // namespace quorvale::php::codesense::completion
