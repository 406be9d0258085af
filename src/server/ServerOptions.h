// The one mutable object of command-line values and editor settings, shared
// by the whole server. Fields are plain values that feature code reads on
// any thread; a feature may see a setting change between two of its reads.
#pragma once

#include "server/ClientIDE.h"
#include "server/ServerFormattingOptions.h"
#include "services/PHPDocSnippet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::php::languageserver {

enum class ReferencesScope : int32_t { Any = 0, Strict = 1, Default = 0 };

enum class NamingConvention : int32_t {
    camelCase = 0,
    CamelCase = 1,
    PascalCase = 2,
    snake_case = 3,
    SpaceSeparatedLowerCase = 4,
    KebabCaseLowerCase = 5,
    Default = 0,
};

class ServerOptions {
public:
    /// A command-line option: its name, an optional alias and what it does
    /// with its argument (none when the command line gives it none).
    class Parameter {
    public:
        using Action = std::function<void(ServerOptions&, const std::optional<std::string>&)>;
        using ActionWithoutArgument = std::function<void(ServerOptions&)>;

        /// A missing action fails with ArgumentNullException("action").
        Parameter(std::string name, std::optional<std::string> alias, Action action);
        /// The option takes no argument: one given fails with
        /// ArgumentException "Option NAME does not expect argument.".
        Parameter(std::string name, std::optional<std::string> alias, ActionWithoutArgument action);

        const std::string& Name() const noexcept { return name_; }
        const std::optional<std::string>& Alias() const noexcept { return alias_; }
        void Invoke(ServerOptions& options, const std::optional<std::string>& argument) const {
            action_(options, argument);
        }

    private:
        std::string name_;
        std::optional<std::string> alias_;
        Action action_;
    };

    /// The command-line reader: options are looked up by name and by alias
    /// (letter case counts; a later option with the same key wins).
    class Parser {
    public:
        explicit Parser(std::vector<Parameter> parameters);
        /// Applies the arguments in order; failures of an action propagate.
        void Run(ServerOptions& options, std::span<const char* const> arguments) const;

    private:
        std::vector<Parameter> parameters_;
        std::unordered_map<std::string, std::size_t> index_;
    };

    // Call-completion mode in the lowest bits, then the display flags.
    static constexpr int32_t CompletionShowNamespaceLabel = 0x10;
    static constexpr int32_t CompletionShowParameters = 0x20;
    static constexpr int32_t CompletionShowDeprecated = 0x40;
    static constexpr int32_t CompletionStrikeDeprecated = 0x80;
    static constexpr int32_t CompletionDocBlocks = 0x100;
    static constexpr int32_t DefaultCompletionFlags = 0x1F1;
    static constexpr int32_t DefaultInlayHintFlags = 0x21DF;
    /// The context value of a doc-block completion.
    static constexpr int32_t DocBlockContext = 0x800000;

    /// The server's own process id in decimal, set by the program entry.
    std::u16string ServerProcessId;
    std::u16string GetterSnippet = u"return {PROPERTY};";
    std::u16string SetterSnippet = u"{PROPERTY} = ${NAME};\nreturn {THIS};";
    /// Culture names ("en-US"); the default is the user-interface culture at start.
    std::u16string DefaultCulture = CultureAtStart();
    int32_t AutoImport = 1;
    int32_t AutoImportDocBlock = 2;
    /// The "php.docblock.*Snippet" settings, one per kind of generated
    /// block; replaced whole when one changes.
    std::shared_ptr<const quorvale::languageserver::utils::PHPDocSnippetSettings> DocBlockSnippets =
        std::make_shared<const quorvale::languageserver::utils::PHPDocSnippetSettings>();
    int32_t InlayHintFlags = DefaultInlayHintFlags;
    NamingConvention Naming = NamingConvention::camelCase;
    ReferencesScope References = ReferencesScope::Any;
    int32_t CompletionFlags = DefaultCompletionFlags;
    int32_t PhpDocColorMode = 0;
    int32_t DiagnosticsFilesPerTurn = 512;
    /// How long the worker loop waits for a message when it has nothing else
    /// to do before it takes its periodic turn; 0 or less waits until a
    /// message comes.
    int32_t IdleWaitMilliseconds = 2000;
    /// How long a code-action, code-lens or inlay-hint request waits before
    /// its handler starts, so that a burst of edits is answered once; the
    /// wait holds no pool thread and a cancellation ends it. Read when the
    /// handlers are registered.
    int32_t CodeActionPauseMilliseconds = 250;
    int32_t CodeLensPauseMilliseconds = 250;
    int32_t InlayHintPauseMilliseconds = 500;
    ClientIDE Ide = ClientIDE::Unknown;
    bool Debug = false;
    bool ComposerNodes = true;
    bool HoverParameters = true;
    bool HoverParametersFullName = false;
    bool HoverFullName = false;
    bool HoverContainingClass = true;
    bool HoverDocumentation = true;
    bool InlayHintInsertOnDoubleClick = true;
    bool QuillmindPreSelect = true;
    bool SortUsesCaseSensitive = false;
    bool CodeActionsEnabled = true;
    std::optional<int32_t> Parallelism;
    /// Shared by copies of the options: the server and its handlers see one set.
    std::shared_ptr<ServerFormattingOptions> Formatting = std::make_shared<ServerFormattingOptions>();

    /// Creates the options with their defaults and applies the command line.
    /// "version" prints the program's name and version and ends the process
    /// with exit code 0; a bad argument fails (FormatException,
    /// ArgumentException).
    static ServerOptions ParseFromArguments(std::span<const char* const> arguments);
    /// The six options of the command line.
    static Parser CreateCommandLineParser();
    /// "quorvale-php 0.1.0": what "version" prints.
    static std::string ProgramNameAndVersion();

    /// The doc-block mode for the doc-block context unless it is 0 (default),
    /// otherwise the general mode.
    int32_t ResolveAutoImport(int32_t context) const noexcept;
    /// 17, plus 32 for grouped imports, plus 4 for case-sensitive sorting.
    int32_t SortUsesFlags() const noexcept;
    /// The culture of "vantorix.language": the default one for no text, an
    /// empty text, "en" or a text that names no culture.
    std::u16string ResolveCulture(const std::optional<std::u16string>& language) const;
    /// Makes the language's culture the process's documentation culture,
    /// which the library's texts are looked up in.
    void SetLanguageId(const std::optional<std::u16string>& language);
    /// The process's documentation culture.
    static std::u16string CurrentCulture();

    /// The auto-import mode a setting text names.
    static int32_t ParseAutoImport(const std::optional<std::u16string>& text);

private:
    static std::u16string CultureAtStart();
};

} // namespace quorvale::php::languageserver
