// Test helper: the process switched to a German locale, which writes
// decimals with "," and groups thousands with ".".
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace quorvale::testing {

// Switches the C and C++ global locales for the life of the object. Without a
// German locale on the machine, one is compiled into a temporary folder when
// localedef can do it.
class GermanLocale {
public:
    GermanLocale() {
        previousC_ = std::setlocale(LC_ALL, nullptr);
        if (!TrySet()) {
            folder_ = std::filesystem::temp_directory_path() / ("qv-locale-" + std::to_string(::getpid()));
            std::filesystem::create_directories(folder_);
            std::string command =
                "localedef -i de_DE -f UTF-8 '" + (folder_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
            if (std::system(command.c_str()) == 0) {
                ::setenv("LOCPATH", folder_.c_str(), 1);
                TrySet();
            }
        }
    }
    ~GermanLocale() {
        std::locale::global(previous_);
        std::setlocale(LC_ALL, previousC_.c_str());
        if (!folder_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(folder_, ec);
        }
    }
    bool Active() const noexcept { return active_; }

private:
    bool TrySet() {
        try {
            std::locale german("de_DE.UTF-8");
            std::locale::global(german); // also sets the C locale
            active_ = std::localeconv()->decimal_point[0] == ',';
        } catch (const std::runtime_error&) {
            active_ = false;
        }
        return active_;
    }

    std::locale previous_;
    std::string previousC_;
    std::filesystem::path folder_;
    bool active_ = false;
};

} // namespace quorvale::testing
