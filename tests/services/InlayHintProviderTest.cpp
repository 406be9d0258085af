// The editor's inlay hints: protocol kinds, positions in the source text,
// the requested range (start included, end not) and the member-less kind.
#include "services/InlayHintProviderImpl.h"

#include "../flow/FlowTestSupport.h"
#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/ITextProjection.h"
#include "protocol/RpcContext.h"
#include "text/LineBreaks.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale::languageserver::services {
namespace {

using protocol::InlayHint;
using protocol::InlayHintKind;
using protocol::Position;
using protocol::Range;
using Writing = jsonrpc::JsonSerializer<php::languageserver::protocol::RpcContext::WriteInstance>;

/// A plain PHP text: offsets are positions of the text itself.
class PlainText final : public projection::ITextProjection {
public:
    explicit PlainText(std::shared_ptr<const php::syntax::ILineBreaks> lines) : lines_(std::move(lines)) {}
    std::shared_ptr<const php::syntax::ILineBreaks> SourceSnapshot() const override { return lines_; }
    std::shared_ptr<const php::syntax::ILineBreaks> ContentSnapshot() const override { return lines_; }
    std::shared_ptr<const projection::ProjectionMappingList> ProjectionMapping() const override { return nullptr; }

private:
    std::shared_ptr<const php::syntax::ILineBreaks> lines_;
};

class InlayHintProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        php::controlflow::analysis::FlowAnalysis::Install();
        php::controlflow::analysis::State::SetVisitorFactory(nullptr);
    }

    /// The hints of `code` (the file `path`) over the whole text, kept in `range`.
    std::vector<InlayHint> Hints(const std::u16string& code, Range range, int32_t flags,
                                 std::u16string path = u"/w/a.php") {
        auto project = php::controlflow::analysis::testing::FlowProject::CreateWithLibrary();
        auto file = project->Add(std::move(path), code);
        lastPath_ = quorvale::text::Utf16ToUtf8(file->FilePath().View());
        std::shared_ptr<const php::syntax::ILineBreaks> lines(php::syntax::LineBreaks::Create(code));
        const PlainText identity(lines);
        return InlayHintProviderImpl().GetInlayHints(*file, php::syntax::Span(0, static_cast<int32_t>(code.size())),
                                                     identity, range, flags);
    }

    std::string lastPath_;
};

TEST_F(InlayHintProviderTest, KindsOfEachHintKind) {
    const std::pair<int32_t, std::optional<InlayHintKind>> kinds[] = {
        {1, InlayHintKind::Type},
        {64, InlayHintKind::Type},
        {4, InlayHintKind::Parameter},
        {8, InlayHintKind::Parameter},
        {16, InlayHintKind::Parameter},
        {2, std::nullopt},
        {32, std::nullopt},
        {128, std::nullopt},
        {256, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto& [hintKind, kind] : kinds)
        EXPECT_EQ(InlayHintProviderImpl::GetKind(hintKind), kind) << hintKind;
}

TEST_F(InlayHintProviderTest, PositionsLabelsAndTheRange) {
    const std::u16string code = u"<?php\nfunction f() { return 1; }\n$x = 5;\nfoo(1);\nfunction foo($a) {}\n";
    const Range whole(Position(0, 0), Position(5, 0));
    std::vector<std::string> written;
    for (const InlayHint& hint : Hints(code, whole, 0x25))
        written.push_back(Writing::Serialize(hint));
    EXPECT_EQ(written, (std::vector<std::string>{
                           R"({"position":{"line":1,"character":12},"label":": int","kind":1,"tooltip":"","data":0})",
                           R"({"position":{"line":4,"character":16},"label":": void","kind":1,"tooltip":"","data":0})",
                           // An assigned value's type has no protocol kind: the member is left out.
                           R"({"position":{"line":2,"character":2},"label":": int","tooltip":"","data":0})",
                           R"({"position":{"line":3,"character":4},"label":"a: ","kind":2,"tooltip":"","data":0})",
                       }));
    // The range's end is not in it, its start is.
    EXPECT_TRUE(Hints(code, Range(Position(0, 0), Position(1, 12)), 0x1).empty());
    EXPECT_EQ(Hints(code, Range(Position(1, 12), Position(1, 13)), 0x1).size(), 1u);
    EXPECT_TRUE(Hints(code, Range(Position(1, 12), Position(1, 12)), 0x1).empty()) << "an empty range";
    // A manual page shows no function return types.
    EXPECT_TRUE(Hints(code, whole, 0x1, u"phpmanual://f.php").empty()) << lastPath_;
    EXPECT_EQ(Hints(code, whole, 0x5, u"PHPMANUAL://f.php").size(), 1u);
}

} // namespace
} // namespace quorvale::languageserver::services
