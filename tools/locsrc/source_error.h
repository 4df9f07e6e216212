// The one error type of the locale-source readers: a message tied to the file
// and line it was found at. The readers throw it; the tools print what() and
// exit non-zero.
#pragma once

#include <stdexcept>
#include <string>

namespace tarnwick::locsrc {

class SourceError : public std::runtime_error {
  public:
    // line 0 means the error concerns the file as a whole (cannot be opened,
    // ends inside a section); what() is then "file: message".
    SourceError(std::string file, int line, const std::string &message)
        : std::runtime_error(format(file, line, message)), file_(std::move(file)), line_(line) {}

    const std::string &file() const noexcept { return file_; }
    int line() const noexcept { return line_; }

  private:
    static std::string format(const std::string &file, int line, const std::string &message) {
        return line > 0 ? file + ":" + std::to_string(line) + ": " + message
                        : file + ": " + message;
    }

    std::string file_;
    int line_;
};

}  // namespace tarnwick::locsrc
