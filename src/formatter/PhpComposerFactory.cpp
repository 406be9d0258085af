#include "formatter/PhpComposerFactory.h"

#include "formatter/ArrowCompacting.h"
#include "formatter/BlankLinesLimitter.h"
#include "formatter/CommentComposer.h"
#include "formatter/ControlflowNewLineComposer.h"
#include "formatter/EmptyFuncCompacting.h"
#include "formatter/EmptyLineComposer.h"
#include "formatter/HeadersCompactingComposer.h"
#include "formatter/HeredocCompacting.h"
#include "formatter/MergingComposer.h"
#include "formatter/NewLineComposer.h"
#include "formatter/PrintingComposer.h"
#include "formatter/ReformatComposer.h"
#include "formatter/ReturnTypeCompacting.h"
#include "formatter/TokenCompactingComposer.h"
#include "formatter/TokenPrintingComposer.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "syntax/ast/Statements.h"

#include <array>
#include <functional>

namespace quorvale::php::formatter {

using settings::FormatSettingExtensions2;
using settings::KnownSettings;
using syntax::Tokens;

namespace {

struct RowInput {
    settings::IFormatSettings& Settings;
    visitor::TreeContext* Context;
    PhpComposerBuilder& Builder;
    syntax::Span Selection;
    IFormattingComposer* Inner;
    /// The chain's innermost composer, once built.
    IFormattingComposer* Printer;
};

using Condition = bool (*)(settings::IFormatSettings&);
using Make = std::unique_ptr<IFormattingComposer> (*)(RowInput&);

struct Row {
    int Number;
    const char* Composer;
    /// Null: always present.
    Condition When;
    /// Null: not built yet, skipped.
    Make Create;
    bool InIdentity;
};

template <const auto& Setting>
bool IsOn(settings::IFormatSettings& settings) {
    return FormatSettingExtensions2::GetSettingValue(settings, Setting);
}

bool AnyAlignment(settings::IFormatSettings& s) {
    return IsOn<KnownSettings::ArrayInitializersAlignKeyValuePairs>(s) ||
           IsOn<KnownSettings::AlignConsecutiveAssignments>(s) || IsOn<KnownSettings::AlignConstants>(s) ||
           IsOn<KnownSettings::AlignProperties>(s) || IsOn<KnownSettings::AlignEnumCases>(s) ||
           IsOn<KnownSettings::AlignMatchArmBodies>(s);
}

bool HasExpressionIndent(settings::IFormatSettings& s) {
    // Values outside the four members build no expression composer.
    auto mode = FormatSettingExtensions2::GetSettingValue(s, KnownSettings::MultilineExprsIndent);
    return mode == settings::MultilineExpression::Leave || mode == settings::MultilineExpression::Indent ||
           mode == settings::MultilineExpression::NewIndent;
}

template <Tokens Code>
std::unique_ptr<IFormattingComposer> Compacting(RowInput& in) {
    return std::make_unique<TokenCompactingComposer>(Code, in.Context, in.Inner, &in.Builder, &in.Builder.Texts());
}

std::unique_ptr<IFormattingComposer> Merging(RowInput& in) {
    return std::make_unique<MergingComposer>(in.Builder.Buffer(), in.Builder.SourceText(), in.Inner);
}

std::unique_ptr<IFormattingComposer> Reformat(RowInput& in) {
    return std::make_unique<ReformatComposer>(in.Context, in.Inner, &in.Builder, &in.Settings, in.Printer,
                                              &in.Builder.Texts());
}

std::unique_ptr<IFormattingComposer> BlankLines(RowInput& in) {
    return std::make_unique<BlankLinesLimitter>(in.Context, in.Inner, &in.Builder, &in.Settings, in.Builder.Buffer(),
                                                &in.Builder.Texts());
}

template <class T>
std::unique_ptr<IFormattingComposer> Plain(RowInput& in) {
    return std::make_unique<T>(in.Context, in.Inner, &in.Builder);
}

template <class T>
std::unique_ptr<IFormattingComposer> WithSettings(RowInput& in) {
    return std::make_unique<T>(in.Context, in.Inner, &in.Builder, &in.Settings);
}

std::unique_ptr<IFormattingComposer> Comments(RowInput& in) {
    return std::make_unique<CommentComposer>(in.Context, in.Inner, &in.Builder, in.Builder.TabSize(),
                                             in.Builder.SourceText(), &in.Builder.Texts());
}

std::unique_ptr<IFormattingComposer> Printer(RowInput& in) {
    if (in.Selection.IsValid())
        return std::make_unique<TokenPrintingComposer>(in.Selection);
    return std::make_unique<PrintingComposer>(in.Builder.SourceText().size());
}

// Outer end first, as a token flows through the chain.
constexpr std::array<Row, PhpComposerFactory::RowCount> Rows{{
    {1, "MergingComposer", nullptr, Merging, true},
    {2, "TokenCompactingComposer(T_COMMENT)", nullptr, Compacting<Tokens::T_COMMENT>, true},
    {3, "TokenCompactingComposer(T_DOC_COMMENT)", nullptr, Compacting<Tokens::T_DOC_COMMENT>, true},
    {4, "ReformatComposer", nullptr, Reformat, false},
    {5, "EmptyLineComposer(NamespaceDecl)", nullptr, Plain<EmptyLineComposer<syntax::ast::NamespaceDecl>>, false},
    {6, "EmptyLineComposer(UseStatement)", nullptr, Plain<EmptyLineComposer<syntax::ast::UseStatement>>, false},
    {7, "EmptyFuncCompacting", IsOn<KnownSettings::DeclCompactEmptyBody>, Plain<EmptyFuncCompacting>, false},
    {8, "ElementsWrapComposer", nullptr, nullptr, false},
    {9, "ReturnTypeCompacting", nullptr, WithSettings<ReturnTypeCompacting>, false},
    {10, "ControlflowNewLineComposer", nullptr, Plain<ControlflowNewLineComposer>, false},
    {11, "NewLineComposer", nullptr, WithSettings<NewLineComposer>, false},
    {12, "BlankLinesLimitter", nullptr, BlankLines, false},
    {13, "ArrowCompacting", IsOn<KnownSettings::MultilineClosureArrowOnNewLine>, Plain<ArrowCompacting>, false},
    {14, "HeredocCompacting", IsOn<KnownSettings::InlineHeredoc>, Plain<HeredocCompacting>, false},
    {15, "HeadersCompactingComposer", nullptr, Plain<HeadersCompactingComposer>, false},
    {16, "TokenCompactingComposer(T_WHITESPACE)", nullptr, Compacting<Tokens::T_WHITESPACE>, true},
    {17, "IndentComposer", nullptr, nullptr, false},
    {18, "IndentOffsetComposer", IsOn<KnownSettings::OffsetPhpBlocks>, nullptr, false},
    {19, "PrettyPrintComposer", nullptr, nullptr, false},
    {20, "AligningComposer", AnyAlignment, nullptr, false},
    {21, "CodeConversionComposer", nullptr, nullptr, false},
    {22, "ExpressionIndentComposer", HasExpressionIndent, nullptr, false},
    {23, "LambdaIndentComposer", nullptr, nullptr, false},
    {24, "CommentComposer", nullptr, Comments, false},
    {25, "printer", nullptr, Printer, true},
}};

} // namespace

std::vector<int> PhpComposerFactory::PlannedRows(settings::IFormatSettings& settings) {
    std::vector<int> rows;
    for (const Row& row : Rows)
        if (!row.When || row.When(settings))
            rows.push_back(row.Number);
    return rows;
}

std::unique_ptr<ComposerChain>
PhpComposerFactory::ConstructComposers(std::shared_ptr<settings::IFormatSettings> settings,
                                       visitor::TreeContext* context, syntax::ISourceTokenProvider* tokens,
                                       syntax::Span selection, ChainConfiguration configuration) {
    auto chain = std::make_unique<ComposerChain>();
    chain->settings_ = std::make_shared<settings::CachingReadOnlyFormatSettings>(std::move(settings));
    chain->builder_ = std::make_unique<PhpComposerBuilder>(chain->settings_.get(), tokens, context);
    if (!chain->builder_->GetService<IWhiteSpaceService>())
        throw InvalidOperationException("The formatting run has no whitespace service.");
    IFormattingComposer* inner = nullptr;
    IFormattingComposer* printer = nullptr;
    for (std::size_t i = Rows.size(); i-- > 0;) {
        const Row& row = Rows[i];
        if (!row.Create || (configuration == ChainConfiguration::Identity && !row.InIdentity))
            continue;
        if (row.When && !row.When(*chain->settings_))
            continue;
        RowInput input{*chain->settings_, context, *chain->builder_, selection, inner, printer};
        chain->composers_.push_back(row.Create(input));
        inner = chain->composers_.back().get();
        if (!printer)
            printer = inner;
        chain->rows_.insert(chain->rows_.begin(), row.Number);
    }
    chain->outer_ = inner;
    return chain;
}

} // namespace quorvale::php::formatter
