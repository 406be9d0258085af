#pragma once
// Times one of PHP's own passes over a list of files in a PHP process of its
// own (bench/php/time_over_files.php), for benchmarks that quote a ratio to PHP.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace quorvale::bench {

struct PhpPassTime {
    bool Measured = false;
    double Seconds = 0; // median of the rounds
    unsigned long long Bytes = 0;
    unsigned long long Files = 0;

    double MegabytesPerSecond() const { return Seconds > 0 ? static_cast<double>(Bytes) / 1e6 / Seconds : 0; }
};

// `mode` is "token_get_all" or "token_parse"; `rounds` 0 keeps the script's default.
inline PhpPassTime TimePhpPass(const char* mode, const std::vector<std::string>& files, int rounds = 0) {
    namespace fs = std::filesystem;
    auto list = fs::temp_directory_path() / ("qv-php-pass-" + std::to_string(::getpid()) + ".lst");
    {
        std::ofstream out(list);
        for (const auto& f : files)
            out << f << '\n';
    }
    std::string command = "php -d memory_limit=-1 " + std::string(QV_SOURCE_DIR) + "/bench/php/time_over_files.php " +
                          mode + " " + list.string();
    if (rounds > 0)
        command += " " + std::to_string(rounds);
    PhpPassTime time;
    {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        time.Measured = pipe && std::fscanf(pipe.get(), "%lf %llu %llu", &time.Seconds, &time.Bytes, &time.Files) == 3 &&
                        time.Seconds > 0;
    }
    std::error_code ignored;
    fs::remove(list, ignored);
    return time;
}

} // namespace quorvale::bench
