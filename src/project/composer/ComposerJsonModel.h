// The model of a composer.json and of vendor/composer/installed.json, as far
// as the project model reads them: installed packages, folder settings and
// the autoload rules, which stay a small JSON tree until they are asked for.
// Read-only: nothing here writes composer files. Models never change after
// reading and may be shared between threads.
#pragma once

#include "text/SharedString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes::project {

enum class ComposerJsonKind : uint8_t { Undefined, Object, Array, String, Number, True, False, Null };

/// One JSON value of a composer file, kept as read. The default value is
/// undefined (the member was absent).
class ComposerJsonElement {
public:
    struct Member;

    ComposerJsonElement() = default;
    static ComposerJsonElement MakeScalar(ComposerJsonKind kind, std::u16string text = {});
    static ComposerJsonElement MakeObject(std::vector<Member> members);
    static ComposerJsonElement MakeArray(std::vector<ComposerJsonElement> items);

    ComposerJsonKind Kind() const noexcept { return kind_; }
    bool IsDefined() const noexcept { return kind_ != ComposerJsonKind::Undefined; }
    /// An object's members in document order (empty for other kinds).
    const std::vector<Member>& Members() const noexcept;
    /// An array's items (empty for other kinds).
    const std::vector<ComposerJsonElement>& Items() const noexcept;
    /// A string's unescaped text; a number's source text; empty otherwise.
    const std::u16string& Text() const noexcept { return text_; }

private:
    ComposerJsonKind kind_ = ComposerJsonKind::Undefined;
    std::u16string text_;
    // Shared: copies of a model share their trees.
    std::shared_ptr<const std::vector<Member>> members_;
    std::shared_ptr<const std::vector<ComposerJsonElement>> items_;
};

struct ComposerJsonElement::Member {
    std::u16string Name;
    ComposerJsonElement Value;
};

/// A PSR-0 or PSR-4 autoload rule of a composer.json.
struct PsrRule {
    /// The namespace prefix as the JSON key reads after unescaping ("App\");
    /// empty for a fallback folder.
    text::SharedString Prefix;
    /// The folder relative to the composer.json, trimmed; for PSR-0 with the
    /// prefix's namespace part appended (the folder of that namespace).
    text::SharedString Path;
    /// 1 for PSR-0, 2 for PSR-4.
    int32_t Kind = 0;

    /// "'" + Prefix + "' => '" + Path + "'".
    std::u16string ToString() const;
    friend bool operator==(const PsrRule& a, const PsrRule& b) noexcept {
        return a.Kind == b.Kind && a.Prefix.View() == b.Prefix.View() && a.Path.View() == b.Path.View();
    }
};

/// "dist" of a package.
struct DistModel {
    text::SharedString Type;
    /// "type": "<Type>".
    std::u16string ToString() const;
};

/// One entry of "packages" or "packages-dev". Absent members are null.
struct PackageModel {
    text::SharedString Name;
    text::SharedString Version;
    std::optional<std::map<std::u16string, std::u16string>> Require;
    std::optional<std::map<std::u16string, std::u16string>> RequireDev;
    text::SharedString Type;
    std::optional<DistModel> Dist;
    /// The package folder relative to the folder holding installed.json.
    text::SharedString InstallPath;
    text::SharedString Description;
};

/// "config": the defaults hold for members the object lacks; a JSON null
/// member reads as null.
struct ConfigModel {
    text::SharedString VendorDir = text::SharedString::Make(u"vendor");
    text::SharedString BinDir = text::SharedString::Make(u"vendor/bin");
};

struct BamarniBinModel {
    text::SharedString TargetDirectory = text::SharedString::Make(u"vendor-bin");
};

/// The part of "extra" that is read.
struct ExtraModel {
    std::optional<BamarniBinModel> BamarniBin;
};

class PsrRuleEnumerator;

/// One composer.json, or one installed.json (either layout).
struct ComposerJsonModel {
    text::SharedString ContentHash;
    std::optional<std::vector<PackageModel>> Packages;
    std::optional<std::vector<PackageModel>> PackagesDev;
    std::optional<ConfigModel> Config;
    std::optional<ExtraModel> Extra;
    ComposerJsonElement Autoload;
    ComposerJsonElement AutoloadDev;

    /// The PSR rules of `Autoload`, then of `AutoloadDev`, each in document
    /// order, one per step. The enumerator refers to this model.
    PsrRuleEnumerator EnumeratePsrAutoloadRules() const;
    /// All of them at once.
    std::vector<PsrRule> PsrAutoloadRules() const;
};

/// Walks the "psr-4" and "psr-0" members of the autoload objects; entries of
/// other shapes are skipped one by one.
class PsrRuleEnumerator {
public:
    explicit PsrRuleEnumerator(const ComposerJsonModel& model) noexcept : model_(&model) {}
    bool MoveNext();
    const PsrRule& Current() const noexcept { return current_; }

private:
    bool Next(const ComposerJsonElement& autoload);

    const ComposerJsonModel* model_;
    int32_t part_ = 0;        // 0 Autoload, 1 AutoloadDev, 2 done
    std::size_t section_ = 0; // member of the autoload object
    std::size_t entry_ = 0;   // member of the psr object
    std::size_t item_ = 0;    // item of an array value
    PsrRule current_;
};

/// The member table of the composer files and the fixed reading options:
/// member names match ignoring ASCII case, comments are skipped, a trailing
/// comma is accepted, nesting deeper than 64 fails, unknown members are
/// skipped whole, and a value of the wrong kind fails the whole document.
class ComposerJsonModelContext {
public:
    ComposerJsonModelContext() = delete;

    static constexpr int kMaxDepth = 64;

    /// One `ComposerJsonModel` from UTF-8 text. False with a message on a JSON
    /// or shape error; true with a null model for the literal null.
    static bool ReadModel(std::string_view utf8, std::shared_ptr<const ComposerJsonModel>& model, std::string& error);
    /// A bare array of packages (installed.json of the older layout).
    static bool ReadPackageList(std::string_view utf8, std::optional<std::vector<PackageModel>>& packages,
                                std::string& error);
};

} // namespace quorvale::php::nodes::project
