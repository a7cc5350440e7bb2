#pragma once
// Whether the bytes taken as a PDF are one, judged as PDF readers judge a file: by the "%PDF-"
// header, which they look for within the first 1024 bytes (a few writers put bytes before it).
// A name ending in ".pdf" says nothing about what a file holds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/foundation/Data.h"

namespace foundation {

enum class PDFContent { pdf, empty, notPDF };

// How far into the bytes the header is looked for.
inline constexpr std::size_t kPDFHeaderWindow = 1024;

PDFContent pdfContent(const std::uint8_t* bytes, std::size_t size);
inline PDFContent pdfContent(const Data& data) { return pdfContent(data.data(), data.size()); }
// Reads the file's first bytes only; a file that cannot be read is not a PDF.
PDFContent pdfContentOfFile(const std::filesystem::path& path);
// The Base64 form picked documents travel in: only its start is decoded. Text that is not Base64
// is not a PDF.
PDFContent pdfContentOfBase64(std::string_view base64);

}  // namespace foundation
