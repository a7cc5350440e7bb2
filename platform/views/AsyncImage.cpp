/*
 * Loads an image for a view and shows it by phase. Appearing or a changed URL calls start(), which
 * records a new Load in the view's state and hands the URL to the installed loader, or to the HTTP
 * one if none is set. The completion turns the result into a phase and writes it back to the
 * state, from which body() picks what to show.
 */
#include "platform/views/AsyncImage.h"

#include <memory>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/URL.h"
#include "platform/http/Session.h"
#include "platform/views/Primitives.h"
#include "platform/views/State.h"

namespace views {

namespace {

std::shared_ptr<void> loadOverHTTP(const std::string& url, std::function<void(ImageLoadResult)> completion) {
    auto parsed = foundation::URL::fromString(url);
    if (!parsed) {
        // Reported through the queue, so completion runs later and not inside this call.
        dispatch::DispatchQueue::main().async([completion] { completion({false, "", 0, "invalid URL"}); });
        return nullptr;
    }
    // One session for every image, made on first use and kept for the process.
    static auto* session = [] {
        http::SessionConfiguration configuration;
        configuration.queueLabel = "com.kestrova.views.images";
        return new http::Session(configuration);
    }();
    http::Request request(*parsed);
    request.headers.set("Accept", "image/*");
    auto task = session->dataTask(std::move(request), http::Validation::standard(), dispatch::DispatchQueue::main(),
                                  [completion](http::DataResponse answer) {
                                      ImageLoadResult result;
                                      if (answer.error) {
                                          result.error = answer.error->what();
                                      } else if (!answer.response) {
                                          result.error = "no answer";
                                      } else {
                                          auto type = answer.response->mimeType().value_or("");
                                          // rfind at position 0 is a prefix test: "image/png"
                                          // gives 0 and passes, "text/html" gives npos. An empty
                                          // body fails even under an image type.
                                          if (type.rfind("image/", 0) != 0 || answer.response->body.empty()) {
                                              result.error = "not an image (" + (type.empty() ? "no media type" : type) + ")";
                                          } else {
                                              result = {true, type, answer.response->body.size(), ""};
                                          }
                                      }
                                      completion(result);
                                  });
    task->resume();
    return task;
}

ImageLoader& loaderSlot() {
    static ImageLoader loader;
    return loader;
}

struct Load {
    std::string url;
    // Tells a fresh Load from one started for an empty URL, since both have an empty url.
    bool started = false;
    AsyncImagePhase phase;
    // Keeps the load running while it is the current one.
    std::shared_ptr<std::shared_ptr<void>> task;
};

void start(const State<Load>& state, const std::string& url) {
    // Appearing again with the same URL starts nothing, whether the earlier load is running, done
    // or failed.
    if (state->started && state->url == url) return;
    // An empty cell goes into the state before the loader runs and receives the handle afterwards.
    // A loader that calls back at once thus finds its URL in the state, and storing the handle
    // needs no second state write.
    auto task = std::make_shared<std::shared_ptr<void>>();
    state.set(Load{url, true, {}, task});
    auto completion = [state, url](ImageLoadResult result) {
        if (state->url != url) return;  // a newer URL took over
        AsyncImagePhase phase;
        if (result.ok) {
            phase.kind = AsyncImagePhase::Kind::success;
            phase.image = Image(url).recordModifier("imageData", {{"type", result.mediaType},
                                                                   {"bytes", std::to_string(result.bytes)}});
        } else {
            phase.kind = AsyncImagePhase::Kind::failure;
            phase.error = result.error;
        }
        state.set(Load{url, true, phase, nullptr});
    };
    auto& loader = loaderSlot();
    *task = loader ? loader(url, completion) : loadOverHTTP(url, completion);
}

struct AsyncImageView {
    std::string url;
    std::function<Node(const AsyncImagePhase&)> content;
    State<Load> load;

    Node body() const {
        const auto& current = *load;
        // Until start() has run for a changed URL the state still holds the old one, so content
        // gets the empty phase instead of the previous image.
        AsyncImagePhase phase = current.url == url ? current.phase : AsyncImagePhase{};
        Node shown = content ? content(phase) : phase.image;
        auto s = load;
        auto u = url;
        // Indexed by Kind, so the order must follow the enum.
        static const char* names[] = {"empty", "success", "failure"};
        return Group({shown})
            .onAppear([s, u] { start(s, u); })
            .onChange(url, [s, u] { start(s, u); })
            .recordModifier("AsyncImage", {{"url", url}, {"phase", names[static_cast<int>(phase.kind)]}});
    }
};

}  // namespace

Node AsyncImage(std::string url, std::function<Node(const AsyncImagePhase&)> content) {
    return Node(AsyncImageView{std::move(url), std::move(content), Load{}});
}

// Loads already started are not restarted; the new loader serves the next start().
void setImageLoader(ImageLoader loader) { loaderSlot() = std::move(loader); }

}  // namespace views
