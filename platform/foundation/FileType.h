#pragma once
// What a file is, as the system tells it, for every reader of a picked or shared file (the picker,
// the share sheet's attachments, the web view's preview): by its name's extension in any case
// (scanners and phones write "SCAN.PDF"), and by its first bytes where the name says nothing or
// says another type than the bytes do (a PDF's "%PDF-" header, a PNG's or a JPEG's signature).
// Bytes that show none of these leave the name's word standing: a text renamed ".pdf" is still
// offered as a PDF, and the readers that open it say it holds none.
#include <string>

#include "platform/foundation/URL.h"

namespace foundation {

// The file's type as the lower-case extension that names it ("pdf", "png", "jpeg", "txt"); the
// name's own extension, lower-cased, when neither it nor the bytes name a known type; "" when the
// file has no extension and its bytes show no known type. The bytes are read only from a file URL.
std::string fileTypeExtension(const URL& url);

// The media type of a file's type as fileTypeExtension names it; application/octet-stream for
// one it does not know.
std::string mimeTypeForFileTypeExtension(const std::string& extension);

}  // namespace foundation
