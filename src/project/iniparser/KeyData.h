// One key of an INI section: its name, value and the comment lines before it.
#pragma once

#include <string>
#include <vector>

namespace quorvale::iniparser {

class KeyData {
public:
    /// An empty name fails with an argument error "key name can not be empty".
    explicit KeyData(std::u16string keyName);

    const std::u16string& KeyName() const noexcept { return keyName_; }
    const std::u16string& Value() const noexcept { return value_; }
    void SetValue(std::u16string value) { value_ = std::move(value); }
    const std::vector<std::u16string>& Comments() const noexcept { return comments_; }
    std::vector<std::u16string>& Comments() noexcept { return comments_; }

    KeyData Clone() const { return *this; }

private:
    std::u16string keyName_;
    std::u16string value_;
    std::vector<std::u16string> comments_;
};

} // namespace quorvale::iniparser
