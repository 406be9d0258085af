// The display texts of the known settings, and the provider that joins them
// with the definitions.
#include "formatter/settings/FormatSettingsProvider.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "project/InvariantText.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <unordered_map>
#include <vector>

namespace quorvale::php::formatter::settings {

namespace {

// One row of display texts. A row does not name its setting: the Table constructor picks it by the
// setting's ordinal, so adding, removing or moving a known setting needs the same change at the
// same position in SettingTexts. The views point at string literals, which live as long as the
// program, so nothing here owns or frees text.
struct Texts {
    std::u16string_view DisplayName; // empty for hidden settings
    // Filled in every row, also in those without a display name.
    std::u16string_view Description;
    // Empty for a setting that belongs to no category. It is also what tells the rows displayed as
    // "Wrap" apart, since each of them has a different category.
    std::u16string_view Category;
};

// In table order, one row per setting.
constexpr Texts SettingTexts[] = {
    {{}, u"How continued lines of a multi-line expression are indented.", {}},
    {{}, u"The width of a tab character in columns.", {}},
    {{}, u"The number of columns of one indentation level.", {}},
    {{}, u"Indent with spaces instead of tabs.", {}},
    {{}, u"The line break written by the formatter; Inherit keeps the document's own.", {}},
    {{}, u"The line length above which lists are wrapped.", {}},
    {u"Import sorting", u"How `use` statements are sorted.", {}},
    {u"Import sorting case sensitive", u"Sort `use` statements with letter case taken into account.", {}},
    {u"Indent braces", u"Indent braces of blocks by one level.", {}},
    {u"Open brace on a new line for functions",
     u"Place open brace `{` on a new line for methods, functions and constructors.", u"New line options for braces"},
    {u"Open brace on new line for lambdas", u"Place open brace `{` on a new line for anonymous functions.",
     u"New line options for braces"},
    {u"Open brace on new line for anonymous classes", u"Place open brace `{` on a new line for anonymous classes.",
     u"New line options for braces"},
    {u"Open brace on new line for types",
     u"Place open brace `{` on a new line for classes, interfaces, traits and enums.", u"New line options for braces"},
    {u"Open brace on new line for namespaces", u"Place open brace `{` on a new line for namespaces.",
     u"New line options for braces"},
    {u"Open brace on new line for blocks", u"Place open brace `{` on a new line for control blocks.",
     u"New line options for braces"},
    {u"Else on new line", u"Place `else` and `elseif` on a new line.", u"New line options for keywords"},
    {u"Catch on new line", u"Place `catch` on a new line.", u"New line options for keywords"},
    {u"Finally on new line", u"Place `finally` on a new line.", u"New line options for keywords"},
    {u"End with new line", u"End the file with a line break.", {}},
    {{}, u"Indent the code inside `<?php` blocks by the indentation of the open tag.", {}},
    {{}, u"Indent HTML by the blocks of the surrounding PHP code.", {}},
    {u"Space after cast", u"Insert a space after a type cast.", {}},
    {u"Space within call parens", u"Insert spaces within the parentheses of call.", {}},
    {u"Space within decl parens", u"Insert spaces within the parentheses of decl.", {}},
    {u"Space within array initilizers parens", u"Insert spaces within the parentheses of array initilizers.", {}},
    {u"Space within if parens", u"Insert spaces within the parentheses of if.", {}},
    {u"Space within while parens", u"Insert spaces within the parentheses of while.", {}},
    {u"Space within for parens", u"Insert spaces within the parentheses of for.", {}},
    {u"Space within foreach parens", u"Insert spaces within the parentheses of foreach.", {}},
    {u"Space within switch parens", u"Insert spaces within the parentheses of switch.", {}},
    {u"Space within catch parens", u"Insert spaces within the parentheses of catch.", {}},
    {u"Space within brackets", u"Insert spaces within brackets `[ ]`.", {}},
    {u"Space within brackets around expression", u"Insert spaces within brackets around an index expression.", {}},
    {u"Space within expression parens", u"Insert spaces within the parentheses of expression.", {}},
    {u"Space before unary not", u"Insert a space before the unary `!` operator.", {}},
    {u"Space after unary not", u"Insert a space after the unary `!` operator.", {}},
    {u"Space around concatenation", u"Insert spaces around the `.` operator.", {}},
    {u"Space before parentheses in arrow functions", u"Insert a space before the parentheses in arrow functions.", {}},
    {u"Space before parentheses in control statements",
     u"Insert a space before the parentheses in control statements.",
     {}},
    {u"Space before parentheses in calls", u"Insert a space before the parentheses in calls.", {}},
    {u"Space before parentheses in declarations", u"Insert a space before the parentheses in declarations.", {}},
    {u"Space before colon in control statements", u"Insert a space before the colon in control statements.", {}},
    {u"Space before colon in return type", u"Insert a space before the colon in return type.", {}},
    {u"Wrap", u"When the items of the list are wrapped.", u"Array Initilizers"},
    {u"Array initializers new line before first element",
     u"Put a line break: array initializers new line before first element.", u"Array Initilizers"},
    {u"Array initializers new line after last element",
     u"Put a line break: array initializers new line after last element.", u"Array Initilizers"},
    {u"Array initializers align key value pairs", u"Array initializers align key value pairs.", u"Array Initilizers"},
    {u"Align consecutive assignments", u"Align consecutive assignments in consecutive lines.", u"Assignment statement"},
    {u"Align properties", u"Align properties in consecutive lines.", u"Class properties"},
    {u"Align constants", u"Align constants in consecutive lines.", u"Constants"},
    {u"Align enum cases", u"Align enum cases in consecutive lines.", u"Enums"},
    {u"Align match arm bodies", u"Align match arm bodies in consecutive lines.", u"Match expression"},
    {u"Wrap", u"When the items of the list are wrapped.", u"Call parameters"},
    {u"Call parameters new line after left paren", u"Put a line break: call parameters new line after left paren.",
     u"Call parameters"},
    {u"Call parameters new line before right paren", u"Put a line break: call parameters new line before right paren.",
     u"Call parameters"},
    {u"Wrap", u"When the items of the list are wrapped.", u"Declaration parameters"},
    {u"Decl parameters new line after left paren", u"Put a line break: decl parameters new line after left paren.",
     u"Declaration parameters"},
    {u"Decl parameters new line before right paren", u"Put a line break: decl parameters new line before right paren.",
     u"Declaration parameters"},
    {u"Decl keep right paren and open brace on one line", u"Keep the `)` and the `{` of a declaration on one line.",
     u"Declaration parameters"},
    {u"Decl compact empty body", u"Write an empty function body as `{}` on the declaration's line.",
     u"Declaration parameters"},
    {u"While statement new line after left paren", u"Put a line break: while statement new line after left paren.",
     u"`While` statement"},
    {u"While statement new line before right paren", u"Put a line break: while statement new line before right paren.",
     u"`While` statement"},
    {u"Wrap", u"When the items of the list are wrapped.", u"`for` statement"},
    {u"For statement new line after left paren", u"Put a line break: for statement new line after left paren.",
     u"`for` statement"},
    {u"For statement new line before right paren", u"Put a line break: for statement new line before right paren.",
     u"`for` statement"},
    {u"If statement new line after left paren", u"Put a line break: if statement new line after left paren.",
     u"`if` statement"},
    {u"If statement new line before right paren", u"Put a line break: if statement new line before right paren.",
     u"`if` statement"},
    {u"Wrap", u"When the items of the list are wrapped.", u"`Implements` list"},
    {u"New line after implements", u"Put a line break: new line after implements.", u"`Implements` list"},
    {u"Switch statement new line after left paren", u"Put a line break: switch statement new line after left paren.",
     u"`switch` statement"},
    {u"Switch statement new line before right paren",
     u"Put a line break: switch statement new line before right paren.", u"`switch` statement"},
    {u"Wrap", u"When the items of the list are wrapped.", u"Group `use` list"},
    {u"Group use new line before first declaration", u"Put a line break: group use new line before first declaration.",
     u"Group `use` list"},
    {u"Keep control statements on one line", u"Keep simple control statements on one line.", {}},
    {u"Keep functions on one line", u"Keep simple functions on one line.", {}},
    {u"Keep classes on one line", u"Keep simple classes on one line.", {}},
    {{}, u"Keep a block written on one line on one line.", {}},
    {u"Inline heredoc", u"Keep a heredoc opening on the line of its expression.", {}},
    {{}, u"Put the `=>` of a multi-line arrow function on a new line.", {}},
    {u"Indent heredoc", u"Indent the body and closing marker of a heredoc.", {}},
    {u"Wrap", u"When the items of the list are wrapped.", u"Chained method calls"},
    {u"Chained method calls semicolon on new line", u"Put a line break: chained method calls semicolon on new line.",
     u"Chained method calls"},
    {u"Add comma after last array element", u"Add a comma after the last array element of a multi-line list.",
     u"Array Initializers"},
    {{}, u"Add a comma after the last closure use of a multi-line list.", {}},
    {u"Add comma after last call parameter", u"Add a comma after the last call parameter of a multi-line list.",
     u"Parameters"},
    {u"Add comma after last decl parameter", u"Add a comma after the last decl parameter of a multi-line list.",
     u"Parameters"},
    {u"Boolean constant casing", u"The letter case of the `true` and `false` constants.", u"Constants"},
    {u"Null constant casing", u"The letter case of the `null` constant.", u"Constants"},
    {u"Maximum blank lines in code", u"Defines the maximum number of consecutive blank lines allowed in the code.",
     u"Blank lines"},
    {u"Blank lines before namespace", u"Defines the number of blank lines before namespace.", u"Blank lines"},
    {u"Blank lines after namespace", u"Defines the number of blank lines after namespace.", u"Blank lines"},
    {u"Blank lines before use statements", u"Defines the number of blank lines before use statements.", u"Blank lines"},
    {u"Blank lines after use statements", u"Defines the number of blank lines after use statements.", u"Blank lines"},
    {u"Blank lines before function", u"Defines the number of blank lines before function.", u"Blank lines"},
    {u"Blank lines before function body", u"Defines the number of blank lines before function body.", u"Blank lines"},
    {u"Blank lines after function", u"Defines the number of blank lines after function.", u"Blank lines"},
    {u"Blank lines before method", u"Defines the number of blank lines before method.", u"Blank lines"},
    {u"Blank lines before method body", u"Defines the number of blank lines before method body.", u"Blank lines"},
    {u"Blank lines after method", u"Defines the number of blank lines after method.", u"Blank lines"},
    {u"Blank lines before class", u"Defines the number of blank lines before class.", u"Blank lines"},
    {u"Blank lines before class body", u"Defines the number of blank lines before class body.", u"Blank lines"},
    {u"Blank lines after class body", u"Defines the number of blank lines after class body.", u"Blank lines"},
    {u"Blank lines after class", u"Defines the number of blank lines after class.", u"Blank lines"},
    {u"Blank lines after open tag",
     u"Defines the number of blank lines after a open tag, except when the close tag is on the same line.",
     u"Blank lines"},
    {u"Blank lines between use types", u"Defines the number of blank lines between use types.", u"Blank lines"},
    {u"Blank lines before return statement", u"Defines the number of blank lines before return statement.",
     u"Blank lines"},
    {u"Blank lines around property", u"Defines the number of blank lines around property.", u"Blank lines"},
    {u"Blank lines around class constant", u"Defines the number of blank lines around class constant.", u"Blank lines"},
    {u"Blank lines around enum case", u"Defines the number of blank lines around enum case.", u"Blank lines"}};
// The array takes its size from its rows, so this catches a row that is missing or one too many;
// without it a missing row would let the last ordinal read past the end. It compares counts only:
// two swapped rows still compile and give two settings each other's texts.
static_assert(std::size(SettingTexts) == KnownSettings::Count);

// Samples for the brace and keyword placements.
constexpr CodePreview FunctionBracePreviews[] = {{true, u"function f()\n{\n    return 1;\n}"},
                                                 {false, u"function f() {\n    return 1;\n}"}};
// In this and the other sample arrays the flag is the setting's value and the text is the code it
// produces, with the true sample first. The arrays have static storage, so the spans that
// PreviewsOf returns stay valid. The closing brace is followed by a semicolon here because the
// function is the right side of an assignment.
constexpr CodePreview LambdaBracePreviews[] = {{true, u"$f = function ()\n{\n    return 1;\n};"},
                                               {false, u"$f = function () {\n    return 1;\n};"}};
constexpr CodePreview AnonymousClassBracePreviews[] = {{true, u"$o = new class\n{\n};"},
                                                       {false, u"$o = new class {\n};"}};
constexpr CodePreview TypeBracePreviews[] = {{true, u"class A\n{\n}"}, {false, u"class A {\n}"}};
constexpr CodePreview NamespaceBracePreviews[] = {{true, u"namespace App\n{\n}"}, {false, u"namespace App {\n}"}};
constexpr CodePreview BlockBracePreviews[] = {{true, u"if ($a)\n{\n    f();\n}"}, {false, u"if ($a) {\n    f();\n}"}};
// The opening braces stay at the end of their lines in both samples, so the only difference
// between the two texts is where `else` stands after the closing brace. The samples for catch and
// finally are built the same way.
constexpr CodePreview ElsePreviews[] = {{true, u"if ($a) {\n    f();\n}\nelse {\n    g();\n}"},
                                        {false, u"if ($a) {\n    f();\n} else {\n    g();\n}"}};
constexpr CodePreview CatchPreviews[] = {{true, u"try {\n    f();\n}\ncatch (E $e) {\n}"},
                                         {false, u"try {\n    f();\n} catch (E $e) {\n}"}};
constexpr CodePreview FinallyPreviews[] = {{true, u"try {\n    f();\n}\nfinally {\n}"},
                                           {false, u"try {\n    f();\n} finally {\n}"}};

// Finds the samples of a setting by the address of its definition, not by its name or ordinal.
// That works because the Table constructor passes the very objects KnownSettings::All points to; a
// copy of a definition would match none of the tests. It runs once per setting while the table is
// built, so the chain of comparisons costs nothing on later lookups.
std::span<const CodePreview> PreviewsOf(const IFormatSettingDefinition& setting) {
    const IFormatSettingDefinition* s = &setting;
    if (s == &KnownSettings::OpenBraceOnNewLineForFunctions)
        return FunctionBracePreviews;
    if (s == &KnownSettings::OpenBraceOnNewLineForLambdas)
        return LambdaBracePreviews;
    if (s == &KnownSettings::OpenBraceOnNewLineForAnonymousClasses)
        return AnonymousClassBracePreviews;
    if (s == &KnownSettings::OpenBraceOnNewLineForTypes)
        return TypeBracePreviews;
    if (s == &KnownSettings::OpenBraceOnNewLineForNamespaces)
        return NamespaceBracePreviews;
    if (s == &KnownSettings::OpenBraceOnNewLineForBlocks)
        return BlockBracePreviews;
    if (s == &KnownSettings::ElseOnNewLine)
        return ElsePreviews;
    if (s == &KnownSettings::CatchOnNewLine)
        return CatchPreviews;
    if (s == &KnownSettings::FinallyOnNewLine)
        return FinallyPreviews;
    // A setting without samples gets an empty span, which is not an error. A new setting that has
    // samples needs its own test above, or it ends up here.
    return {};
}

// Owns the metadata of all known settings and an index over it. ByName points into Items, so Items
// must not grow, shrink or be reordered once the index is filled, and a copied Table would still
// point into the vector of the first one. GetTable therefore hands out a const reference.
struct Table {
    std::vector<FormatSettingMetadata> Items;
    // The keys are views that own no text, so the setting names must outlive the table. Hash and
    // equality both have to ignore case: if only one did, names that differ in case would miss
    // each other in the lookup.
    std::unordered_map<std::u16string_view, const FormatSettingMetadata*, utils::IgnoreCaseHash, utils::IgnoreCaseEqual>
        ByName;

    Table() {
        // The number of items is known, so the vector allocates once and never moves an item while
        // it is filled.
        Items.reserve(KnownSettings::Count);
        for (const IFormatSettingDefinition* setting : KnownSettings::All) {
            // The texts are picked by ordinal, while the items are appended in the order of
            // KnownSettings::All. GetMetadata later indexes Items by ordinal, so both orders must
            // agree. If All held the ordinals 0, 2, 1, each item would still get its own texts,
            // but asking for ordinal 1 would return the item of ordinal 2.
            const Texts& texts = SettingTexts[setting->Ordinal()];
            Items.emplace_back(*setting, texts.DisplayName, texts.Description, texts.Category, PreviewsOf(*setting));
        }
        // Runs after all items are in place, so the stored addresses are final. Because the index
        // ignores case, two settings whose names differ only in case collide as well. The failed
        // insertion is reported as an exception, as otherwise the second setting could never be
        // found by name.
        for (const FormatSettingMetadata& item : Items)
            if (!ByName.emplace(item.Name(), &item).second)
                throw ArgumentException("name", "A setting of the name " + text::Utf16ToUtf8(item.Name()) +
                                                    " was already added.");
    }
};

const Table& GetTable() {
    // A local static is built by the first caller while other threads that arrive meanwhile wait
    // for it. Afterwards the table is const, so lookups need no lock. If the constructor throws,
    // the exception reaches the caller and the next call tries again. Code that runs during the
    // construction must not call GetTable, because entering the initialization again from the same
    // thread is undefined.
    static const Table table;
    return table;
}

} // namespace

// Keeps the address of the definition rather than a copy, so the definition must outlive this
// object. The .editorconfig rule name is worked out once here and kept. The Table constructor gets
// here while the table is still being built, so nothing called from this constructor may look up
// metadata through the provider.
FormatSettingMetadata::FormatSettingMetadata(const IFormatSettingDefinition& definition,
                                             std::u16string_view displayName, std::u16string_view description,
                                             std::u16string_view category, std::span<const CodePreview> codePreviews)
    : definition_(&definition), description_(description), category_(category), codePreviews_(codePreviews),
      editorConfigRuleName_(FormatSettingExtensions2::EditorConfigRuleName(definition)) {
    // An empty display name marks a hidden setting. Skipping the assignment leaves displayName_ in
    // its default state instead of storing an empty text.
    if (!displayName.empty())
        displayName_ = displayName;
}

// Builds a one-line summary from the name, the group and the category. A setting in the category
// "Blank lines" ends in ", category: Blank lines}"; one without a category ends in ", category:
// }", as the label is written either way.
std::u16string FormatSettingMetadata::ToString() const {
    std::u16string text(Name());
    text += u" {group: ";
    const auto& members = EnumInfoOf(FormatValueType::FormatSettingGroup)->Members;
    // The numeric value of the group is used as an index, so the enum's values must run from 0
    // without gaps in the same order as Members. A group added to the enum needs its entry at the
    // matching position.
    text += members[static_cast<std::size_t>(definition_->Group())].Name;
    text += u", category: ";
    text += category_;
    text += u"}";
    return text;
}

// Returns a pointer into the static table, so callers may keep it and must not delete it. An
// unknown name is an ordinary result here, not an error.
const FormatSettingMetadata* FormatSettingsProvider::TryGetMetadata(std::u16string_view name) {
    const Table& table = GetTable();
    // The map is keyed by views, so the search uses the caller's text directly and allocates no
    // string.
    auto it = table.ByName.find(name);
    return it == table.ByName.end() ? nullptr : it->second;
}

// Goes through the metadata, which points back at the KnownSettings object itself, so the result
// carries the right ordinal and can be compared by address. FormatSettings calls this for each
// access by name, and a null result makes it keep the value in its map instead of a slot.
const IFormatSettingDefinition* FormatSettingsProvider::FindDefinition(std::u16string_view name) {
    const FormatSettingMetadata* metadata = TryGetMetadata(name);
    return metadata ? &metadata->Definition() : nullptr;
}

// Indexes by ordinal and so hashes no name, unlike TryGetMetadata. The definition must be one from
// the known settings: the ordinal is used without a check, and there is no "not found" result.
const FormatSettingMetadata& FormatSettingsProvider::GetMetadata(const IFormatSettingDefinition& setting) {
    return GetTable().Items[static_cast<std::size_t>(setting.Ordinal())];
}

// The span views the vector inside the static table and copies nothing. It stays valid because
// that vector does not change once built.
std::span<const FormatSettingMetadata> FormatSettingsProvider::All() {
    return GetTable().Items;
}

} // namespace quorvale::php::formatter::settings
