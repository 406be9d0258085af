// Printing real code and reading it back: for every corpus file, the printed
// tree parses again into the same tree (the same elements in the same shape,
// doc comments, attributes and parentheses aside, structurally equal
// expressions and string literals of the same bytes), and the printed text
// passes PHP 8.2's parser. Over the expressions of the corpus, equal
// expressions hash equal.
#include "CorpusFiles.h"
#include "OracleAvailability.h"
#include "ParserTestSupport.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/PhpStringBuilder.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/comparison/SemanticComparer.h"
#include "syntax/printer/CodeGeneratorExtensions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace quorvale::php::syntax::testing {
namespace {

namespace fs = std::filesystem;
using comparison::SemanticComparer;

/// The class of a node without namespaces and without the nested class that
/// only picks a compact representation (`StringLiteral::Utf8SimpleStringLiteral`).
std::string KindOf(const ast::LangElement* node) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(*node).name();
    std::size_t ast = name.rfind("ast::");
    if (ast != std::string::npos)
        name = name.substr(ast + 5);
    std::size_t nested = name.find("::");
    if (nested != std::string::npos)
        name.resize(nested);
    // The printer writes a resolved name in full, which reads back as a plain
    // class reference.
    return name == "TranslatedTypeRef" ? "ClassTypeRef" : name;
}

/// Expressions whose equality the comparer decides by structure; any other
/// element equals only itself. A translated reference equals only another
/// translated one, and reads back as a plain class reference (its resolved
/// names are compared apart).
bool StructurallyCompared(const ast::LangElement* node) {
    return dynamic_cast<const ast::NullLiteral*>(node) || dynamic_cast<const ast::BoolLiteral*>(node) ||
           dynamic_cast<const ast::StringLiteral*>(node) || dynamic_cast<const ast::LongIntLiteral*>(node) ||
           dynamic_cast<const ast::DoubleLiteral*>(node) || dynamic_cast<const ast::EncapsedExpression*>(node) ||
           dynamic_cast<const ast::DirectVarUse*>(node) || dynamic_cast<const ast::DirectStFldUse*>(node) ||
           dynamic_cast<const ast::GlobalConstUse*>(node) || dynamic_cast<const ast::DirectClassConstUse*>(node) ||
           dynamic_cast<const ast::ItemUse*>(node) ||
           (dynamic_cast<const ast::DirectFcnCall*>(node) &&
            !dynamic_cast<const ast::DirectFcnCall::CloneFcnCall*>(node)) ||
           dynamic_cast<const ast::DirectStMtdCall*>(node) || dynamic_cast<const ast::NewEx*>(node) ||
           dynamic_cast<const ast::BinaryEx*>(node) || dynamic_cast<const ast::UnaryEx*>(node) ||
           dynamic_cast<const ast::ConditionalEx*>(node) || dynamic_cast<const ast::ClassTypeRef*>(node) ||
           dynamic_cast<const ast::PrimitiveTypeRef*>(node);
}

/// A short string with a non-letter above ASCII equals only itself: it may
/// stand for raw bytes.
bool ShortNonLetterString(const ast::LangElement* node) {
    auto* literal = dynamic_cast<const ast::StringLiteral*>(node);
    if (!literal)
        return false;
    std::u16string value = literal->ToString();
    return value.size() <= 4 &&
           std::any_of(value.begin(), value.end(), [](char16_t c) { return c > 127 && !u_isalpha(c); });
}

/// One element of a tree in walk order, with its depth; doc blocks and
/// attributes (which the printer does not write) and the parentheses,
/// braces and quotes around expressions (which it may write otherwise) are
/// left out.
struct Entry {
    ast::LangElement* Node;
    int32_t Depth;
    std::string Kind;
    bool Compared; // the whole subtree is structurally compared
    int32_t Size;  // elements in the subtree
};

std::vector<Entry> Flatten(ast::GlobalCode* root) {
    std::vector<Entry> entries;
    helpers::TraverseChildrenVisitor visitor;
    struct Item {
        ast::LangElement* Node;
        int32_t Depth;
        std::size_t Parent; // index of the entry above, or npos
    };
    std::vector<Item> stack{{root, 0, std::string::npos}};
    std::vector<std::size_t> parentOf;
    std::vector<ast::LangElement*> children;
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        ast::LangElement* node = item.Node;
        if (dynamic_cast<PHPDocBlock*>(node) || dynamic_cast<ast::PHPDocStmt*>(node) ||
            dynamic_cast<ast::AttributeGroup*>(node))
            continue;
        // "$a" and "${a}" print as "{$a}"; heredocs and nowdocs print in
        // quotes, and quotes around a text without interpolation read back
        // as the string literal alone.
        bool skipped = dynamic_cast<ast::ParenthesisExpression*>(node) || dynamic_cast<ast::BracesExpression*>(node) ||
                       dynamic_cast<ast::DollarBracesExpression*>(node) ||
                       dynamic_cast<ast::DoubleQuotedExpression*>(node) ||
                       dynamic_cast<ast::HereDocExpression*>(node) || dynamic_cast<ast::NowDocExpression*>(node);
        std::size_t self = item.Parent;
        int32_t depth = item.Depth;
        // A heredoc or nowdoc reads back as a quoted string, which the
        // comparer tells apart where an operand is compared with its
        // operation (a call argument).
        if ((dynamic_cast<ast::HereDocExpression*>(node) || dynamic_cast<ast::NowDocExpression*>(node)) &&
            self != std::string::npos)
            entries[self].Compared = false;
        if (!skipped) {
            self = entries.size();
            entries.push_back(
                {node, item.Depth, KindOf(node), StructurallyCompared(node) && !ShortNonLetterString(node), 1});
            parentOf.push_back(item.Parent);
            ++depth;
        }
        children.clear();
        // The reference as written under a translated one is not printed.
        if (!dynamic_cast<ast::TranslatedTypeRef*>(node))
            visitor.CollectChildren(node, &children);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it)
                stack.push_back({*it, depth, self});
    }
    // Children come after their parents: fold sizes and comparability upwards.
    for (std::size_t i = entries.size(); i-- > 1;) {
        std::size_t parent = parentOf[i];
        if (parent == std::string::npos)
            continue;
        entries[parent].Size += entries[i].Size;
        entries[parent].Compared = entries[parent].Compared && entries[i].Compared;
    }
    return entries;
}

/// A declared or resolved name the expressions comparison does not see, or empty.
std::u16string DeclaredName(const ast::LangElement* node) {
    if (auto* translated = dynamic_cast<const ast::TranslatedTypeRef*>(node))
        return translated->ClassName().ToString();
    if (auto* type = dynamic_cast<const ast::ClassTypeRef*>(node))
        return type->ClassName().ToString();
    if (auto* type = dynamic_cast<const ast::NamedTypeDecl*>(node))
        return type->QualifiedName().ToString();
    if (auto* function = dynamic_cast<const ast::FunctionDecl*>(node))
        return std::u16string(function->Name().Name().View());
    if (auto* method = dynamic_cast<const ast::MethodDecl*>(node))
        return std::u16string(method->Name().View());
    return {};
}

/// The bytes PHP sees in a string literal: its characters in UTF-8 and its
/// raw bytes as they are; empty for any other element.
std::optional<std::string> LiteralBytes(const ast::LangElement* node) {
    if (auto* binary = dynamic_cast<const ast::BinaryStringLiteral*>(node))
        return std::string(binary->Value().begin(), binary->Value().end());
    auto* literal = dynamic_cast<const ast::StringLiteral*>(node);
    if (!literal)
        return std::nullopt;
    auto* raw = dynamic_cast<const ast::StringLiteral::RawStringLiteral*>(node);
    auto* built = raw ? dynamic_cast<const PhpStringBuilder::StringLiteralValue*>(raw->Value()) : nullptr;
    if (!built)
        return text::Utf16ToUtf8(literal->ToString());
    std::string bytes;
    const auto& chunks = built->Chunks();
    for (const auto& chunk : chunks.Chunks().first(static_cast<std::size_t>(chunks.Count()))) {
        auto length = static_cast<std::size_t>(std::max(chunk.Length, 0));
        if (const auto* chars = std::get_if<std::vector<char16_t>>(&chunk.Data))
            bytes += text::Utf16ToUtf8(std::u16string_view(chars->data(), length));
        else if (const auto* raws = std::get_if<std::vector<uint8_t>>(&chunk.Data))
            bytes.append(raws->begin(), raws->begin() + static_cast<std::ptrdiff_t>(length));
    }
    return bytes;
}

std::unique_ptr<CodeSourceUnit> Parse(std::u16string code, LexicalStates state, std::string* error) {
    class FirstError final : public IErrorSink<Span> {
    public:
        using IErrorSink<Span>::Error;
        void Error(Span span, const ErrorInfo& info, std::span<const std::u16string_view> args) override {
            if (Message.empty() &&
                (info.Severity() == ErrorSeverity::Error || info.Severity() == ErrorSeverity::FatalError))
                Message = std::to_string(info.Id()) + " at " + std::to_string(span.Start()) + ": " +
                          text::Utf16ToUtf8(info.Format(args));
        }
        std::string Message;
    } sink;
    std::unique_ptr<CodeSourceUnit> unit;
    try {
        unit = CodeSourceUnit::ParseCode(std::move(code), u"test.php", nullptr, &sink, LanguageFeatures::PhpLevel82,
                                         state, 0);
    } catch (const std::exception& e) {
        sink.Message = std::string("exception: ") + e.what();
    }
    if (unit && !unit->Ast() && sink.Message.empty())
        sink.Message = "no tree";
    *error = sink.Message;
    return sink.Message.empty() ? std::move(unit) : nullptr;
}

std::string Excerpt(std::u16string_view text, Span span) {
    if (!span.IsValid() || span.End() > static_cast<int32_t>(text.size()))
        return "?";
    std::string out = text::Utf16ToUtf8(text.substr(
        static_cast<std::size_t>(span.Start()), std::min<std::size_t>(static_cast<std::size_t>(span.Length()), 60)));
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

struct FileOutcome {
    enum class Kind { NotParsed, InlineHtml, Reparsed, Failed } Result = Kind::NotParsed;
    std::string Fault;
    std::u16string Printed;
    std::size_t Expressions = 0; // pairs of expressions compared
    // Expressions equal by the comparer whose hashes differ.
    std::vector<std::string> HashFaults;
};

FileOutcome RoundTrip(const std::string& path, bool keepPrinted) {
    FileOutcome outcome;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto original = Parse(text::Utf8ToUtf16(bytes), LexicalStates::INITIAL, &error);
    if (!original)
        return outcome;
    std::vector<Entry> before = Flatten(original->Ast());
    // The printer writes inline HTML without tags, as a fragment of a
    // template; such a file does not read back as one script.
    if (std::any_of(before.begin(), before.end(),
                    [](const Entry& e) { return dynamic_cast<ast::EchoStmt::HtmlCode*>(e.Node) != nullptr; })) {
        outcome.Result = FileOutcome::Kind::InlineHtml;
        return outcome;
    }
    outcome.Result = FileOutcome::Kind::Failed;
    std::u16string printed;
    try {
        printed = printer::CodeGeneratorExtensions::GenerateCode(original->Ast());
    } catch (const std::exception& e) {
        outcome.Fault = std::string("the printer throws: ") + e.what();
        return outcome;
    }
    auto reparsed = Parse(printed, LexicalStates::ST_IN_SCRIPTING, &error);
    if (!reparsed) {
        outcome.Fault = "the printed text does not parse: " + error;
        outcome.Printed = std::move(printed);
        return outcome;
    }
    std::vector<Entry> after = Flatten(reparsed->Ast());
    std::u16string_view source = original->Code(), copy = reparsed->Code();
    const auto& comparer = SemanticComparer::Default();
    for (std::size_t i = 0; i < before.size() || i < after.size(); ++i) {
        if (i >= before.size() || i >= after.size() || before[i].Kind != after[i].Kind ||
            before[i].Depth != after[i].Depth) {
            const Entry& at = before[std::min(i, before.size() - 1)];
            outcome.Fault = "element " + std::to_string(i) + ": " + at.Kind + " \"" + Excerpt(source, at.Node->Span()) +
                            "\" reads back as " +
                            (i < after.size() ? after[i].Kind + " \"" + Excerpt(copy, after[i].Node->Span()) + "\""
                                              : std::string("nothing"));
            return outcome;
        }
        std::u16string name = DeclaredName(before[i].Node);
        if (name != DeclaredName(after[i].Node)) {
            outcome.Fault = before[i].Kind + " " + text::Utf16ToUtf8(name) + " (\"" +
                            Excerpt(source, before[i].Node->Span()) + "\") reads back as " +
                            text::Utf16ToUtf8(DeclaredName(after[i].Node)) + " (\"" +
                            Excerpt(copy, after[i].Node->Span()) + "\")";
            return outcome;
        }
        if (LiteralBytes(before[i].Node) != LiteralBytes(after[i].Node)) {
            outcome.Fault = before[i].Kind + " \"" + Excerpt(source, before[i].Node->Span()) +
                            "\" reads back with other bytes: \"" + Excerpt(copy, after[i].Node->Span()) + "\"";
            return outcome;
        }
        if (!before[i].Compared)
            continue;
        ++outcome.Expressions;
        if (!comparer.Equals(before[i].Node, after[i].Node)) {
            outcome.Fault = before[i].Kind + " \"" + Excerpt(source, before[i].Node->Span()) +
                            "\" reads back unequal: \"" + Excerpt(copy, after[i].Node->Span()) + "\"";
            return outcome;
        }
        if (comparer.GetHashCode(before[i].Node) != comparer.GetHashCode(after[i].Node) &&
            outcome.HashFaults.size() < 3)
            outcome.HashFaults.push_back(before[i].Kind + " \"" + Excerpt(source, before[i].Node->Span()) + "\"");
    }
    outcome.Result = FileOutcome::Kind::Reparsed;
    if (keepPrinted)
        outcome.Printed = std::move(printed);
    return outcome;
}

template <class F>
void ParallelFor(std::size_t count, F work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < count;)
                work(i);
        });
}

std::vector<std::string> Corpus() {
    return ::quorvale::testing::CorpusFiles(::quorvale::testing::CorpusPaths::Canonical);
}

TEST(ParserRoundTripOracleTest, PrintedCorpusReadsBackAsTheSameTree) {
    auto files = Corpus();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    if (std::system("php -r 'exit(class_exists(\"PhpToken\") ? 0 : 1);' >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI with PhpToken is not installed");
    std::vector<FileOutcome> outcomes(files.size());
    // Every fourth printed text also goes to PHP.
    ParallelFor(files.size(), [&](std::size_t i) { outcomes[i] = RoundTrip(files[i], i % 4 == 0); });

    fs::path work = fs::path(QV_BINARY_DIR) / "parser-oracle" / "roundtrip";
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<std::string> printedFiles;
    std::vector<std::size_t> printedIndex;
    std::map<FileOutcome::Kind, std::size_t> counts;
    std::size_t expressions = 0, hashFaulty = 0;
    int32_t shown = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileOutcome& o = outcomes[i];
        ++counts[o.Result];
        expressions += o.Expressions;
        if (o.Result == FileOutcome::Kind::Failed && ++shown <= 20)
            ADD_FAILURE() << files[i] << ": " << o.Fault;
        if (!o.HashFaults.empty() && ++hashFaulty <= 10) {
            std::string all;
            for (const auto& f : o.HashFaults)
                all += "\n    " + f;
            ADD_FAILURE() << files[i] << ": equal expressions of the two trees hash differently:" << all;
        }
        if (o.Result == FileOutcome::Kind::Reparsed && !o.Printed.empty()) {
            fs::path path = work / ("p" + std::to_string(i) + ".php");
            std::ofstream(path, std::ios::binary) << "<?php " << text::Utf16ToUtf8(o.Printed);
            printedFiles.push_back(path.string());
            printedIndex.push_back(i);
            o.Printed.clear();
        }
    }
    std::vector<Verdict> php = printedFiles.empty() ? std::vector<Verdict>() : PhpVerdicts(printedFiles, work);
    std::size_t phpRejects = 0;
    for (std::size_t k = 0; k < php.size(); ++k)
        if (!php[k].Accepted && ++phpRejects <= 10)
            ADD_FAILURE() << files[printedIndex[k]] << ": PHP 8.2 rejects the printed text (" << printedFiles[k]
                          << ") at line " << php[k].Line << ": " << php[k].Message;

    std::size_t failed = counts[FileOutcome::Kind::Failed];
    EXPECT_EQ(failed, 0u) << "files whose printed tree does not read back the same";
    EXPECT_EQ(hashFaulty, 0u);
    EXPECT_EQ(phpRejects, 0u) << "of " << printedFiles.size() << " printed texts given to PHP";
    EXPECT_GT(counts[FileOutcome::Kind::Reparsed], files.size() / 2);
    std::cout << "[ round trip ] " << files.size() << " files: " << counts[FileOutcome::Kind::Reparsed]
              << " read back the same (" << expressions << " expressions compared), " << failed << " differ, "
              << counts[FileOutcome::Kind::InlineHtml] << " with inline HTML (not printable as one script), "
              << counts[FileOutcome::Kind::NotParsed] << " not parsed; " << printedFiles.size()
              << " printed texts given to PHP, " << phpRejects << " rejected\n";
}

/// Equal expressions hash equal, also when they are written differently or
/// stand in different files: expressions of a sample of the corpus, grouped
/// by their printed text (ignoring case), are compared with each other.
TEST(ParserRoundTripOracleTest, EqualCorpusExpressionsHashEqual) {
    auto files = Corpus();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    // Every fourth file; units stay alive so that expressions of different
    // files can be compared.
    std::vector<std::string> sample;
    for (std::size_t i = 0; i < files.size(); i += 4)
        sample.push_back(files[i]);
    std::vector<std::unique_ptr<CodeSourceUnit>> units(sample.size());
    std::vector<std::vector<std::pair<std::u16string, ast::LangElement*>>> printed(sample.size());
    ParallelFor(sample.size(), [&](std::size_t i) {
        std::ifstream in(sample[i], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        units[i] = Parse(text::Utf8ToUtf16(bytes), LexicalStates::INITIAL, &error);
        if (!units[i])
            return;
        // Names of functions, classes and constants compare ignoring case,
        // so the printed forms are grouped ignoring it too.
        for (const Entry& e : Flatten(units[i]->Ast()))
            if (e.Compared && e.Size <= 40) {
                std::u16string key = printer::CodeGeneratorExtensions::GenerateCode(e.Node);
                for (char16_t& c : key)
                    if (c >= u'A' && c <= u'Z')
                        c = static_cast<char16_t>(c - u'A' + u'a');
                printed[i].emplace_back(std::move(key), e.Node);
            }
    });
    std::unordered_map<std::u16string, std::vector<ast::LangElement*>> groups;
    std::size_t expressions = 0;
    for (auto& list : printed)
        for (auto& [text, node] : list) {
            ++expressions;
            auto& group = groups[text];
            if (group.size() < 16)
                group.push_back(node);
        }
    const auto& comparer = SemanticComparer::Default();
    std::size_t pairs = 0, faults = 0;
    for (const auto& [text, group] : groups)
        for (std::size_t a = 0; a < group.size(); ++a)
            for (std::size_t b = a + 1; b < group.size(); ++b) {
                if (!comparer.Equals(group[a], group[b]))
                    continue;
                ++pairs;
                if (comparer.GetHashCode(group[a]) != comparer.GetHashCode(group[b]) && ++faults <= 20)
                    ADD_FAILURE() << "equal, hashed differently: " << KindOf(group[a]) << " "
                                  << text::Utf16ToUtf8(text);
            }
    EXPECT_EQ(faults, 0u) << "of " << pairs << " equal pairs";
    EXPECT_GT(pairs, 1000u);
    std::cout << "[ hashes ] " << sample.size() << " files, " << expressions << " expressions, " << groups.size()
              << " printed forms, " << pairs << " equal pairs compared\n";
}

} // namespace
} // namespace quorvale::php::syntax::testing
