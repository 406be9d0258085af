// Reads a pattern in the dialect of PHP's preg functions and either accepts it,
// with its capture tables, or rejects it with PHP's reason and the offset of the
// fault. It validates only: nothing here matches text.
#pragma once

#include "pcre/RegexCharClass.h"
#include "pcre/RegexNode.h"
#include "pcre/RegexOptions.h"
#include "pcre/RegexTree.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ferntide::library::regularexpressions {

class RegexParser {
public:
    /// The whole pattern as PHP receives it, delimiters and modifiers included.
    /// Throws `RegexParseException` for a pattern PHP would reject.
    static RegexTree Parse(std::u16string_view pattern, RegexOptions options);

    /// How many parses have run in this process (lets tests see the cache at work).
    static std::uint64_t ParsesPerformed() noexcept { return parses_.load(std::memory_order_relaxed); }

    /// PCRE refuses deeper nesting; we do too.
    static constexpr int MaxNesting = 250;
    static constexpr int MaxQuantifierBound = 65535;

private:
    enum class GroupKind {
        Capture,
        NonCapture,
        BranchReset,
        Atomic,
        Lookaround,
        ConditionalOnGroup,
        ConditionalOnExpression,
        Define
    };
    struct Group {
        GroupKind Kind = GroupKind::NonCapture;
        int Branches = 0;
        bool HasCondition = false;
        bool Negative = false;
        int Number = -1;
        int Uncapture = -1;
        // The group's node, its alternation and the branch being built.
        std::unique_ptr<RegexNode> Node;
        std::unique_ptr<RegexNode> Alternation;
        std::unique_ptr<RegexNode> Concatenation;
    };
    struct BranchResetStackFrame {
        int First;
        int Highest;
        int Depth;
    };
    // How the pre-pass remembers each "(" until its ")".
    struct Paren {
        RegexOptions Options;
        bool IsGroup;
        bool IsBranchReset;
    };
    enum class Opened { Group, Unit, Options };

    RegexParser(std::u16string_view body, int offsetBase, RegexOptions options);

    [[noreturn]] void Fail(std::u16string_view text, int position, std::u16string_view item = {}) const;

    // Front end.
    static RegexOptions TrimPcreSpecialSequences(std::u16string_view& body, int& bodyStart);

    // Pre-pass.
    void CountCaptures();
    void NoteCaptureSlot(int number, int position);
    void NoteCaptureName(const std::u16string& name, int position, int number);
    void AssignNameSlots();
    void OpenGroupForBranchReset(bool isBranchReset);
    void CloseGroupForBranchReset(bool isBranchReset);
    void AlternateForBranchReset();

    // Main scan.
    void ScanRegex();
    void ScanBlank();
    bool IsTrueQuantifier() const;
    Opened ScanGroupOpen(Group& group, bool& repeatable);
    void ScanNamedGroup(char16_t close, Group& group);
    void ScanConditional(Group& group);
    bool IsRecursionTest(const std::u16string& name) const;
    void ScanBacktrackingVerb(Group& group, Opened& opened);
    void ScanOptions();
    void CloseGroup();
    void StartGroup(Group& group);
    std::unique_ptr<RegexNode> NodeOfGroup(const Group& group) const;
    void AddBranch(Group& group);
    void AddRun(int start, int length);
    Group& Current() { return groups_.empty() ? outer_ : groups_.back(); }
    void SetUnit(std::unique_ptr<RegexNode> node) { unit_ = std::move(node); }
    bool ScanBackslash(bool scanOnly);
    void ScanBasicBackslash(bool scanOnly);
    char16_t ScanCharEscape();
    char16_t ScanHex();
    char16_t ScanControl();
    int ScanDecimal();
    std::u16string ScanCapname();
    RegexCharClass ScanCharClass(bool scanOnly);
    bool IsPosixClassStart(int at) const;
    void ScanPosixClass(bool scanOnly, bool& inRange, RegexCharClass& set);
    void ScanGReference(bool scanOnly);
    std::u16string ParseProperty();
    void AddCategoryFromName(const std::u16string& name, int namePosition) const;

    bool IsCaptureSlot(int number) const { return caps_.count(number) != 0; }
    bool IsCaptureName(const std::u16string& name) const { return capNames_.count(name) != 0; }
    bool Has(RegexOptions flag) const { return HasFlag(options_, flag); }
    int CharsRight() const { return static_cast<int>(body_.size()) - pos_; }
    int End() const { return static_cast<int>(body_.size()); }

    std::u16string_view body_;
    int pos_ = 0;
    int offsetBase_;
    RegexOptions options_;
    RegexOptions initialOptions_;
    std::vector<RegexOptions> optionsStack_;
    std::vector<Group> groups_;
    Group outer_;
    std::unique_ptr<RegexNode> unit_;
    std::unique_ptr<RegexNode> root_;
    std::vector<Paren> parens_;
    std::vector<BranchResetStackFrame> branchReset_;
    int autocap_ = 1;
    bool ignoreNextParen_ = false;

    std::map<int, int> caps_;
    int capTop_ = 0;
    std::unordered_map<std::u16string, int> capNames_;
    std::vector<std::u16string> capNameList_;
    std::optional<std::vector<int>> capNumList_;
    std::vector<std::u16string> capsList_;
    // Positions of capturing "(" other than the whole pattern, ascending (for relative calls).
    std::vector<int> capturePositions_;
    std::vector<int> captureNumbers_;

    static inline std::atomic<std::uint64_t> parses_{0};
};

} // namespace ferntide::library::regularexpressions
