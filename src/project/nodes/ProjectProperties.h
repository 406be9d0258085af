// The vocabulary of a project's own settings: typed keys with defaults and
// validators, the table of known keys, and the one read operation.
#pragma once

#include "project/InvariantText.h"

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::nodes::project {

// The name is all a storage or the key table sees of a key. The value type exists only in
// `PropertyKey<T>`, so keys with different value types can stand in one list of base pointers.
class IPropertyKey {
public:
    virtual ~IPropertyKey() = default;
    virtual const std::u16string& Name() const noexcept = 0;
};

/// A setting key; keys compare by name, ordinal ignoring case.
template <class T>
class PropertyKey : public IPropertyKey {
public:
    using DefaultFunction = std::function<T()>;
    using Validator = std::function<void(const T&)>;

    // Both functions may be empty: without a default function the default is `T{}`, and without a
    // validator no value is refused. The default is not run through the validator here or in
    // `DefaultValue`.
    explicit PropertyKey(std::u16string name, DefaultFunction defaultValue = nullptr, Validator validator = nullptr)
        : name_(std::move(name)), default_(std::move(defaultValue)), validator_(std::move(validator)) {}

    const std::u16string& Name() const noexcept override { return name_; }
    /// The default function's result, or the value type's empty value.
    T DefaultValue() const { return default_ ? default_() : T{}; }
    /// Fails with an argument error when the value is not acceptable.
    void Validate(const T& value) const {
        // Calling an empty `std::function` throws `std::bad_function_call`, so a key without a
        // validator has to skip the call.
        if (validator_)
            validator_(value);
    }
    bool HasValidator() const noexcept { return static_cast<bool>(validator_); }

    // Only names count: keys with different value types or defaults are equal when their names
    // differ at most in case. The right side is the base class, so a typed key can be compared
    // with an entry of `All()`.
    friend bool operator==(const PropertyKey& a, const IPropertyKey& b) noexcept {
        return utils::EqualsIgnoreCase(a.Name(), b.Name());
    }
    // Folds case as `operator==` does; equal keys must give equal hashes, so the two have to
    // change together.
    std::size_t Hash() const noexcept { return utils::HashIgnoreCase(name_); }

private:
    std::u16string name_;
    DefaultFunction default_;
    Validator validator_;
};

/// The store of one project's settings.
class IProjectSettingsStorage {
public:
    virtual ~IProjectSettingsStorage() = default;
    /// The stored value (of the key's value type), or an empty `std::any`.
    virtual std::any GetProperty(const IPropertyKey& key) const = 0;
};

struct ProjectProperties {
    // In each of these enums, the enumerator numbered 0 is what `T{}` yields. It is therefore the
    // result for a key without a default function, and for a storage that holds no value.
    enum class StartActionEnum { CurrentPage = 0, SpecificPage = 1, StartUrl = 2, DontOpenPage = 3 };
    enum class PublishEventEnum { None = 0, BeforeRun = 1, AfterSave = 2, AfterChange = 3 };
    enum class DebugMappingMethodEnum { Automatic = 0, Manual = 1 };
    enum class LaravelComponentDisplay { None = 0, KebabCase = 1, Original = 2, Both = 3 };

    /// "Never", "Before run", "On save", "On file change (including external changes)".
    static const char* DisplayText(PublishEventEnum value) noexcept;

    static const PropertyKey<bool> SaveServerSettingsInUserFile;
    static const PropertyKey<std::u16string> ProjectTypeGuids;
    static const PropertyKey<std::u16string> RootNamespace;
    static const PropertyKey<std::u16string> Runtime;
    static const PropertyKey<std::u16string> RuntimeVersion;
    static const PropertyKey<std::u16string> EnvName;
    static const PropertyKey<std::u16string> RuntimePath;
    static const PropertyKey<std::u16string> WebRoot;
    static const PropertyKey<std::u16string> IncludePath;
    static const PropertyKey<std::u16string> EnvVars;
    static const PropertyKey<bool> ShortOpenTag;
    static const PropertyKey<std::u16string> StartupFile;
    static const PropertyKey<StartActionEnum> StartAction;
    static const PropertyKey<std::u16string> SpecificPageValue;
    static const PropertyKey<std::u16string> StartUrlValue;
    static const PropertyKey<int32_t> PHPDevPort;
    static const PropertyKey<std::u16string> PHPDevHostName;
    static const PropertyKey<bool> PHPDevRouting;
    static const PropertyKey<bool> PHPDevAutoPort;
    static const PropertyKey<std::u16string> IISProjectUrl;
    static const PropertyKey<int32_t> IISExpressSecurePort;
    static const PropertyKey<int32_t> IISExpressPort;
    static const PropertyKey<bool> IISExpressSslEnabled;
    static const PropertyKey<std::u16string> CommandLineArguments;
    static const PropertyKey<std::u16string> InterpreterArguments;
    static const PropertyKey<std::u16string> WorkingDirectory;
    static const PropertyKey<int32_t> CustomXdebugPort;
    static const PropertyKey<std::u16string> CustomServerUrl;
    static const PropertyKey<PublishEventEnum> PublishEvent;
    static const PropertyKey<std::u16string> PublishBeforeDebugProfile;
    static const PropertyKey<bool> SilverlightDebugging;
    static const PropertyKey<bool> NativeDebugger;
    static const PropertyKey<DebugMappingMethodEnum> DebugMappingMethod;
    static const PropertyKey<std::vector<std::u16string>> DebugPathMapping;
    static const PropertyKey<std::u16string> IdeKey;
    static const PropertyKey<std::u16string> SmartyDelimiter;
    static const PropertyKey<LaravelComponentDisplay> Laravel_ComponentDisplay;

    /// The 37 keys in table order.
    static const std::vector<const IPropertyKey*>& All();
};

// The `void` functions have no result to report with, so a refusal can reach the caller only as an
// exception. `ValidateNotEmpty` also needs a parameter name, so it fits `PropertyKey::Validator`
// only through a wrapper.
struct ProjectPropertiesValidation {
    static void ValidateNamespace(const std::optional<std::u16string>& value);
    static void ValidateUrl(const std::u16string& value);
    static void ValidateHostName(const std::u16string& value);
    static void ValidatePort(int32_t value);
    static void ValidateSmartyDelimiter(const std::u16string& value);
    static void ValidateNotEmpty(const std::optional<std::u16string>& value, const char* paramName);
};

struct ProjectPropertiesMappingValidation {
    static void ValidateDebugPathMapping(const std::vector<std::u16string>& mappings);
    // Unlike the list overload, this one judges a single pair and reports through its result and
    // `error`.
    static bool ValidateDebugPathMapping(std::string& error, const std::optional<std::u16string>& localPath,
                                         const std::optional<std::u16string>& remotePath);
    static bool FilePathHasInvalidChars(const std::optional<std::u16string>& path);
    static bool FilePathHasWildcardChars(const std::optional<std::u16string>& path);
};

struct ProjectPropertiesExtensions {
    /// The folder's stored value, or the key's default when the folder or its
    /// storage is absent. `Folder` offers `Settings()` giving a storage pointer.
    template <class Folder, class T>
    static T GetSetting(const Folder* folder, const PropertyKey<T>& key) {
        // `Settings()` should return a pointer to `IProjectSettingsStorage` itself. A pointer to a
        // derived class would match this folder template better than the storage overload and be
        // treated as a folder again.
        return GetSetting(folder ? folder->Settings() : nullptr, key);
    }
    template <class T>
    static T GetSetting(const IProjectSettingsStorage* storage, const PropertyKey<T>& key) {
        if (!storage)
            return key.DefaultValue();
        std::any value = storage->GetProperty(key);
        // The pointer form of `any_cast` gives null instead of throwing when the value is empty or
        // of another type. The type must match exactly: a stored `int64_t` is not found for an
        // `int32_t` key.
        if (const T* typed = std::any_cast<T>(&value))
            return *typed;
        // The storage exists but has no usable value, so the key's default function is not asked:
        // an `int32_t` key gives 0 here even if its default function would return another number.
        return T{};
    }
    // Chosen for a literal `nullptr`, from which no folder type can be deduced; it answers as a
    // null storage does.
    template <class T>
    static T GetSetting(std::nullptr_t, const PropertyKey<T>& key) {
        return key.DefaultValue();
    }
};

} // namespace quorvale::php::nodes::project
