// A temporary folder removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace quorvale::testing {

// Owns one folder for its lifetime; copying is deleted because two objects with one path would
// both remove it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-project-XXXXXX").string();
        // mkdtemp fills in the six X's in place, so it needs a writable string.
        path_ = mkdtemp(pattern.data());
        // Resolves links, which needs the folder to exist already.
        path_ = std::filesystem::canonical(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const noexcept { return path_; }
    std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

    /// Writes `text` to `relative`, creating its folders.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the path is returned.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::filesystem::path path_;
};

} // namespace quorvale::testing
