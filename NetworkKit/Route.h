#pragma once
// One server call: where it goes, the method, its own headers, what the body is made of and
// whether redirects are followed. asURLRequest() turns it into a request for the environment
// current at that moment.
#include <memory>
#include <optional>
#include <string>

#include "NetworkKit/ParameterEncoder.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/http/HTTPHeaders.h"
#include "platform/http/Request.h"

namespace kestrova {

struct ConnectRefreshTokenForm;
struct TokenToSessionForm;
struct GetConnectionInfoForm;
struct ConfigForm;
struct SavePushTokenForm;

namespace HTTPMethod {
inline constexpr const char* get = "GET";
inline constexpr const char* post = "POST";
inline constexpr const char* put = "PUT";
inline constexpr const char* patch = "PATCH";
inline constexpr const char* delete_ = "DELETE";
inline constexpr const char* head = "HEAD";
}  // namespace HTTPMethod

enum class RedirectHandler { follow, doNotFollow };

inline constexpr const char* kIdempotencyKeyHeader = "Idempotency-Key";

// What the body is made of.
class HttpTask {
public:
    enum class Kind { requestEncodable, uploadFile, requestPlain };

    template <coding::Encodable T>
    static HttpTask requestEncodable(T value, std::shared_ptr<const ParameterEncoder> encoder) {
        HttpTask task(Kind::requestEncodable);
        task.encodable_ = std::make_shared<const EncodableBox>(std::move(value));
        task.encoder_ = std::move(encoder);
        return task;
    }
    // Builds a request without a body; nothing in the pipeline uploads it.
    static HttpTask uploadFile(foundation::URL fileURL) {
        HttpTask task(Kind::uploadFile);
        task.fileURL_ = std::move(fileURL);
        return task;
    }
    static HttpTask requestPlain() { return HttpTask(Kind::requestPlain); }

    Kind kind() const { return kind_; }
    const EncodableBox* encodable() const { return encodable_.get(); }
    const std::shared_ptr<const ParameterEncoder>& encoder() const { return encoder_; }
    const std::optional<foundation::URL>& fileURL() const { return fileURL_; }

private:
    explicit HttpTask(Kind kind) : kind_(kind) {}
    Kind kind_;
    std::shared_ptr<const EncodableBox> encodable_;
    std::shared_ptr<const ParameterEncoder> encoder_;
    std::optional<foundation::URL> fileURL_;
};

class Route {
public:
    // Which server, and how the URL is formed.
    class Base {
    public:
        enum class Kind { full, thirdParty, connect, apiGateway, monolith, innoTools, unleash };

        // The URL as given; the route's path is not used.
        static Base full(foundation::URL url) { return Base(Kind::full, std::move(url)); }
        // The given base with the path appended.
        static Base thirdParty(foundation::URL baseURL) { return Base(Kind::thirdParty, std::move(baseURL)); }
        // The roots of the current environment, the path appended.
        static Base connect() { return Base(Kind::connect); }
        static Base apiGateway() { return Base(Kind::apiGateway); }
        static Base monolith() { return Base(Kind::monolith); }
        static Base innoTools() { return Base(Kind::innoTools); }
        static Base unleash() { return Base(Kind::unleash); }

        Kind kind() const { return kind_; }
        // The payload of full and thirdParty.
        const std::optional<foundation::URL>& url() const { return url_; }
        // The base URL now: the payload, or the current environment's root.
        foundation::URL baseURL() const;

    private:
        explicit Base(Kind kind, std::optional<foundation::URL> url = std::nullopt)
            : kind_(kind), url_(std::move(url)) {}
        Kind kind_;
        std::optional<foundation::URL> url_;
    };

    Route(Base base, std::string path, std::string method, std::optional<http::HTTPHeaders> headers, HttpTask task,
          RedirectHandler redirect)
        : base_(std::move(base)),
          path_(std::move(path)),
          method_(std::move(method)),
          headers_(std::move(headers)),
          task_(std::move(task)),
          redirect_(redirect) {}

    const Base& base() const { return base_; }
    const std::string& path() const { return path_; }
    const std::string& method() const { return method_; }
    const std::optional<http::HTTPHeaders>& headers() const { return headers_; }
    const HttpTask& task() const { return task_; }
    RedirectHandler redirect() const { return redirect_; }

    // The same call carrying `key` in its Idempotency-Key header: every send of one create (an
    // experience, an application, a sign-up) carries the same key, until one gets a definite
    // answer, so that the platform stores one record however many sends reached it. The key names
    // the create and nothing else, so logs may show it.
    Route carryingIdempotencyKey(const foundation::UUID& key) const;

    // The request for the current environment, with a 60-second timeout. Throws
    // ParameterEncodingError when the body cannot be encoded (nothing else fails).
    http::Request asURLRequest() const;

    // Calls of the authentication flow.
    static Route refreshToken(const ConnectRefreshTokenForm& form);
    static Route tokenToSession(const TokenToSessionForm& form);
    static Route getConnectionInfo(const GetConnectionInfoForm& form);
    // Calls of the config service.
    static Route config(const ConfigForm& form);
    static Route savePushToken(const SavePushTokenForm& form);

private:
    Base base_;
    std::string path_;
    std::string method_;
    std::optional<http::HTTPHeaders> headers_;
    HttpTask task_;
    RedirectHandler redirect_;
};

}  // namespace kestrova
