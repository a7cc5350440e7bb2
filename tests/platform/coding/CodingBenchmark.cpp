// Decoding a large RPC answer (500 job ads with HTML descriptions, about 2 MB) into records,
// against simdjson's own DOM parse of the same bytes.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/coding/Coding.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

namespace {

// Seconds are required, while absent nanoseconds count as 0. The feed's start_date relies on this:
// it has seconds only.
struct Timestamp {
    std::int64_t seconds = 0;
    std::int32_t nanos = 0;
    static Timestamp decode(const coding::Decoder& decoder) {
        auto c = decoder.container();
        return {c.decode<std::int64_t>("seconds"), c.decodeIfPresent<std::int32_t>("nanos").value_or(0)};
    }
};

// Only the country is required. An element without it throws while decoding, and this is how the
// feed produces entries for the lenient list to drop.
struct Location {
    std::string country;
    std::optional<std::string> state, city, subState;
    static Location decode(const coding::Decoder& decoder) {
        auto c = decoder.container();
        return {c.decode<std::string>("country"), c.decodeIfPresent<std::string>("state"),
                c.decodeIfPresent<std::string>("city"), c.decodeIfPresent<std::string>("subState")};
    }
};

// Turns a failure to decode one element into an empty value, so one bad element does not fail the
// whole list. Only DecodingError is caught, and other exceptions pass through. A vector of these
// keeps one entry for each element, failed ones included, so its size says nothing about how many
// decoded.
template <class T>
struct Safe {
    std::optional<T> value;
    static Safe decode(const coding::Decoder& decoder) {
        Safe safe;
        try {
            safe.value = decoder.singleValueContainer().decode<T>();
        } catch (const coding::DecodingError&) {
        }
        return safe;
    }
};

enum class ApplyType { unspecified, twoClicksApply, fastApply, external };
// Pairs each number in the JSON with its case. The feed's apply_type of 2 becomes fastApply.
inline constexpr std::array kApplyTypes{coding::RawCase<ApplyType>{0, ApplyType::unspecified},
                                        coding::RawCase<ApplyType>{1, ApplyType::twoClicksApply},
                                        coding::RawCase<ApplyType>{2, ApplyType::fastApply},
                                        coding::RawCase<ApplyType>{3, ApplyType::external}};
}  // namespace
// A specialisation has to be declared in a namespace that encloses the template's own, so the
// unnamed namespace is closed before this line and opened again after it.
template <> struct coding::Codable<ApplyType> : coding::RawValueCodable<kApplyTypes> {};
namespace {

// A record with the mix that makes decoding costly: strings, URLs, UUIDs, nested objects and
// lists, some required and some optional.
struct JobAd {
    std::string companyName, contractType;
    Timestamp firstActivatedAt;
    std::string locationInfo;
    std::optional<foundation::URL> offerUrl;
    std::string title;
    foundation::UUID id;
    std::string workExperience;
    bool privateOffer = false;
    std::optional<std::int64_t> contractDuration;
    std::optional<std::string> positionCategory;
    std::optional<Timestamp> startDate;
    std::optional<std::string> employmentType;
    std::optional<foundation::URL> companyUrl;
    std::optional<std::string> companyBusinessType;
    std::optional<foundation::URL> companyLogo;
    std::optional<foundation::UUID> companyId;
    std::vector<int> matchedCriteria;
    std::optional<foundation::URL> qzWebsiteOfferUrl;
    std::optional<std::string> description;
    std::vector<Location> locationObjects;
    // Has no default value, so it is unset until decode fills it from a required key.
    ApplyType applyType;
    int applyFormat = 0;
    bool isArchived = false;
    int status = 0;
    std::optional<Timestamp> stateUpdateTime;
    bool isPartner = false;
    std::optional<std::string> remoteType;

    // Keys are written in camel case and rely on the decoder to convert the feed's snake case, so
    // company_name is found as companyName. A missing required key throws. Optional fields stay
    // empty, and plain ones with a fallback take false, 0 or an empty list.
    static JobAd decode(const coding::Decoder& decoder) {
        auto c = decoder.container();
        JobAd ad;
        ad.companyName = c.decode<std::string>("companyName");
        ad.contractDuration = c.decodeIfPresent<std::int64_t>("contractDuration");
        ad.contractType = c.decode<std::string>("contractType");
        ad.firstActivatedAt = c.decode<Timestamp>("firstActivatedAt");
        ad.locationInfo = c.decode<std::string>("locationInfo");
        ad.offerUrl = c.decodeIfPresent<foundation::URL>("offerUrl");
        ad.privateOffer = c.decodeIfPresent<bool>("privateOffer").value_or(false);
        ad.startDate = c.decodeIfPresent<Timestamp>("startDate");
        ad.title = c.decode<std::string>("title");
        ad.id = c.decode<foundation::UUID>("id");
        ad.positionCategory = c.decodeIfPresent<std::string>("positionCategory");
        ad.employmentType = c.decodeIfPresent<std::string>("employmentType");
        ad.companyUrl = c.decodeIfPresent<foundation::URL>("companyUrl");
        ad.companyBusinessType = c.decodeIfPresent<std::string>("companyBusinessType");
        ad.companyLogo = c.decodeIfPresent<foundation::URL>("companyLogo");
        ad.workExperience = c.decode<std::string>("workExperience");
        ad.companyId = c.decodeIfPresent<foundation::UUID>("companyId");
        ad.matchedCriteria = c.decodeIfPresent<std::vector<int>>("matchedCriteria").value_or(std::vector<int>{});
        // The key differs from the member's name: it matches qz_offer_page in the feed.
        ad.qzWebsiteOfferUrl = c.decodeIfPresent<foundation::URL>("qzOfferPage");
        ad.description = c.decodeIfPresent<std::string>("description");
        // Decodes leniently and then keeps only the elements that succeeded. In every 25th ad the
        // second location has no country, so one of its two locations remains.
        for (auto& location : c.decodeIfPresent<std::vector<Safe<Location>>>("locationObjects").value_or(std::vector<Safe<Location>>{}))
            if (location.value) ad.locationObjects.push_back(std::move(*location.value));
        ad.applyType = c.decode<ApplyType>("applyType");
        ad.applyFormat = c.decodeIfPresent<int>("applyFormat").value_or(0);
        ad.isArchived = c.decodeIfPresent<bool>("isArchived").value_or(false);
        ad.status = c.decodeIfPresent<int>("status").value_or(0);
        ad.stateUpdateTime = c.decodeIfPresent<Timestamp>("stateUpdateTime");
        ad.isPartner = c.decodeIfPresent<bool>("isPartner").value_or(false);
        ad.remoteType = c.decodeIfPresent<std::string>("remoteType");
        return ad;
    }
};

// The list and the token are both required, but each ad is wrapped on its own, so a broken ad
// leaves an empty entry instead of failing the feed.
struct Feed {
    std::vector<Safe<JobAd>> jobAds;
    std::string nextPageToken;
    static Feed decode(const coding::Decoder& decoder) {
        auto c = decoder.container();
        return {c.decode<std::vector<Safe<JobAd>>>("jobAds"), c.decode<std::string>("nextPageToken")};
    }
};

// Fills the text from the right, four bits at a time, so short values keep their leading zeros and
// digits beyond the width are lost. For hex(26, 4) the low bits give 10, written "a", then 1, then
// zeros: "001a".
std::string hex(unsigned value, int width) {
    static const char* digits = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 15];
    return text;
}

std::string makeFeed(int count) {
    std::string description;
    while (description.size() < 3200) {
        description += "<p>Rejoignez une \\u00e9quipe <strong>engag\\u00e9e</strong> pour construire des outils "
                       "utilis\\u00e9s par des millions d'\\u00e9tudiants.</p><ul><li>Stack moderne</li>"
                       "<li>T\\u00e9l\\u00e9travail partiel</li></ul>\\n";
    }
    std::string json = "{\"job_ads\":[";
    for (int i = 0; i < count; ++i) {
        // The product wraps at 32 bits, which is well defined for unsigned numbers and spreads the
        // leading digits. For i = 1 it gives 9e3779b1-1234-4abc-8def-000000000001. The last group
        // is the index itself, so no two ads share an id.
        std::string uuid = hex(static_cast<unsigned>(i) * 2654435761u, 8) + "-1234-4abc-8def-" + hex(static_cast<unsigned>(i), 12);
        if (i > 0) json += ',';
        json += "{\"company_name\":\"Entreprise " + std::to_string(i) + "\",\"contract_type\":\"CDI\","
                "\"first_activated_at\":{\"seconds\":1680674828,\"nanos\":500000000},"
                "\"location_info\":\"Paris, France\",\"offer_url\":\"https://jobs.example.com/offers/" + std::to_string(i) +
                "\",\"title\":\"D\\u00e9veloppeur\\u00b7se backend\",\"id\":\"" + uuid + "\","
                "\"work_experience\":\"0-2 ans\",\"private_offer\":false,\"contract_duration\":12,"
                "\"position_category\":\"Tech\",\"start_date\":{\"seconds\":1693526400},"
                "\"employment_type\":\"Temps plein\",\"company_url\":\"https://example.com\","
                "\"company_business_type\":\"SaaS\",\"company_logo\":\"https://cdn.example.com/logo/" + std::to_string(i) +
                ".png\",\"company_id\":\"" + uuid + "\",\"matched_criteria\":[1,2,4],"
                "\"qz_offer_page\":\"https://www.example.com/offres/" + std::to_string(i) + "\","
                "\"description\":\"" + description + "\","
                "\"location_objects\":[{\"country\":\"France\",\"city\":\"Paris\",\"state\":\"IDF\"}," +
                // now and then an element the lenient list drops
                (i % 25 == 0 ? "{\"city\":\"Lyon\"}" : "{\"country\":\"France\",\"city\":\"Lyon\"}") + "],"
                "\"apply_type\":2,\"apply_format\":1,\"is_archived\":false,\"status\":3,"
                "\"state_update_time\":{\"seconds\":1690000000,\"nanos\":0},\"is_partner\":true,\"remote_type\":\"Hybride\"}";
    }
    json += "],\"next_page_token\":\"abc\"}";
    return json;
}

// Built on the first call and then shared, so both decoding benchmarks read the same bytes. They
// call it before their timing loop, which keeps the building out of the measured time.
const std::string& feedText() {
    static const std::string text = makeFeed(500);
    return text;
}

void BM_SimdjsonDomParse(benchmark::State& state) {
    const std::string& text = feedText();
    // Kept outside the loop so that its buffers are reused from one iteration to the next.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        // The last argument lets the parser copy the text into a buffer with the padding it needs,
        // because a std::string does not promise any. That copy is part of the measured time.
        auto document = parser.parse(text.data(), text.size(), true);
        benchmark::DoNotOptimize(document.error());
    }
    // Total bytes over all iterations, from which the library works out a rate that can be
    // compared between the two benchmarks.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdjsonDomParse)->Unit(benchmark::kMicrosecond);

void BM_DecodeFeedSnakeCase(benchmark::State& state) {
    const std::string& text = feedText();
    coding::JSONDecoder decoder;
    // Without this the camel case keys in the decode functions would not match the feed's names,
    // and the required ones would throw.
    decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
    decoder.dateDecodingStrategy = coding::DateDecodingStrategy::iso8601();
    // Declared outside the loop so that the last result can be checked once the timing is over.
    Feed feed;
    for (auto _ : state) {
        // Freeing the previous feed is not decoding, and the DOM parse it is compared with frees nothing.
        state.PauseTiming();
        // Assigning an empty feed frees the ads of the round before while the clock is stopped.
        // Otherwise the assignment from decode would free them inside the measured part.
        feed = Feed{};
        state.ResumeTiming();
        feed = decoder.decode<Feed>(std::string_view(text));  // copied for padding, as the DOM parse is
        benchmark::DoNotOptimize(feed);
    }
    // The size alone proves little, since failed ads still take a place in the list. The last
    // entry must also hold a value, or the benchmark would be timing failures.
    if (feed.jobAds.size() != 500 || !feed.jobAds.back().value) state.SkipWithError("feed did not decode");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeFeedSnakeCase)->Unit(benchmark::kMicrosecond);

// Measures writing strings that need escaping: each of the 100 tokens contains a quotation mark,
// which JSON cannot hold as it stands.
void BM_EncodeLocations(benchmark::State& state) {
    struct Form {
        std::string appVersion = "2.4.0";
        std::vector<std::string> pageTokens = std::vector<std::string>(100, "token/with\"quote");
        // Writes the members under camel case keys, which the encoder's strategy turns into
        // app_version and page_tokens.
        void encode(coding::Encoder& encoder) const {
            auto c = encoder.container();
            c.encode("appVersion", appVersion);
            c.encode("pageTokens", pageTokens);
        }
    };
    coding::JSONEncoder encoder;
    encoder.keyEncodingStrategy = coding::KeyEncodingStrategy::convertToSnakeCase();
    Form form;
    // The encoder and the form are made once, so the loop times the encoding and the building of
    // its text. Passing the result on keeps the compiler from removing the work.
    for (auto _ : state) benchmark::DoNotOptimize(encoder.encodeToString(form));
}
BENCHMARK(BM_EncodeLocations)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies the main function that runs the benchmarks registered above.
BENCHMARK_MAIN();
