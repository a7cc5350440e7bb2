#pragma once
// An image loaded from a URL through the HTTP layer, shown by phase: while loading (empty), once
// loaded (success, with the image) and when loading failed (failure, with the reason). Loading
// starts when the view comes on screen and again when its URL changes.
#include <functional>
#include <memory>
#include <string>

#include "platform/views/Node.h"

namespace views {

struct AsyncImagePhase {
    enum class Kind { empty, success, failure };
    Kind kind = Kind::empty;
    Node image;         // success: the loaded image
    std::string error;  // failure: why
};

Node AsyncImage(std::string url, std::function<Node(const AsyncImagePhase&)> content);

// What a load gives: the bytes' media type and size, or an error.
struct ImageLoadResult {
    bool ok = false;
    std::string mediaType;
    size_t bytes = 0;
    std::string error;
};
// Loads one URL and calls back on the main queue; what it returns is kept while the load is
// the view's current one. The default sends a GET through an HTTP session of the view layer:
// an answer is an image when its status is 2xx and its media type image/*; anything else, or
// no answer, is a failure.
using ImageLoader =
    std::function<std::shared_ptr<void>(const std::string& url, std::function<void(ImageLoadResult)> completion)>;
void setImageLoader(ImageLoader loader);  // nullptr: back to the default

}  // namespace views
