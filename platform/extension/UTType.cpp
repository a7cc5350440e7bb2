/*
 * Answers questions about type identifiers from fixed tables. The conformance test walks a graph
 * of direct parents and looks for the wanted identifier among the ancestors it collects. The two
 * filename functions use tables of their own, built on first use, and do not consult the graph.
 */
#include "platform/extension/UTType.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace extension {

namespace {

// Each known type with the types it directly conforms to.
const std::map<std::string, std::vector<std::string>, std::less<>>& parents() {
    static const std::map<std::string, std::vector<std::string>, std::less<>> table = {
        {kUTTypeItem, {}},
        {kUTTypeContent, {kUTTypeItem}},
        {kUTTypeData, {kUTTypeItem}},
        {kUTTypeCompositeContent, {kUTTypeContent}},
        {kUTTypeURL, {kUTTypeData}},
        {kUTTypeFileURL, {kUTTypeURL}},
        {kUTTypeText, {kUTTypeData, kUTTypeContent}},
        {kUTTypePlainText, {kUTTypeText}},
        {kUTTypeHTML, {kUTTypeText}},
        {kUTTypeImage, {kUTTypeData, kUTTypeContent}},
        {kUTTypePNG, {kUTTypeImage}},
        {kUTTypeJPEG, {kUTTypeImage}},
        {kUTTypePDF, {kUTTypeData, kUTTypeCompositeContent}},
        {kUTTypeZipArchive, {kUTTypeData}},
        {kUTTypeFolder, {kUTTypeItem}},
    };
    return table;
}

}  // namespace

std::vector<std::string> UTTypeConformance(std::string_view type) {
    // The list is both the result and the queue of types still to expand. For com.adobe.pdf it
    // grows by public.data and public.composite-content, then public.item from the first and
    // public.content from the second; public.content's own parent, public.item, is already there
    // and is not added again.
    std::vector<std::string> found{std::string(type)};
    // Goes by index because push_back may reallocate the list and would invalidate iterators.
    for (size_t i = 0; i < found.size(); ++i) {
        const auto it = parents().find(found[i]);
        // An unknown identifier stays in the list without ancestors, so it conforms to itself
        // only.
        if (it == parents().end()) continue;
        for (const auto& parent : it->second) {
            if (std::find(found.begin(), found.end(), parent) == found.end()) found.push_back(parent);
        }
    }
    return found;
}

bool UTTypeConformsTo(std::string_view type, std::string_view conformsTo) {
    const auto all = UTTypeConformance(type);
    return std::find(all.begin(), all.end(), conformsTo) != all.end();
}

std::string UTTypeForFilenameExtension(std::string_view extension) {
    std::string lower(extension);
    // Takes unsigned char because std::tolower is undefined for negative values, which a plain
    // char can hold for bytes outside ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::map<std::string, const char*, std::less<>> byExtension = {
        {"pdf", kUTTypePDF},  {"png", kUTTypePNG},        {"jpg", kUTTypeJPEG}, {"jpeg", kUTTypeJPEG},
        {"txt", kUTTypePlainText}, {"text", kUTTypePlainText}, {"html", kUTTypeHTML}, {"htm", kUTTypeHTML},
        {"zip", kUTTypeZipArchive},
    };
    // The extension is expected without its dot: "PDF" is found, while ".pdf" falls back to
    // public.data.
    const auto it = byExtension.find(lower);
    return it == byExtension.end() ? std::string(kUTTypeData) : std::string(it->second);
}

std::string UTTypePreferredFilenameExtension(std::string_view type) {
    static const std::map<std::string, const char*, std::less<>> preferred = {
        {kUTTypePDF, "pdf"},       {kUTTypePNG, "png"},   {kUTTypeJPEG, "jpeg"},
        {kUTTypePlainText, "txt"}, {kUTTypeHTML, "html"}, {kUTTypeZipArchive, "zip"},
    };
    // Matches the exact type without trying its ancestors, so public.text gives an empty string
    // although public.plain-text gives "txt".
    const auto it = preferred.find(type);
    return it == preferred.end() ? std::string() : std::string(it->second);
}

}  // namespace extension
