// Which PHP runtime an environment stands for.
#pragma once

#include "text/Unicode.h"
#include "text/Version.h"

#include <optional>
#include <string>

namespace quorvale::php::nodes::environments {

struct PhpEnvironmentId {
    std::u16string Name;
    /// Empty stands for PHP.
    std::u16string LanguageName;
    std::optional<text::Version> PhpVersion;

    /// The language is PHP: no language name, or "php" in any ASCII case.
    bool IsPhp() const noexcept { return LanguageName.empty() || text::EqualsIgnoreAsciiCase(LanguageName, u"php"); }

    friend bool operator==(const PhpEnvironmentId&, const PhpEnvironmentId&) = default;
};

} // namespace quorvale::php::nodes::environments
