// Where declarations are: the span references of parsed files (mapped back
// to the document a unit was projected from), of phar entries and of bare
// file positions, and the unit's PHPStan type definitions.
#include "FakeProjects.h"
#include "SemanticParseSupport.h"

#include "nodes/AstSpanRef.h"
#include "nodes/NodeSpanFactory.h"
#include "nodes/PharNodeSpan.h"
#include "nodes/SimpleFileRef.h"
#include "nodes/projection/ITextProjection.h"
#include "nodes/projection/SourceUnitMapping.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/TypeAliasTag.h"
#include "text/LineBreaks.h"

#include <gtest/gtest.h>

namespace quorvale::php::nodes {
namespace {

using namespace syntax::ast;
using languageserver::projection::ProjectionArtifact;
using languageserver::projection::ProjectionMappingList;
using syntax::ShortPosition;
using syntax::Span;
using testing::FakeProject;
using testing::ParseSemantic;

// The PHP of a template: "<?php" followed by the copy of one piece of the
// template's text, as the server's units of Blade files are.
class ProjectedUnit final : public SemanticSourceUnit, public languageserver::projection::ITextProjection {
public:
    // Makes a unit whose PHP text differs from the text of its document. `copied` is the piece's
    // span in the template and `projectedStart` its offset in the PHP, so Span(10, 12) with 5 ties
    // template offsets 10 to 22 to PHP offsets 5 to 17. The object parses itself, so a test can
    // use its tree at once.
    ProjectedUnit(std::u16string_view source, std::u16string content, Span copied, int32_t projectedStart)
        : SemanticSourceUnit(std::move(content), u"/w/view.blade.php", AstHelpers::DefaultFeatures),
          source_(syntax::LineBreaks::Create(source)),
          mapping_(std::make_shared<ProjectionMappingList>(
              ProjectionMappingList{ProjectionArtifact(4, projectedStart, copied, copied)})) {
        controlflow::analysis::errors::ErrorSink sink;
        PhpNodesFactory factory(this, &sink, AstHelpers::DefaultFeatures);
        Parse(&factory, &sink);
        // Comes after Parse because it works on the finished tree. The null project leaves the
        // unit without one.
        AstHelpers::FinalizeSourceUnitProperties(*this, nullptr, &factory);
    }
    // The two snapshots belong to different texts: this one has the lines of the template,
    // ContentSnapshot those of the generated PHP. Swapping them would turn mapped offsets into
    // wrong lines.
    std::shared_ptr<const syntax::ILineBreaks> SourceSnapshot() const override { return source_; }
    // Built anew from the unit's code on each call, while the template's lines are made once in
    // the constructor.
    std::shared_ptr<const syntax::ILineBreaks> ContentSnapshot() const override {
        return std::shared_ptr<const syntax::ILineBreaks>(syntax::LineBreaks::Create(Code()));
    }
    std::shared_ptr<const ProjectionMappingList> ProjectionMapping() const override { return mapping_; }

private:
    std::shared_ptr<const syntax::ILineBreaks> source_;
    std::shared_ptr<const ProjectionMappingList> mapping_;
};

TEST(NodeSpanTest, SpansOfAParsedFile) {
    auto parse = ParseSemantic(u"<?php\n\nclass A {\n}\n");
    const INodeSpanFactory* factory = AstHelpers::TryGetNodeSpanFactory(parse->Unit.get());
    ASSERT_NE(factory, nullptr);
    // Units share the single factory instance, so comparing the pointers is enough.
    EXPECT_EQ(factory, NodeSpanFactory::Instance().get());
    TypeDecl* type = parse->Unit->DeclaredTypes()[0];
    auto span = factory->CreateSpanRef(*parse->Root(), type->Span());
    ASSERT_NE(dynamic_cast<const AstSpanRef*>(span.get()), nullptr);
    EXPECT_EQ(span->FileName().View(), u"/test/file.php");
    EXPECT_EQ(span->Position(), (ShortPosition{2, 0}));
    EXPECT_EQ(span->PositionInFile(), span->Position());
    EXPECT_EQ(span->RangeInFile(), PositionRange(2, 0, 3, 1));
    // No span: the all-zero range, and the position in the file is the position.
    auto none = factory->CreateSpanRef(*parse->Root(), Span::Invalid());
    EXPECT_EQ(none->RangeInFile(), PositionRange());
    EXPECT_EQ(none->Position(), (ShortPosition{0, 0}));
    EXPECT_EQ(none->PositionInFile(), none->Position());
    // The answers stay when the unit is gone.
    parse.reset();
    EXPECT_EQ(span->FileName().View(), u"/test/file.php");
    EXPECT_EQ(span->RangeInFile(), PositionRange(2, 0, 3, 1));
    EXPECT_EQ(AstHelpers::TryGetNodeSpanFactory(nullptr), nullptr);
    // A file that declares nothing still gets the factory.
    auto empty = ParseSemantic(u"<?php echo 1;");
    EXPECT_EQ(AstHelpers::TryGetNodeSpanFactory(empty->Unit.get()), NodeSpanFactory::Instance().get());
}

TEST(NodeSpanTest, ProjectedSpansMapBackToTheTemplate) {
    // "<div>\n@php class A {} @endphp": the piece " class A {} " (offset 10,
    // 12 characters) is copied after "<?php".
    const std::u16string_view source = u"<div>\n@php class A {} @endphp\n";
    ProjectedUnit unit(source, u"<?php class A {} ", Span(10, 12), 5);
    ASSERT_NE(unit.Ast(), nullptr);
    ASSERT_NE(AstHelpers::TryGetProjectionMapping(&unit), nullptr);
    auto plain = ParseSemantic(u"<?php class A {}");
    // A unit that is no projection has no mapping, and this null is how the two kinds are told
    // apart.
    EXPECT_EQ(AstHelpers::TryGetProjectionMapping(plain->Unit.get()), nullptr);
    TypeDecl* type = unit.DeclaredTypes()[0];
    // Offsets here are in the generated PHP: "<?php " takes 6 characters and "class A {}" is 10
    // long.
    ASSERT_EQ(type->Span(), Span(6, 10));
    auto span = NodeSpanFactory::Instance()->CreateSpanRef(*unit.Ast(), type->Span());
    // Position stays in the generated PHP, whereas PositionInFile and RangeInFile refer to the
    // template.
    EXPECT_EQ(span->Position(), (ShortPosition{0, 6}));
    EXPECT_EQ(span->PositionInFile(), (ShortPosition{1, 5}));
    EXPECT_EQ(span->RangeInFile(), PositionRange(1, 5, 1, 15));
    // The open tag was never in the template: nothing maps.
    auto tag = NodeSpanFactory::Instance()->CreateSpanRef(*unit.Ast(), Span(1, 3));
    // When mapping fails the position falls back to the one in the PHP, but the range becomes the
    // default one. Callers can tell from the range that the place is not in the template.
    EXPECT_EQ(tag->PositionInFile(), tag->Position());
    EXPECT_EQ(tag->RangeInFile(), PositionRange());

    SourceUnitMapping::Position position;
    EXPECT_TRUE(SourceUnitMapping::TryMapToSource(&unit, 6, position));
    EXPECT_EQ(position, SourceUnitMapping::Position(1, 5));
    EXPECT_FALSE(SourceUnitMapping::TryMapToSource(&unit, 2, position));
    // The variable still held (1, 5) from the call before, so this shows that a failure overwrites
    // the result and does not leave an old one.
    EXPECT_EQ(position, SourceUnitMapping::Position(-1, -1));
    EXPECT_FALSE(SourceUnitMapping::TryMapToSource(nullptr, 6, position));
    SourceUnitMapping::Range range;
    // The span covers offsets 2 to 8, from inside the open tag into the copied piece. One end that
    // does not map is enough to refuse the whole range.
    EXPECT_FALSE(SourceUnitMapping::TryMapToSource(&unit, Span(2, 6), range));
    EXPECT_TRUE(range.IsDefault());
}

TEST(NodeSpanTest, PositionsFromIndexes) {
    auto lines = syntax::LineBreaks::Create(u"ab\ncd");
    using P = SourceUnitMapping::Position;
    EXPECT_EQ(SourceUnitMapping::GetPositionFromIndex(*lines, 0), P(0, 0));
    EXPECT_EQ(SourceUnitMapping::GetPositionFromIndex(*lines, 4), P(1, 1));
    EXPECT_EQ(SourceUnitMapping::GetPositionFromIndex(*lines, -1), P(-1, -1));
    // Beyond the text (a span of another text) is no position, not a crash.
    EXPECT_EQ(SourceUnitMapping::GetPositionFromIndex(*lines, 99), P(-1, -1));
    // Start 1 and length 3 give the end offset 4, and both ends are converted on their own, so a
    // range may cross lines.
    EXPECT_EQ(SourceUnitMapping::GetRangeFromSpan(*lines, Span(1, 3)), SourceUnitMapping::Range(P(0, 1), P(1, 1)));
}

// For a unit of an archive project the factory makes a PharNodeSpan, which keeps the entry's path
// inside the archive apart from the full file name.
TEST(NodeSpanTest, PharProjectsGetPharSpans) {
    controlflow::analysis::errors::ErrorSink sink;
    std::unique_ptr<AstSourceUnit> unit;
    std::unique_ptr<PhpNodesFactory> factory;
    AstHelpers::CreateUnit(u"<?php\nfunction f() {}\n", u"phar:///vendor/pkg.phar/src/f.php", &sink, unit, factory);
    unit->Parse(*factory, sink);
    // A unit does not own its project: the test holds them.
    auto archive = std::make_shared<FakeProject>(u"/vendor/pkg.phar");
    AstHelpers::FinalizeSourceUnitProperties(*unit, archive, factory.get());
    FunctionDecl* function = unit->DeclaredFunctions()[0];
    auto span = NodeSpanFactory::Instance()->CreateSpanRef(*unit->Ast(), function->Span());
    auto* phar = dynamic_cast<const PharNodeSpan*>(span.get());
    ASSERT_NE(phar, nullptr);
    EXPECT_EQ(phar->EntryPath(), u"src/f.php");
    EXPECT_EQ(span->FileName().View(), u"/vendor/pkg.phar/src/f.php");
    EXPECT_EQ(span->RangeInFile(), PositionRange(1, 0, 1, 15));
    EXPECT_EQ(span->PositionInFile(), (ShortPosition{1, 0}));
    auto none = NodeSpanFactory::Instance()->CreateSpanRef(*unit->Ast(), Span::Invalid());
    // Differs from a reference into a plain file, where a missing span gives the all-zero range.
    EXPECT_EQ(none->RangeInFile(), PositionRange::Invalid());

    // A project that is no archive gets references into the file.
    auto plain = std::make_shared<FakeProject>();
    unit->SetProject(plain);
    EXPECT_NE(dynamic_cast<const AstSpanRef*>(
                  NodeSpanFactory::Instance()->CreateSpanRef(*unit->Ast(), function->Span()).get()),
              nullptr);
}

TEST(NodeSpanTest, SimpleFileRefs) {
    SimpleFileRef at(text::SharedString::Make(u"/w/routes.php"), ShortPosition{4, 2});
    EXPECT_EQ(at.FileName().View(), u"/w/routes.php");
    EXPECT_EQ(at.PositionInFile(), (ShortPosition{4, 2}));
    // A bare position has no length, so the range starts and ends at the same point.
    EXPECT_EQ(at.RangeInFile(), PositionRange(4, 2, 4, 2));
    // A negative line stands for an unknown place: the file name is kept but the range is invalid,
    // not an empty one at line -1.
    SimpleFileRef nowhere(text::SharedString::Make(u"/w/routes.php"), ShortPosition{-1, 0});
    EXPECT_EQ(nowhere.RangeInFile(), PositionRange::Invalid());
}

// The PHPStan configuration of a folder, as the framework support makes it.
class FolderTypeDefs final : public ITypeDefsContext {
public:
    FolderTypeDefs() : block_(Span(0, 30), u"/** @phpstan-type Config array */") {}
    std::vector<const doccomments::TypeAliasTag*> TypeDefs() const override {
        std::vector<const doccomments::TypeAliasTag*> tags;
        // The entries form a linked list that can hold other kinds of tags, so the cast keeps just
        // the type aliases, in their order. The pointers are borrowed from block_, so this object
        // must outlive their use.
        for (const auto* entry = block_.GetEntries(); entry; entry = entry->Next())
            if (auto* alias = dynamic_cast<const doccomments::TypeAliasTag*>(entry))
                tags.push_back(alias);
        return tags;
    }

private:
    doccomments::DocBlock block_;
};

TEST(NodeSpanTest, TypeDefsAddTheFolderConfigurationOnce) {
    int calls = 0;
    std::u16string folder;
    // The provider is static, shared by all units, and the lambda refers to locals of this test.
    // It has to be taken out again before the test ends.
    SemanticSourceUnit::SetTypeDefsProvider([&](const project::IProject&, std::u16string_view directory) {
        ++calls;
        folder = directory;
        return std::make_shared<FolderTypeDefs>();
    });
    // Copies the names out, so lists can be compared by content and not by tag pointers.
    const auto names = [](const std::vector<const doccomments::TypeAliasTag*>& tags) {
        std::vector<std::u16string> result;
        for (const auto* tag : tags)
            result.emplace_back(tag->IdentifierName().View());
        return result;
    };
    const std::u16string code = u"<?php\n/** @psalm-type Id int */\necho 1;\n";
    // Without a project only the file's own aliases count.
    auto alone = ParseSemantic(code);
    EXPECT_EQ(names(alone->Unit->TypeDefs()), std::vector<std::u16string>{u"Id"});
    // The provider takes a project, so a unit without one does not ask it.
    EXPECT_EQ(calls, 0);

    controlflow::analysis::errors::ErrorSink sink;
    std::unique_ptr<AstSourceUnit> unit;
    std::unique_ptr<PhpNodesFactory> factory;
    AstHelpers::CreateUnit(code, u"/w/src/a.php", &sink, unit, factory);
    unit->Parse(*factory, sink);
    auto project = std::make_shared<FakeProject>();
    AstHelpers::FinalizeSourceUnitProperties(*unit, project, factory.get());
    // The file's own aliases come first and those of the folder are added after them.
    EXPECT_EQ(names(unit->TypeDefs()), (std::vector<std::u16string>{u"Id", u"Config"}));
    EXPECT_EQ(names(unit->TypeDefs()), (std::vector<std::u16string>{u"Id", u"Config"}));
    // Two TypeDefs calls led to one provider call, so the folder's answer is kept by the unit and
    // not added a second time.
    EXPECT_EQ(calls, 1);
    // The provider is given the directory of the unit's path, without the file name or a closing
    // slash.
    EXPECT_EQ(folder, u"/w/src");
    // Without this, later tests in the process would call a lambda whose captured variables are
    // gone.
    SemanticSourceUnit::SetTypeDefsProvider(nullptr);
}

} // namespace
} // namespace quorvale::php::nodes
