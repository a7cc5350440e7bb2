#pragma once
// Uniform type identifiers: the names a share request gives its items by ("com.adobe.pdf",
// "public.file-url"), the conformance between them, and the type of a file by its extension.
// Only the types a share can carry here are known; an unknown identifier conforms to itself only.
#include <string>
#include <string_view>
#include <vector>

namespace extension {

inline constexpr const char* kUTTypeItem = "public.item";
inline constexpr const char* kUTTypeContent = "public.content";
inline constexpr const char* kUTTypeCompositeContent = "public.composite-content";
inline constexpr const char* kUTTypeData = "public.data";
inline constexpr const char* kUTTypeURL = "public.url";
inline constexpr const char* kUTTypeFileURL = "public.file-url";
inline constexpr const char* kUTTypeText = "public.text";
inline constexpr const char* kUTTypePlainText = "public.plain-text";
inline constexpr const char* kUTTypeHTML = "public.html";
inline constexpr const char* kUTTypeImage = "public.image";
inline constexpr const char* kUTTypePNG = "public.png";
inline constexpr const char* kUTTypeJPEG = "public.jpeg";
inline constexpr const char* kUTTypePDF = "com.adobe.pdf";
inline constexpr const char* kUTTypeZipArchive = "public.zip-archive";
inline constexpr const char* kUTTypeFolder = "public.folder";

// True when `type` is `conformsTo` or one of its ancestors is (a PDF is data, data is an item).
bool UTTypeConformsTo(std::string_view type, std::string_view conformsTo);

// The identifiers `type` conforms to, itself first, then its ancestors breadth first.
std::vector<std::string> UTTypeConformance(std::string_view type);

// The type of a file by its name's extension, compared without case ("CV.PDF" is a PDF); a name
// without a known extension is plain data.
std::string UTTypeForFilenameExtension(std::string_view extension);

// The extension files of that type are named with ("pdf"), or "" for a type without one.
std::string UTTypePreferredFilenameExtension(std::string_view type);

}  // namespace extension
