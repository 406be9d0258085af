// A unit kept only for its tree drops its texts (the snapshot and the
// parser's own copy). Everything read from the tree afterwards must equal what
// a unit that kept its text gives: the printed code, every element's span, the
// doc blocks (parsed only after the drop), the comments and the declarations
// with their positions. The address-sanitiser build runs this, so a view into
// the dropped text is a failure, not a silent read of freed memory.
#include "CorpusFiles.h"
#include "nodes/ConstantNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/Routines.h"
#include "nodes/TypeNode.h"
#include "server/documents/PhpTextDocument.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/TypeRef.h"
#include "syntax/printer/CodeGeneratorExtensions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using quorvale::languageserver::textdocument::ClientUri;
using quorvale::php::languageserver::PhpSourceUnit;
using quorvale::php::languageserver::PhpTextDocument;
using quorvale::php::languageserver::VersionStamp;
using quorvale::php::syntax::LanguageFeatures;
using quorvale::php::syntax::TreeVisitor;
using quorvale::text::snapshot::TextSnap;
namespace ast = quorvale::php::syntax::ast;

// Every construct that carries text of its own.
constexpr char16_t Fixture[] =
    u"<?php\n"
    u"declare(strict_types=1);\n"
    u"namespace App\\Models;\n"
    u"use Other\\{Thing as T, Bar};\n"
    u"/**\n * A summary line.\n * @template K of array-key\n"
    u" * @property-read int $count the count\n * @method static T make(string $s)\n */\n"
    u"#[Attr(name: 'x', flags: 0x1F)]\n"
    u"final class Model extends Base implements \\Countable {\n"
    u"    use Helpers { helper as protected aliased; }\n"
    u"    public const int LIMIT = 1_000;\n"
    u"    /** @var list<string> */\n"
    u"    private array $names = ['a' => \"b\\n\\xff\", 'c' => 1.5e3];\n"
    u"    public function __construct(private readonly ?T $t = null) {}\n"
    u"    /** @return iterable<K, string> */\n"
    u"    public function go(int ...$n): iterable {\n"
    u"        $x = <<<EOT\n          Hello {$this->t} and $n[0] and ${n}\n"
    u"          more \\x41 \\u{1F600}\n          EOT;\n"
    u"        $y = <<<'RAW'\n        raw $text\n        RAW;\n"
    u"        $z = \"a {$x} b $y->p c\" . 'single\\'s' . `ls $x`;\n"
    u"        goto end;\n        end:\n"
    u"        yield from match ($x) { 'a', 'b' => fn($q) => $q?->r, default => static::class };\n"
    u"    }\n"
    u"}\n"
    u"enum Suit: string { case Hearts = 'H'; }\n"
    u"function helper(int|string $v = PHP_INT_MAX, &...$rest): never { exit(0b101); }\n"
    u"const GLOBAL_ONE = -0777, GLOBAL_TWO = 'two';\n"
    u"// a line comment\n"
    u"?>\n<html><?= $title ?></html>\n<?php\n"
    u"/* a block comment */\n"
    u"__halt_compiler();raw data \xe9 after";

std::string Utf8(std::u16string_view text) {
    return quorvale::text::Utf16ToUtf8(text);
}

// What the tree answers, as one text: equal texts mean equal answers.
class Reader final : public TreeVisitor {
public:
    std::ostringstream Out;

    // The texts the printer does not show: a literal as written, the string
    // value of a literal, labels and type names.
    void ReadTexts(ast::LangElement* element) {
        if (auto* literal = dynamic_cast<ast::Literal*>(element)) {
            if (auto source = literal->SourceText())
                Out << " src=" << Utf8(*source);
            if (auto* utf8 = dynamic_cast<ast::StringLiteral::Utf8StringLiteral*>(literal))
                Out << " text=" << Utf8(utf8->Value());
            if (auto* simple = dynamic_cast<ast::StringLiteral::Utf8SimpleStringLiteral*>(literal))
                Out << " text=" << Utf8(simple->Value());
            if (auto* raw = dynamic_cast<ast::StringLiteral::RawStringLiteral*>(literal))
                Out << " raw=" << Utf8(raw->ToString());
        }
        if (auto* encapsed = dynamic_cast<ast::StringEncapsedExpression*>(element))
            Out << " open=" << Utf8(encapsed->OpenLabel()) << " close=" << Utf8(encapsed->ClosingLabel());
        if (auto* label = dynamic_cast<ast::LabelStmt*>(element))
            Out << " label=" << Utf8(label->Name());
        if (auto* jump = dynamic_cast<ast::GotoStmt*>(element))
            Out << " goto=" << Utf8(jump->LabelName());
        if (auto* type = dynamic_cast<ast::TypeRef*>(element))
            Out << " type=" << Utf8(type->ToString());
        if (auto* declaration = dynamic_cast<ast::TypeDecl*>(element))
            Out << " decl=" << Utf8(declaration->QualifiedName().ToString());
        if (auto* call = dynamic_cast<ast::DirectFcnCall*>(element))
            Out << " call=" << Utf8(call->SimpleName().View());
    }
    void VisitElement(ast::LangElement* element) override {
        if (!element)
            return;
        auto span = element->Span();
        Out << typeid(*element).name() << ' ' << span.Start() << ' ' << span.Length();
        ReadTexts(element);
        Out << '\n';
        TreeVisitor::VisitElement(element);
    }
};

void ReadNode(std::ostringstream& out, const quorvale::php::nodes::INode& node) {
    out << "node " << Utf8(node.Name().View()) << " | " << Utf8(node.Summary().View());
    if (const auto* withSpan = node.AsNodeWithSpan())
        if (auto span = withSpan->NodeSpan()) {
            auto range = span->RangeInFile();
            out << " @" << range.StartLine << ':' << range.StartColumn << '-' << range.EndLine << ':'
                << range.EndColumn;
        }
    out << '\n';
}

std::string ReadAll(const std::shared_ptr<PhpSourceUnit>& unit) {
    std::ostringstream out;
    auto* root = unit->Ast();
    if (!root)
        return "no tree";
    out << Utf8(quorvale::php::syntax::printer::CodeGeneratorExtensions::GenerateCode(root)) << '\n';
    Reader reader;
    reader.VisitElement(root);
    out << reader.Out.str();
    // Doc blocks read their tags on first use: here, after the drop.
    for (const auto* block : unit->Comments()->PhpDocBlocks()) {
        std::u16string summary;
        out << "doc " << block->Span().Start() << ' ' << block->HasSummary(summary) << ' ' << Utf8(summary) << '\n';
        for (const auto* entry = block->GetEntries(); entry; entry = entry->Next())
            out << "  " << Utf8(entry->ToString()) << '\n';
    }
    for (auto span : unit->Comments()->BlockComments())
        out << "block " << span.Start() << ' ' << span.Length() << '\n';
    for (auto span : unit->Comments()->LineComments())
        out << "line " << span.Start() << ' ' << span.Length() << '\n';
    const auto& lines = unit->LineBreaks();
    out << "lines " << lines.Count() << ' ' << lines.TextLength() << ' ' << unit->CodeLength() << '\n';
    auto node = quorvale::php::nodes::GlobalCodeNode::GetNode(
        std::static_pointer_cast<const quorvale::php::syntax::CodeSourceUnit>(unit));
    out << "body " << node->Routine().BodySpan().Length() << '\n';
    for (const auto& type : node->Types())
        ReadNode(out, *type);
    for (const auto& function : node->Functions())
        ReadNode(out, *function);
    for (const auto& constant : node->Constants())
        ReadNode(out, *constant);
    return out.str();
}

std::shared_ptr<PhpTextDocument> Background(const std::u16string& path, const std::u16string& text) {
    auto snapshot = std::make_shared<TextSnap>(nullptr, text, 1);
    return std::make_shared<PhpTextDocument>(nullptr, ClientUri::FromLocalPath(path), snapshot,
                                             LanguageFeatures::PhpLevel84, VersionStamp::Now(1));
}

/// The texts read from a unit that keeps its text and from one that dropped
/// it; empty strings when the file does not parse.
std::pair<std::string, std::string> KeptAndFreed(const std::u16string& path, const std::u16string& text) {
    auto keeping = Background(path, text);
    auto kept = std::make_shared<PhpSourceUnit>(*keeping);
    std::vector<quorvale::php::controlflow::analysis::errors::CommonError> errors;
    if (!kept->ParseUnit(false, errors))
        return {};
    // A document that is not live frees the unit's texts right after its parse.
    auto freeing = Background(path, text);
    freeing->ParseDirty(u"test");
    auto freed = freeing->CurrentUnit();
    EXPECT_NE(freed, nullptr);
    if (!freed)
        return {};
    EXPECT_FALSE(freed->HasCode());
    EXPECT_TRUE(freed->Code().empty());
    EXPECT_EQ(freed->TextSnapshot(), nullptr);
    EXPECT_TRUE(kept->HasCode());
    return {ReadAll(kept), ReadAll(freed)};
}

TEST(FreedUnitTextsTest, AFixtureOfEveryTextReadsTheSameAfterTheDrop) {
    auto [kept, freed] = KeptAndFreed(u"/w/Model.php", Fixture);
    ASSERT_FALSE(kept.empty()) << "the fixture must parse";
    EXPECT_EQ(kept, freed);
    // The reading covered what it should.
    for (const char* part : {"Hello", "raw $text", "single", "LIMIT", "GLOBAL_TWO", "end", "A summary line.", "<html>",
                             "node App\\Models\\Model", "node helper"})
        EXPECT_NE(freed.find(part), std::string::npos) << part;
}

// Files of the kinds that carry their own texts, spread over the corpus.
std::vector<std::string> Sample() {
    const std::vector<std::string> files = quorvale::testing::CorpusFiles();
    const char* kinds[] = {"<<<", "<<<'", "{$", "/**", "?>\n<", "goto ", "\"$", "#["};
    constexpr std::size_t perKind = 4;
    std::map<std::string, bool> chosen;
    std::vector<std::string> sample;
    // A stride through the sorted list, so every library and both applications are met.
    const std::size_t stride = files.size() / 2000 + 1;
    std::map<const char*, std::size_t> taken;
    for (std::size_t i = 0; i < files.size() && sample.size() < perKind * std::size(kinds); i += stride) {
        std::ifstream in(files[i], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() > 256 * 1024)
            continue;
        for (const char* kind : kinds)
            if (taken[kind] < perKind && bytes.find(kind) != std::string::npos && !chosen[files[i]]) {
                ++taken[kind];
                chosen[files[i]] = true;
                sample.push_back(files[i]);
            }
    }
    return sample;
}

TEST(FreedUnitTextsTest, CorpusFilesReadTheSameAfterTheDrop) {
    const std::vector<std::string> sample = Sample();
    if (sample.size() < 10)
        GTEST_SKIP() << "no corpus under /usr/share";
    std::size_t parsed = 0;
    int64_t sourceBytes = 0, codeUnits = 0;
    for (const std::string& file : sample) {
        SCOPED_TRACE(file);
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string text = quorvale::text::Utf8ToUtf16(bytes);
        auto [kept, freed] = KeptAndFreed(quorvale::text::Utf8ToUtf16(file), text);
        if (kept.empty())
            continue; // newer syntax than the parser's level, or a broken file
        ++parsed;
        sourceBytes += static_cast<int64_t>(bytes.size());
        codeUnits += static_cast<int64_t>(text.size());
        EXPECT_EQ(kept, freed);
    }
    EXPECT_GE(parsed, sample.size() * 3 / 4);
    // Two bytes per UTF-16 unit of the parser's copy are returned per unit.
    RecordProperty("FreedBytesPerSourceByte",
                   std::to_string(sourceBytes ? 2.0 * static_cast<double>(codeUnits) / sourceBytes : 0.0));
    RecordProperty("SampleFiles", std::to_string(parsed));
}

} // namespace
