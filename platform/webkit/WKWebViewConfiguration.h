#pragma once
// How a web view is set up before it is created.
#include <chrono>
#include <memory>

#include "platform/webkit/PDFText.h"
#include "platform/webkit/WKWebsiteDataStore.h"

namespace webkit {

// Plain-text patterns a page turns into tappable links (see DataDetectors.h).
enum class WKDataDetectorTypes : unsigned {
    none = 0,
    phoneNumber = 1u << 0,
    link = 1u << 1,
    address = 1u << 2,
};
inline WKDataDetectorTypes operator|(WKDataDetectorTypes a, WKDataDetectorTypes b) {
    return static_cast<WKDataDetectorTypes>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline bool contains(WKDataDetectorTypes set, WKDataDetectorTypes type) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(type)) != 0;
}

struct WKWebViewConfiguration {
    std::shared_ptr<WKWebsiteDataStore> websiteDataStore = WKWebsiteDataStore::defaultDataStore();
    WKDataDetectorTypes dataDetectorTypes = WKDataDetectorTypes::none;
    // The processor time the reader of a PDF's text gets (see PDFText.h).
    std::chrono::seconds pdfProcessorTime = kMaximumPDFProcessorTime;
};

}  // namespace webkit
