/*
 * Classifies bytes, a file or Base64 text by searching the opening bytes for the PDF header; the
 * file and Base64 forms extract that opening and pass it to the byte form.
 */
#include "platform/foundation/PDFContent.h"

#include <algorithm>
#include <fstream>
#include <string_view>

namespace foundation {

PDFContent pdfContent(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return PDFContent::empty;
    constexpr std::string_view header = "%PDF-";
    // The whole five-byte header must fit in the window, so it can start at offset 1019 at the
    // latest.
    const std::string_view window(reinterpret_cast<const char*>(bytes), std::min(size, kPDFHeaderWindow));
    return window.find(header) == std::string_view::npos ? PDFContent::notPDF : PDFContent::pdf;
}

PDFContent pdfContentOfFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return PDFContent::notPDF;
    char buffer[kPDFHeaderWindow];
    file.read(buffer, sizeof buffer);
    // A file shorter than the buffer sets eofbit and failbit but not badbit, so its gcount() bytes
    // are still judged.
    if (file.bad()) return PDFContent::notPDF;
    return pdfContent(reinterpret_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(file.gcount()));
}

PDFContent pdfContentOfBase64(std::string_view base64) {
    if (base64.empty()) return PDFContent::empty;
    // Whole groups of four characters cover the window: 1024 bytes are 1366 and a bit.
    constexpr std::size_t kCharacters = (kPDFHeaderWindow + 2) / 3 * 4;
    const auto start = Data::fromBase64(base64.substr(0, std::min(base64.size(), kCharacters)));
    if (!start) return PDFContent::notPDF;
    return pdfContent(*start);
}

}  // namespace foundation
