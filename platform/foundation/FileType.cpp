/*
 * Settles a file's type from its name and then lets its content overrule that. fileTypeExtension
 * lower-cases the extension, folds aliases through knownExtensions and, for file URLs, prefers
 * what typeOfBytes finds. mimeTypeForFileTypeExtension expects that folded result: given "jpg"
 * rather than "jpeg" it falls back to application/octet-stream.
 */
#include "platform/foundation/FileType.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>

#include "platform/foundation/PDFContent.h"

namespace foundation {
namespace {

// Each extension the system knows, with the one that names its type.
const std::map<std::string, std::string, std::less<>>& knownExtensions() {
    static const std::map<std::string, std::string, std::less<>> table = {
        {"pdf", "pdf"},   {"png", "png"},   {"jpg", "jpeg"},   {"jpeg", "jpeg"}, {"txt", "txt"},
        {"text", "txt"},  {"html", "html"}, {"htm", "html"},   {"xhtml", "xhtml"}, {"zip", "zip"},
    };
    return table;
}

// The type the file's first bytes show, when they show one.
std::optional<std::string> typeOfBytes(const std::string& path) {
    if (pdfContentOfFile(path) == PDFContent::pdf) return "pdf";
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, 8> start{};
    // A file shorter than eight bytes fails the read, yet gcount still tells how many arrived, and
    // three are enough for the JPEG test. A file that cannot be opened has a count of 0 and ends
    // here.
    if (!file.read(reinterpret_cast<char*>(start.data()), start.size()) && file.gcount() < 3) return std::nullopt;
    constexpr std::array<unsigned char, 8> kPNG{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (file.gcount() == static_cast<std::streamsize>(start.size()) && start == kPNG) return "png";
    if (start[0] == 0xff && start[1] == 0xd8 && start[2] == 0xff) return "jpeg";
    return std::nullopt;
}

}  // namespace

std::string fileTypeExtension(const URL& url) {
    std::string extension = url.pathExtension();
    // The unsigned char parameter matters: tolower is undefined for negative values, which
    // non-ASCII bytes can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (const auto known = knownExtensions().find(extension); known != knownExtensions().end())
        extension = known->second;
    // A PNG named "photo.txt" comes out as "png"; with other URLs the name alone decides.
    if (url.isFileURL()) {
        if (auto shown = typeOfBytes(url.path())) return *shown;
    }
    return extension;
}

std::string mimeTypeForFileTypeExtension(const std::string& extension) {
    static const std::map<std::string, const char*, std::less<>> types = {
        {"html", "text/html"}, {"xhtml", "application/xhtml+xml"}, {"txt", "text/plain"},
        {"pdf", "application/pdf"}, {"png", "image/png"}, {"jpeg", "image/jpeg"},
    };
    const auto it = types.find(extension);
    return it == types.end() ? "application/octet-stream" : it->second;
}

}  // namespace foundation
