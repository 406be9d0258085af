// The declaration-aware analysis over real declarations, for its oracles,
// probes, corpus runs and benchmark: a project of parsed files over the
// built-in library, and the figures of typing every routine of a set of
// files with the visitor an analysis over those tables gets.
#pragma once

#include "FlowTestSupport.h"

#include "project/container/ProjectContainer.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis::testing {

/// The library of the default manual books, as the server offers it.
std::shared_ptr<const nodes::tables::ITables> DefaultBooks();

/// A project of files parsed from text whose one reference is the library of
/// the default manual books, as the server offers it; each file's unit knows
/// the project.
class LibraryFlowProject final : public nodes::project::containers::ProjectContainer {
    struct Token {};

public:
    explicit LibraryFlowProject(Token);
    ~LibraryFlowProject() override;
    static std::shared_ptr<LibraryFlowProject> Create() { return std::make_shared<LibraryFlowProject>(Token{}); }

    text::SharedString ProjectName() const override { return text::SharedString::Make(u"declarations"); }
    text::SharedString ProjectDir() const override { return {}; }
    bool EnableComposerNodes() const override { return false; }
    bool EnableFileWatcher() const override { return false; }
    std::vector<std::shared_ptr<nodes::project::IProjectReferences>> ResolveReferences() const override;

    /// Parses and stores the file; null when it does not parse.
    std::shared_ptr<const nodes::GlobalCodeNode> Add(std::u16string path, std::u16string code);
    /// Reads, parses and stores a corpus file; null when it is no UTF-8 text.
    std::shared_ptr<const nodes::GlobalCodeNode> AddFile(const std::string& path);
    /// The units of the stored files, in the order they were added.
    const std::vector<std::shared_ptr<nodes::AstSourceUnit>>& Units() const noexcept { return units_; }

private:
    std::shared_ptr<nodes::project::IProjectReferences> references_;
    std::vector<std::shared_ptr<nodes::AstSourceUnit>> units_;
};

/// What to do with a routine while its analysis is at hand.
using AnalysedRoutine = std::function<void(const IRoutine& routine, const LocalsTable& table)>;

/// How many passes `TypeEveryRoutineOver` runs: the first alone, or a
/// second where the first asks for one.
enum class Passes { First, AsAsked };

/// The visitor every analysis gets, over `tables`, for the routine, on a
/// chain of its own; then `after` is called. The expressions are not
/// counted: their masks are the last walk's, which may be another thread's.
void TypeRoutineOver(const std::shared_ptr<const IRoutine>& routine,
                     const std::shared_ptr<const nodes::tables::ITables>& tables, ExpressionFigures& figures,
                     Passes passes, const AnalysedRoutine& after = {});

/// `TypeRoutineOver` for each routine of the unit, its expressions counted.
void TypeEveryRoutineOver(const std::shared_ptr<nodes::AstSourceUnit>& unit,
                          const std::shared_ptr<const nodes::tables::ITables>& tables, ExpressionFigures& figures,
                          Passes passes, const AnalysedRoutine& after = {});

/// The masks the analysis left on the expressions of the routine's own body,
/// as text, in walk order.
void AppendMaskTexts(const IRoutine& routine, const LocalsTable& table, std::vector<std::string>& texts);

/// "php/<folder>" below /usr/share/php, else the corpus folder's name
/// ("mediawiki", "wordpress").
std::string PackageOf(const std::string& path);

/// The corpus files by package, each list in the corpus order.
std::map<std::string, std::vector<std::string>> CorpusPackages();

/// The expressions and the mixed ones per package of a report in the form
/// of `ExpressionsMixedBaseline.md` ("| package | files | routines |
/// expressions | mixed | ...").
struct MixedCount {
    std::size_t Expressions = 0;
    std::size_t Mixed = 0;
};
std::map<std::string, MixedCount> ReadMixedCounts(const std::string& path);

/// "12.3 %".
std::string Percent(std::size_t part, std::size_t whole);

} // namespace quorvale::php::controlflow::analysis::testing
