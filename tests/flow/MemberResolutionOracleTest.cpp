// The member lookup (`ResolveMember`, for calls `ResolveMethodCall`) against PHP 8.2 over the classes PHP loads from
// the libraries under /usr/share/php (tools/oracles/loaded_classes.php, as the declaration oracle loads them): for each
// `$this->m(` and `$this->p` in a method of such a class, the lookup from that method finds a visible declaration
// exactly when `method_exists` / `property_exists` holds (tools/oracles/member_existence.php), answers through
// `__call`, `__get` or
// `__set` exactly where PHP would, and finds nothing where PHP has neither.
// A member only a doc comment or a mixin declares stands for what the
// class's magic method serves. The differences, by class, go to
// flow-member-resolution.md in the build folder.
#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "DeclarationOracleSupport.h"
#include "FlowTestSupport.h"
#include "validation/ValidationTestSupport.h"

#include "flow/LocalsTable.h"
#include "flow/PhpMemberResolution.h"
#include "nodes/RoutineFactory.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/TypeRefContext.h"
#include "types/nodes/NodeInterfaces.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using helpers::PhpMemberResolution;
using helpers::ResolvedMember;
using nodes::tables::ITableField;
using nodes::tables::ITableFunction;
using nodes::tables::ITableType;

/// One `$this->name` use, as PHP and the lookup are asked about it.
struct Use {
    std::string Class; // as PHP lists it
    char Kind;         // 'M' a method call, 'P' a property
    std::string Name;
    bool Write = false; // a property assigned
    std::shared_ptr<const IRoutine> Routine;
    const DirectFcnCall* Call = nullptr;
};

/// The `$this->...` uses of a method's own body; uses inside `isset`,
/// `empty` and `unset` are left out (PHP asks `__isset` and `__unset` there).
class ThisUses final : public syntax::TreeVisitor {
public:
    std::vector<std::pair<const LangElement*, bool>> Found; // the use, whether it is assigned

    void VisitElement(LangElement* element) override {
        if (!element || dynamic_cast<LambdaFunctionExpr*>(element) || dynamic_cast<FunctionDecl*>(element) ||
            dynamic_cast<TypeDecl*>(element) || dynamic_cast<IssetEx*>(element) || dynamic_cast<EmptyEx*>(element) ||
            dynamic_cast<UnsetStmt*>(element))
            return;
        if (auto* assign = dynamic_cast<ValueAssignEx*>(element);
            assign && assign->Operation() == Operations::AssignValue && OnThis(assign->Target())) {
            Found.emplace_back(assign->Target(), true);
            VisitElement(assign->RValue());
            return;
        }
        if (OnThis(element))
            Found.emplace_back(element, false);
        TreeVisitor::VisitElement(element);
    }

private:
    static bool OnThis(const LangElement* element) {
        const Expression* receiver = nullptr;
        if (const auto* property = dynamic_cast<const DirectVarUse*>(element))
            receiver = property->IsMemberOf();
        else if (const auto* call = dynamic_cast<const DirectFcnCall*>(element))
            receiver = call->IsMemberOf();
        const auto* variable = dynamic_cast<const DirectVarUse*>(receiver);
        return variable && !variable->IsMemberOf() && variable->Variable().View() == u"this";
    }
};

/// What a name stands for, as PHP answers and as the lookup answers.
enum class Answer { Declared, Magic, Documented, None };

const char* AnswerText(Answer answer) {
    switch (answer) {
    case Answer::Declared:
        return "a declaration";
    case Answer::Magic:
        return "the magic method";
    case Answer::Documented:
        return "a doc-comment or mixin member";
    case Answer::None:
        return "nothing";
    }
    return "?";
}

bool IsPrivate(const nodes::tables::ITableTypeMember* member) {
    return member && (static_cast<uint32_t>(member->MemberAttributes()) &
                      static_cast<uint32_t>(syntax::PhpMemberAttributes::Private)) != 0;
}

template <class Member>
bool IsDocumented(const ResolvedMember<Member>& entry, const nodes::INode* node) {
    return entry.Flags != 0 || (node && node->AsFromDocComment());
}

/// The lookup's answer for the use, from its own method; `detail` names the
/// class whose magic method answered.
Answer Resolve(const Use& use, ClassRefGraph& graph, std::string& detail) {
    typeref::TypeRefContext context;
    const syntax::QualifiedName className = syntax::QualifiedName::Parse(text::Utf8ToUtf16(use.Class), true);
    const auto receiver = context.GetTypeMask(context.CreateClassTypeRef(className));
    ClassRefNode& own = graph[className];
    // Entries the visibility filter would drop come back for the checks; from
    // the class's own method only a parent's private member is out of sight.
    auto outOfSight = [&](const nodes::tables::ITableTypeMember* member, ClassRefNode* declaring) {
        return IsPrivate(member) && declaring != &own;
    };
    bool visible = false, documented = false;
    auto classify = [&](bool hidden, bool fromDoc) {
        if (hidden)
            return;
        if (fromDoc)
            documented = true;
        else
            visible = true;
    };
    bool magic = false;
    auto noteMagic = [&](const auto& found) {
        magic = static_cast<bool>(found);
        // A magic method of a mixin serves only what the doc comment claims.
        documented = documented || (magic && found.Flags != 0);
        if (magic && found.Class)
            detail = " (through " + text::Utf16ToUtf8(found.Class->QualifiedName().ToString()) + ")";
    };
    if (use.Kind == 'M') {
        std::vector<ResolvedMember<ITableFunction>> found;
        const syntax::Name name(text::Utf8ToUtf16(use.Name));
        const auto result = PhpMemberResolution::ResolveMethodCall(*use.Routine, graph, context, found, receiver,
                                                                   nullptr, name, &use.Call->CallSignature());
        for (const auto& entry : found)
            classify(outOfSight(entry.Member->AsTypeMember(), entry.DeclaringClass),
                     IsDocumented(entry, entry.Member->AsFunctionNode()));
        noteMagic(result.Magic);
    } else {
        std::vector<ResolvedMember<ITableField>> found;
        const syntax::VariableName name(text::Utf8ToUtf16(use.Name));
        const auto result = PhpMemberResolution::ResolveMember<ITableField>(
            *use.Routine, graph, context, found, receiver, nullptr,
            [&](const ITableType& type) { return type.GetField(name); }, use.Write ? u"__set" : u"__get");
        for (const auto& entry : found)
            classify(outOfSight(entry.Member.get(), entry.DeclaringClass),
                     IsDocumented(entry, entry.Member->AsVariableNode()));
        noteMagic(result.Magic);
    }
    if (visible)
        return Answer::Declared;
    if (documented)
        return Answer::Documented;
    return magic ? Answer::Magic : Answer::None;
}

/// PHP's answer from the flags member_existence.php printed.
Answer PhpAnswer(const Use& use, const std::vector<std::string>& flags) {
    if (flags.at(0) == "1")
        return Answer::Declared;
    const bool magic = use.Kind == 'M' ? flags.at(1) == "1" : flags.at(use.Write ? 2 : 1) == "1";
    return magic ? Answer::Magic : Answer::None;
}

/// A doc-comment or mixin member is a declaration the lookup finds; where
/// PHP has none, it stands for what the magic method serves.
bool Agrees(Answer ours, Answer php) {
    return ours == php || (ours == Answer::Documented && php != Answer::None);
}

/// The classes PHP loaded, each as the declaration PHP took, then the
/// library of the default manual books (the built-in classes the corpus
/// extends live in many books).
class LoadedClassTables final : public nodes::tables::EmptyTables {
public:
    explicit LoadedClassTables(std::shared_ptr<const nodes::validation::testing::CorpusTables> corpus)
        : corpus_(std::move(corpus)), books_(testing::DefaultBooks()) {}
    std::shared_ptr<const ITableType> GetClass(const syntax::QualifiedName& name) const override {
        if (auto type = corpus_->Find(name.WithFullyQualified(false).ToString()))
            return type;
        return books_->GetClass(name);
    }
    std::shared_ptr<const ITableFunction> GetFunction(const syntax::QualifiedName& name) const override {
        return books_->GetFunction(name);
    }
    std::shared_ptr<const nodes::tables::ITableConstant> GetConstant(const syntax::QualifiedName& name) const override {
        return books_->GetConstant(name);
    }

private:
    std::shared_ptr<const nodes::validation::testing::CorpusTables> corpus_;
    std::shared_ptr<const nodes::tables::ITables> books_;
};

/// Differences the lookup cannot avoid, by "class<TAB>kind<TAB>name", with the
/// reason.
const std::map<std::string, std::string> KnownDifferences{
    {"Illuminate\\Pagination\\AbstractCursorPaginator\tP\thasMore",
     "the abstract class reads a property that its subclass CursorPaginator declares, which `$this` is at run "
     "time; its @mixin tag names Collection, whose __get the lookup takes"},
};

std::string KeyOf(const Use& use) {
    return use.Class + "\t" + use.Kind + "\t" + use.Name;
}

TEST(MemberResolutionOracleTest, ThisMembersResolveWherePhpFindsThem) {
    const auto loaded = nodes::validation::testing::ReadLoadedClasses();
    if (loaded.ByFile.empty())
        QV_ORACLE_UNAVAILABLE("php or the corpus under /usr/share/php is missing");
    ASSERT_GT(loaded.Count, 1000u);
    const auto& classesByFile = loaded.ByFile;
    const std::shared_ptr<const nodes::validation::testing::CorpusTables> corpus = loaded.Tables();
    auto tables = std::make_shared<LoadedClassTables>(corpus);

    // One use per class, kind, name and access: the first one met.
    std::vector<Use> uses;
    std::set<std::string> seen;
    for (const auto& [file, names] : classesByFile)
        for (const std::string& name : names) {
            const auto type = corpus->Find(text::Utf8ToUtf16(name));
            if (!type || type->IsTrait() || type->IsInterface())
                continue;
            for (TypeMemberDecl* member : type->Declaration().Members()) {
                auto* method = dynamic_cast<MethodDecl*>(member);
                if (!method || !method->Body() ||
                    (static_cast<uint32_t>(method->Modifiers()) &
                     static_cast<uint32_t>(syntax::PhpMemberAttributes::Static)) != 0)
                    continue;
                ThisUses walk;
                walk.VisitElement(method->Body());
                for (const auto& [element, write] : walk.Found) {
                    Use use{name, 'P', "", write, nullptr, nullptr};
                    if (const auto* call = dynamic_cast<const DirectFcnCall*>(element)) {
                        use.Kind = 'M';
                        use.Name = text::Utf16ToUtf8(call->SimpleName().Value().View());
                        use.Call = call;
                    } else {
                        use.Name = text::Utf16ToUtf8(dynamic_cast<const DirectVarUse*>(element)->Variable().View());
                    }
                    if (!seen.insert(KeyOf(use) + (use.Write ? "\tw" : "")).second)
                        continue;
                    use.Routine = RoutineFactory::CreateRoutine(*method);
                    uses.push_back(std::move(use));
                }
            }
        }
    ASSERT_GT(uses.size(), 10000u);

    const std::string listPath = std::string(QV_BINARY_DIR) + "/flow-member-resolution-list.txt";
    {
        std::ofstream list(listPath);
        std::set<std::string> keys;
        for (const Use& use : uses)
            if (keys.insert(KeyOf(use)).second)
                list << KeyOf(use) << "\n";
    }
    const std::string answers = quorvale::testing::ReadCommandOutput(
        "php -d memory_limit=4G '" QV_SOURCE_DIR "/tools/oracles/member_existence.php' '" + listPath + "' 2>/dev/null");
    std::map<std::string, std::vector<std::string>> phpFlags;
    std::istringstream answerLines(answers);
    for (std::string line; std::getline(answerLines, line);) {
        std::vector<std::string> cells;
        std::istringstream cellsIn(line);
        for (std::string cell; std::getline(cellsIn, cell, '\t');)
            cells.push_back(cell);
        if (cells.size() >= 4 && cells[3] != "-")
            phpFlags[cells[0] + "\t" + cells[1] + "\t" + cells[2]] = {cells.begin() + 3, cells.end()};
    }
    ASSERT_GT(phpFlags.size(), uses.size() / 2) << answers.substr(0, 2000);

    auto graph = ClassRefGraph::Get(tables);
    std::map<std::string, std::vector<std::string>> differences; // by class
    std::map<std::string, std::vector<std::string>> explained;   // the known ones, by class
    std::map<std::pair<Answer, Answer>, std::size_t> tally;      // (ours, PHP's)
    std::size_t compared = 0, differing = 0;
    for (const Use& use : uses) {
        const auto flags = phpFlags.find(KeyOf(use));
        if (flags == phpFlags.end())
            continue;
        ++compared;
        const Answer php = PhpAnswer(use, flags->second);
        std::string detail;
        const Answer ours = Resolve(use, *graph, detail);
        ++tally[{ours, php}];
        if (Agrees(ours, php))
            continue;
        if (const auto known = KnownDifferences.find(KeyOf(use)); known != KnownDifferences.end()) {
            explained[use.Class].push_back("$this->" + use.Name + ": " + known->second);
            continue;
        }
        ++differing;
        differences[use.Class].push_back(
            std::string(use.Kind == 'M' ? "$this->" + use.Name + "()" : "$this->" + use.Name) +
            (use.Write ? " (assigned)" : "") + ": the lookup finds " + AnswerText(ours) + detail + ", PHP " +
            AnswerText(php));
    }

    std::ofstream report(std::string(QV_BINARY_DIR) + "/flow-member-resolution.md");
    report << "# `$this` members: the lookup against PHP 8.2\n\n"
           << compared << " distinct uses compared, " << differing << " differ.\n\n"
           << "| the lookup finds | PHP finds | uses |\n|---|---|---:|\n";
    for (const auto& [pair, count] : tally)
        report << "| " << AnswerText(pair.first) << " | " << AnswerText(pair.second) << " | " << count << " |\n";
    report << "\n";
    for (const auto& [name, list] : explained)
        for (const std::string& reason : list)
            report << "Known: " << name << ", " << reason << ".\n";
    report << "\n";
    std::string shown;
    std::size_t listed = 0;
    for (const auto& [name, list] : differences) {
        report << "## " << name << "\n\n";
        for (const std::string& difference : list) {
            report << "- " << difference << "\n";
            if (listed++ < 40)
                shown += name + ": " + difference + "\n";
        }
        report << "\n";
    }
    std::printf("member uses compared: %zu, differing: %zu in %zu classes, %zu known\n", compared, differing,
                differences.size(), explained.size());
    EXPECT_GT(compared, uses.size() * 9 / 10);
    EXPECT_EQ(differing, 0u) << shown;
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
