/*
 * Reads Composer JSON from UTF-8 text into model records and package lists, and walks the PSR
 * autoload rules that a model holds. A ModelReader wraps one JsonReader per call: Start loads the
 * first token, the value methods begin on a value's first token and leave the reader on its last,
 * and Finish checks what follows the root. Failures travel up as false, with the message kept in
 * the reader until the context functions hand it out. The autoload sections are kept as generic
 * ComposerJsonElement trees rather than typed records. PsrRuleEnumerator interprets those trees
 * later, one rule per MoveNext, so an odd autoload entry is passed over there instead of failing
 * the read.
 */
#include "project/composer/ComposerJsonModel.h"

#include "support/JsonReader.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <string>
#include <utility>

namespace quorvale::php::nodes::project {

namespace {

using languageserver::jsonrpc::JsonReader;
using languageserver::jsonrpc::JsonReaderOptions;
using languageserver::jsonrpc::JsonTokenType;

// The function-local static gives Members a reference that stays valid after the call, whichever
// element was asked.
const std::vector<ComposerJsonElement::Member>& NoMembers() {
    static const std::vector<ComposerJsonElement::Member> empty;
    return empty;
}

const std::vector<ComposerJsonElement>& NoItems() {
    static const std::vector<ComposerJsonElement> empty;
    return empty;
}

// Narrows the view without copying, so the result points into the caller's text; a text of white
// space alone becomes empty.
std::u16string_view Trim(std::u16string_view text) noexcept {
    while (!text.empty() && text::IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && text::IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsSeparator(char16_t c) noexcept {
    return c == u'/' || c == u'\\';
}

/// The folder of a PSR-0 rule: the classes of namespace `ns` lie in their
/// namespace's folder below the configured one.
std::u16string JoinNamespaceFolder(std::u16string_view folder, std::u16string_view ns) {
    std::u16string result(folder);
    // Without a namespace the folder is returned as it stands, with no separator added.
    if (ns.empty())
        return result;
    // An empty folder gets no slash either, since a leading one would turn the relative path into
    // a rooted one. The backslashes inside the namespace are kept.
    if (!result.empty() && !IsSeparator(result.back()))
        result += u'/';
    result += ns;
    return result;
}

/// The namespace part of a PSR-0 prefix: up to its last backslash; nothing
/// when there is none or it is the first character.
std::u16string_view NamespacePart(std::u16string_view prefix) noexcept {
    std::size_t last = prefix.rfind(u'\\');
    if (last == std::u16string_view::npos || last == 0)
        return {};
    return prefix.substr(0, last);
}

// --- Reading ------------------------------------------------------------------------

JsonReaderOptions ReadingOptions() {
    JsonReaderOptions options;
    options.AllowTrailingCommas = true;
    // Finish scans the text after the root value by hand and accepts the same two kinds of comment
    // there, so this option and that scan have to agree.
    options.SkipComments = true;
    options.MaxDepth = ComposerJsonModelContext::kMaxDepth;
    return options;
}

/// Reads the records of the member table from one reader; the first error
/// stops everything and is kept as the message.
class ModelReader {
public:
    explicit ModelReader(std::string_view utf8) : reader_(utf8, ReadingOptions()) {}

    const std::string& Error() const noexcept { return error_; }

    /// Moves to the first token; false on an empty or malformed text.
    bool Start() { return Next(); }

    // Needs a successful Start, because it looks at the current token at once. A root of null is a
    // success that leaves the model null, so true alone does not promise a model. When a member
    // name occurs twice, the later value replaces the earlier one.
    bool ReadModel(std::shared_ptr<const ComposerJsonModel>& model) {
        model.reset();
        if (reader_.TokenType() == JsonTokenType::Null)
            return Finish();
        if (reader_.TokenType() != JsonTokenType::StartObject)
            return Fail("an object");
        auto result = std::make_shared<ComposerJsonModel>();
        // The record is filled through a non-const pointer here and handed out as const only after
        // the whole text has been accepted.
        bool ok = ReadObject([&](std::string_view name) {
            if (NameIs(name, "content-hash"))
                return ReadString(result->ContentHash);
            if (NameIs(name, "packages"))
                return ReadPackages(result->Packages);
            if (NameIs(name, "packages-dev"))
                return ReadPackages(result->PackagesDev);
            if (NameIs(name, "config"))
                return ReadConfig(result->Config);
            if (NameIs(name, "extra"))
                return ReadExtra(result->Extra);
            // Kept as a tree because a rule's value may be one folder or an array of folders;
            // PsrRuleEnumerator sorts that out.
            if (NameIs(name, "autoload"))
                return ReadElement(result->Autoload);
            if (NameIs(name, "autoload-dev"))
                return ReadElement(result->AutoloadDev);
            // An unknown value must be consumed whole. Otherwise ReadObject would take the tokens
            // inside a nested object or array for further member names of this one.
            return SkipValue();
        });
        // The trailing text is checked before the model is handed out, so a complete object
        // followed by stray data still yields no model.
        if (!ok || !Finish())
            return false;
        model = std::move(result);
        return true;
    }

    // Here the root is the package array itself, or null for no list. The packages are already
    // stored when Finish runs, so on trailing data this returns false with the list filled; the
    // calling context function clears it.
    bool ReadPackageList(std::optional<std::vector<PackageModel>>& packages) {
        return ReadPackages(packages) && Finish();
    }

private:
    bool Next() {
        if (reader_.Read())
            return true;
        // Read returns false both for malformed text and when no token is left; HasError tells the
        // two apart.
        if (reader_.HasError())
            return Report(reader_.ErrorMessage());
        return Report("The input does not contain any JSON tokens.");
    }

    /// After the root value only white space and comments may follow.
    bool Finish() {
        std::string_view rest = reader_.Source().substr(reader_.BytesConsumed());
        std::size_t i = 0;
        while (i < rest.size()) {
            char c = rest[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++i;
            } else if (rest.substr(i, 2) == "//") {
                std::size_t end = rest.find('\n', i);
                // A line comment that ends the text without a newline is complete, so the scan
                // jumps to the end.
                i = end == std::string_view::npos ? rest.size() : end + 1;
            } else if (rest.substr(i, 2) == "/*") {
                std::size_t end = rest.find("*/", i + 2);
                if (end == std::string_view::npos)
                    return FailAt(reader_.BytesConsumed() + i, "An unterminated comment follows the JSON value.");
                i = end + 2;
            } else {
                return FailAt(reader_.BytesConsumed() + i, "Unexpected data after the end of the JSON value.");
            }
        }
        return true;
    }

    // Only the name from the text is folded, and only in its ASCII letters, so the expected name
    // must be given in lower case: Packages-Dev matches packages-dev, but an expected name with a
    // capital would match nothing.
    static bool NameIs(std::string_view name, std::string_view expected) noexcept {
        if (name.size() != expected.size())
            return false;
        for (std::size_t i = 0; i < name.size(); ++i) {
            char a = name[i], b = expected[i];
            if (a >= 'A' && a <= 'Z')
                a = static_cast<char>(a - 'A' + 'a');
            if (a != b)
                return false;
        }
        return true;
    }

    /// Calls `member(name)` with the reader on each member's name; `member`
    /// leaves the reader on the value's last token.
    template <class F>
    bool ReadObject(F&& member) {
        // The name is copied out because the reader moves on to the value before member sees it.
        // Each nested ReadObject has its own buffer, so the view passed to member stays valid
        // while the value is read.
        std::string name;
        for (;;) {
            if (!Next())
                return false;
            if (reader_.TokenType() == JsonTokenType::EndObject)
                return true;
            // Escaped names are compared unescaped; plain ones as they stand.
            if (reader_.ValueIsEscaped())
                reader_.GetUtf8String(name);
            else
                name.assign(reader_.ValueSpan());
            // The order matters: member runs only once the reader stands on the value's first
            // token.
            if (!Next() || !member(std::string_view(name)))
                return false;
        }
    }

    bool SkipValue() {
        if (reader_.Skip())
            return true;
        // Skip can fail without a reader error, and the fallback text keeps the message from being
        // empty in that case.
        return Report(reader_.HasError() ? reader_.ErrorMessage() : "The JSON value is incomplete.");
    }

    // Null counts as no text and gives a default string. Another type fails the whole read:
    // "version": 2 ends with "Expected a string" and its position, not with a package lacking its
    // version.
    bool ReadString(text::SharedString& out) {
        switch (reader_.TokenType()) {
        case JsonTokenType::Null:
            out = {};
            return true;
        case JsonTokenType::String: {
            std::u16string value;
            reader_.GetString(value);
            out = text::SharedString::Make(value);
            return true;
        }
        default:
            return Fail("a string");
        }
    }

    /// Null (no record) or an object read member by member into a new record.
    template <class T, class F>
    bool ReadRecord(std::optional<T>& out, F&& member) {
        if (reader_.TokenType() == JsonTokenType::Null) {
            out.reset();
            return true;
        }
        if (reader_.TokenType() != JsonTokenType::StartObject)
            return Fail("an object");
        // Filled apart and moved out only after the closing brace, so a failure leaves the old
        // value alone, and a repeated member starts from a fresh record instead of merging into
        // the first.
        T record;
        if (!ReadObject([&](std::string_view name) { return member(record, name); }))
            return false;
        out = std::move(record);
        return true;
    }

    bool ReadStringMap(std::optional<std::map<std::u16string, std::u16string>>& out) {
        return ReadRecord(out, [&](std::map<std::u16string, std::u16string>& map, std::string_view name) {
            // A null value adds no entry and removes none: after "a": "1", a second "a": null
            // leaves "1".
            if (reader_.TokenType() == JsonTokenType::Null)
                return true;
            if (reader_.TokenType() != JsonTokenType::String)
                return Fail("a string");
            std::u16string value;
            reader_.GetString(value);
            // For a repeated name the last string wins. The names themselves are stored in their
            // own case, unlike the fixed member names that NameIs compares.
            map.insert_or_assign(text::Utf8ToUtf16(name), std::move(value));
            return true;
        });
    }

    bool ReadDist(std::optional<DistModel>& out) {
        return ReadRecord(out, [&](DistModel& dist, std::string_view name) {
            return NameIs(name, "type") ? ReadString(dist.Type) : SkipValue();
        });
    }

    // Expects the reader on the opening brace, which ReadPackages has checked. No member is
    // required, so a package without a name or version is still returned.
    bool ReadPackage(PackageModel& package) {
        return ReadObject([&](std::string_view name) {
            if (NameIs(name, "name"))
                return ReadString(package.Name);
            if (NameIs(name, "version"))
                return ReadString(package.Version);
            if (NameIs(name, "require"))
                return ReadStringMap(package.Require);
            if (NameIs(name, "require-dev"))
                return ReadStringMap(package.RequireDev);
            if (NameIs(name, "type"))
                return ReadString(package.Type);
            if (NameIs(name, "dist"))
                return ReadDist(package.Dist);
            if (NameIs(name, "install-path"))
                return ReadString(package.InstallPath);
            if (NameIs(name, "description"))
                return ReadString(package.Description);
            return SkipValue();
        });
    }

    // Null and an empty array differ in the result: null leaves no list, while [] gives a list
    // with no packages. One malformed package fails the whole list.
    bool ReadPackages(std::optional<std::vector<PackageModel>>& out) {
        if (reader_.TokenType() == JsonTokenType::Null) {
            out.reset();
            return true;
        }
        if (reader_.TokenType() != JsonTokenType::StartArray)
            return Fail("an array of packages");
        std::vector<PackageModel> packages;
        for (;;) {
            if (!Next())
                return false;
            JsonTokenType type = reader_.TokenType();
            if (type == JsonTokenType::EndArray)
                break;
            // A null entry names no package: there is nothing to keep.
            if (type == JsonTokenType::Null)
                continue;
            if (type != JsonTokenType::StartObject)
                return Fail("a package object");
            PackageModel package;
            if (!ReadPackage(package))
                return false;
            packages.push_back(std::move(package));
        }
        out = std::move(packages);
        return true;
    }

    bool ReadConfig(std::optional<ConfigModel>& out) {
        return ReadRecord(out, [&](ConfigModel& config, std::string_view name) {
            if (NameIs(name, "vendor-dir"))
                return ReadString(config.VendorDir);
            if (NameIs(name, "bin-dir"))
                return ReadString(config.BinDir);
            return SkipValue();
        });
    }

    bool ReadExtra(std::optional<ExtraModel>& out) {
        return ReadRecord(out, [&](ExtraModel& extra, std::string_view name) {
            if (!NameIs(name, "bamarni-bin"))
                return SkipValue();
            // The reader already stands on the value of the matched member, so the nested record
            // can be read directly from the current token.
            return ReadRecord(extra.BamarniBin, [&](BamarniBinModel& bin, std::string_view member) {
                return NameIs(member, "target-directory") ? ReadString(bin.TargetDirectory) : SkipValue();
            });
        });
    }

    /// The value at the current token as a tree; the nesting is bounded by
    /// the reader's depth limit.
    bool ReadElement(ComposerJsonElement& out) {
        switch (reader_.TokenType()) {
        case JsonTokenType::StartObject: {
            std::vector<ComposerJsonElement::Member> members;
            bool ok = ReadObject([&](std::string_view name) {
                ComposerJsonElement value;
                if (!ReadElement(value))
                    return false;
                // Members keep their order in the text and a repeated name is kept as a second
                // member, so the PSR rules come out in the order they were written.
                members.push_back({text::Utf8ToUtf16(name), std::move(value)});
                return true;
            });
            if (!ok)
                return false;
            out = ComposerJsonElement::MakeObject(std::move(members));
            return true;
        }
        case JsonTokenType::StartArray: {
            std::vector<ComposerJsonElement> items;
            for (;;) {
                if (!Next())
                    return false;
                if (reader_.TokenType() == JsonTokenType::EndArray)
                    break;
                // Next has already moved to the item's first token, so ReadElement starts on it,
                // and after a nested value it leaves the reader on the closing token.
                ComposerJsonElement item;
                if (!ReadElement(item))
                    return false;
                items.push_back(std::move(item));
            }
            out = ComposerJsonElement::MakeArray(std::move(items));
            return true;
        }
        case JsonTokenType::String: {
            std::u16string value;
            reader_.GetString(value);
            out = ComposerJsonElement::MakeScalar(ComposerJsonKind::String, std::move(value));
            return true;
        }
        case JsonTokenType::Number:
            // A number keeps its spelling, so 1.0 stays 1.0 and no digits are lost to a
            // conversion.
            out = ComposerJsonElement::MakeScalar(ComposerJsonKind::Number, text::Utf8ToUtf16(reader_.ValueSpan()));
            return true;
        case JsonTokenType::True:
            out = ComposerJsonElement::MakeScalar(ComposerJsonKind::True);
            return true;
        case JsonTokenType::False:
            out = ComposerJsonElement::MakeScalar(ComposerJsonKind::False);
            return true;
        case JsonTokenType::Null:
            out = ComposerJsonElement::MakeScalar(ComposerJsonKind::Null);
            return true;
        default:
            return Fail("a value");
        }
    }

    // Blames the start of the current token. The result is false like that of FailAt and Report,
    // so a caller can report and give up in one return statement.
    bool Fail(std::string_view expected) {
        return FailAt(reader_.TokenStartIndex(), "Expected " + std::string(expected));
    }

    /// A message with the line and column (1-based, in bytes) of `offset`.
    bool FailAt(std::size_t offset, std::string message) {
        std::string_view source = reader_.Source();
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < offset && i < source.size(); ++i) {
            if (source[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        if (!message.empty() && message.back() != '.')
            message += '.';
        return Report(message + " Line " + std::to_string(line) + ", column " + std::to_string(column) + ".");
    }

    bool Report(std::string message) {
        if (error_.empty())
            error_ = std::move(message);
        return false;
    }

    JsonReader reader_;
    std::string error_;
};

} // namespace

// --- ComposerJsonElement ------------------------------------------------------------------

ComposerJsonElement ComposerJsonElement::MakeScalar(ComposerJsonKind kind, std::u16string text) {
    ComposerJsonElement element;
    element.kind_ = kind;
    element.text_ = std::move(text);
    return element;
}

ComposerJsonElement ComposerJsonElement::MakeObject(std::vector<Member> members) {
    ComposerJsonElement element;
    element.kind_ = ComposerJsonKind::Object;
    // The list is const from here on and held through a shared pointer, so it cannot change under
    // those who share it.
    element.members_ = std::make_shared<const std::vector<Member>>(std::move(members));
    return element;
}

ComposerJsonElement ComposerJsonElement::MakeArray(std::vector<ComposerJsonElement> items) {
    ComposerJsonElement element;
    element.kind_ = ComposerJsonKind::Array;
    element.items_ = std::make_shared<const std::vector<ComposerJsonElement>>(std::move(items));
    return element;
}

const std::vector<ComposerJsonElement::Member>& ComposerJsonElement::Members() const noexcept {
    // Scalars and arrays have no member list, and callers get an empty one instead of a null to
    // test. An object without members looks the same here; Kind tells them apart.
    return members_ ? *members_ : NoMembers();
}

const std::vector<ComposerJsonElement>& ComposerJsonElement::Items() const noexcept {
    return items_ ? *items_ : NoItems();
}

// --- Texts ------------------------------------------------------------------------------------

std::u16string PsrRule::ToString() const {
    std::u16string text = u"'";
    text += Prefix.View();
    text += u"' => '";
    text += Path.View();
    text += u"'";
    return text;
}

std::u16string DistModel::ToString() const {
    std::u16string text = u"\"type\": \"";
    text += Type.View();
    text += u"\"";
    return text;
}

// --- PSR rules ----------------------------------------------------------------------------

PsrRuleEnumerator ComposerJsonModel::EnumeratePsrAutoloadRules() const {
    // Rules are built one at a time by MoveNext, so a caller that stops early does not pay for the
    // rest. PsrAutoloadRules collects them all.
    return PsrRuleEnumerator(*this);
}

std::vector<PsrRule> ComposerJsonModel::PsrAutoloadRules() const {
    std::vector<PsrRule> rules;
    PsrRuleEnumerator rule = EnumeratePsrAutoloadRules();
    while (rule.MoveNext())
        rules.push_back(rule.Current());
    return rules;
}

// Part 0 is autoload and part 1 is autoload-dev, so the rules of autoload come first. After the
// last rule part_ stays at 2 and further calls keep returning false.
bool PsrRuleEnumerator::MoveNext() {
    while (part_ < 2) {
        if (Next(part_ == 0 ? model_->Autoload : model_->AutoloadDev))
            return true;
        ++part_;
        // The positions belong to the tree just finished. Left as they were, section_ would start
        // the next tree behind its first sections and lose their rules.
        section_ = entry_ = item_ = 0;
    }
    return false;
}

bool PsrRuleEnumerator::Next(const ComposerJsonElement& autoload) {
    if (autoload.Kind() != ComposerJsonKind::Object)
        return false;
    const auto& sections = autoload.Members();
    // The loops have no start value because they resume where the last rule was found. Moving an
    // outer position on must set the inner ones back to zero, or the next section or entry would
    // be entered in its middle.
    for (; section_ < sections.size(); ++section_, entry_ = 0, item_ = 0) {
        const ComposerJsonElement::Member& section = sections[section_];
        if (section.Value.Kind() != ComposerJsonKind::Object)
            continue;
        // These names are compared exactly, so PSR-4 in capitals is not recognised. The kind is 2
        // for psr-4 and 1 for psr-0; other sections are passed over.
        int32_t kind = section.Name == u"psr-4" ? 2 : section.Name == u"psr-0" ? 1 : 0;
        if (kind == 0)
            continue;
        const auto& entries = section.Value.Members();
        for (; entry_ < entries.size(); ++entry_, item_ = 0) {
            const ComposerJsonElement::Member& entry = entries[entry_];
            const ComposerJsonElement* folder = nullptr;
            if (entry.Value.Kind() == ComposerJsonKind::Array) {
                const auto& items = entry.Value.Items();
                // item_ moves past an item before it is judged, so the next call goes on behind
                // it. For ["src", 5, "lib"] the first call stops at src with item_ 1, the second
                // skips 5 and stops at lib with item_ 3, and the third finds nothing and leaves
                // for the next entry.
                while (item_ < items.size() && !folder) {
                    const ComposerJsonElement& item = items[item_++];
                    if (item.Kind() == ComposerJsonKind::String)
                        folder = &item;
                }
            } else if (entry.Value.Kind() == ComposerJsonKind::String && item_ == 0) {
                // Marks the single folder as delivered. entry_ does not advance when a rule is
                // returned, so without this mark each call would return the same rule again.
                item_ = 1;
                folder = &entry.Value;
            }
            if (!folder)
                continue;
            // Only the folder is trimmed; the prefix is kept as written. An empty folder still
            // makes a rule, with an empty path under psr-4.
            std::u16string_view path = Trim(folder->Text());
            current_.Prefix = text::SharedString::Make(entry.Name);
            current_.Kind = kind;
            current_.Path = text::SharedString::Make(kind == 2 ? std::u16string(path)
                                                               : JoinNamespaceFolder(path, NamespacePart(entry.Name)));
            return true;
        }
    }
    return false;
}

// --- Reading ------------------------------------------------------------------------------

bool ComposerJsonModelContext::ReadModel(std::string_view utf8, std::shared_ptr<const ComposerJsonModel>& model,
                                         std::string& error) {
    ModelReader reader(utf8);
    // ReadModel needs a current token, so it runs only if Start found one. The error text is
    // written only on failure; after a success it still holds whatever the caller had in it.
    bool ok = reader.Start() && reader.ReadModel(model);
    if (!ok) {
        // If Start failed, ReadModel never ran, and a model left from an earlier call would
        // otherwise survive the failure.
        model.reset();
        error = reader.Error();
    }
    return ok;
}

bool ComposerJsonModelContext::ReadPackageList(std::string_view utf8,
                                               std::optional<std::vector<PackageModel>>& packages, std::string& error) {
    ModelReader reader(utf8);
    bool ok = reader.Start() && reader.ReadPackageList(packages);
    if (!ok) {
        // Needed even after the list was read completely, since the check of the trailing text
        // comes later and can still fail. On success the list may also be absent, when the root is
        // null.
        packages.reset();
        error = reader.Error();
    }
    return ok;
}

} // namespace quorvale::php::nodes::project
