// Decoding a home-feed answer (10 job ads, 2 shortlists) and a search answer (500 job ads with
// facets) through the network client's decoder, against simdjson's own DOM parse of the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <simdjson.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "models/SharedModels/JobAd.h"
#include "models/SharedModels/Safe.h"
#include "models/SharedModels/Shortlist.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/JSONDecoder.h"

namespace {

using namespace kestrova;

// Stand-ins for the job service's answers: the lists read leniently, as the service reads them.
struct FeedAnswer {
    std::vector<JobAd> jobAds;
    std::vector<Shortlist> shortlists;
    std::optional<std::string> nextPageToken;

    static FeedAnswer decode(const coding::Decoder& decoder) {
        auto c = decoder.container();
        auto jobAds = decodeSafeListIfPresent<JobAd>(c, "jobAds");
        auto shortlists = decodeSafeListIfPresent<Shortlist>(c, "shortlists");
        return FeedAnswer{std::move(jobAds), std::move(shortlists), c.decodeIfPresent<std::string>("nextPageToken")};
    }
};

struct Facets {
    using Counts = std::map<std::string, std::int64_t>;
    Counts positionCategories, companyCategories, companyBusinessTypes, contractTypes, locations, locales,
        startDates, studyLevels;

    static Facets decode(const coding::Decoder& decoder) {
        auto c = decoder.container();
        auto read = [&](const char* key) { return c.decodeIfPresent<Counts>(key).value_or(Counts{}); };
        return Facets{read("positionCategories"), read("companyCategories"), read("companyBusinessTypes"),
                      read("contractTypes"), read("locations"), read("locales"), read("startDates"),
                      read("studyLevels")};
    }
};

struct SearchAnswer {
    std::vector<JobAd> jobAds;
    std::optional<std::string> nextPageToken;
    std::int64_t totalSize = 0;
    std::optional<Facets> facets;

    static SearchAnswer decode(const coding::Decoder& decoder) {
        auto c = decoder.container();
        auto jobAds = decodeSafeListIfPresent<JobAd>(c, "jobAds");
        auto token = c.decodeIfPresent<std::string>("nextPageToken");
        auto total = c.decodeIfPresent<std::int64_t>("totalSize").value_or(0);
        return SearchAnswer{std::move(jobAds), std::move(token), total, c.decodeIfPresent<Facets>("facets")};
    }
};

const coding::JSONDecoder& wireDecoder() {
    static const coding::JSONDecoder decoder = [] {
        coding::JSONDecoder d;
        d.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
        d.dateDecodingStrategy = coding::DateDecodingStrategy::iso8601();
        return d;
    }();
    return decoder;
}

nlohmann::ordered_json loadTemplate(const char* name) {
    std::ifstream in(std::string(KESTROVA_TEST_DATA_DIR) + "/fixtures/" + name);
    if (!in) throw std::runtime_error(std::string("missing template ") + name);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::ordered_json::parse(text.str());
}

std::string uuidFor(std::uint32_t seed, std::uint32_t n) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08x-%04x-4%03x-8%03x-%012llx", seed, n & 0xffff, n % 0xfff,
                  (n * 7) % 0xfff, static_cast<unsigned long long>(n) * 2654435761ull % 0xffffffffffffull);
    return buffer;
}

// Variations of the template ad: their own ids, titles, companies, dates and description lengths.
nlohmann::ordered_json makeAds(const nlohmann::ordered_json& ad, int count, std::uint32_t seed) {
    static const char* companies[] = {"Maison Vernet", "Ferrovia", "Aerospatia", "Brasserie Aubrac", "Atelier Nord"};
    static const char* cities[] = {"Lyon", "Paris", "Toulouse", "Nantes", "Lille", "Bordeaux"};
    const std::string extraParagraph = "<p>" + ad["description"].get<std::string>().substr(0, 900) + "</p>";
    nlohmann::ordered_json ads = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        auto copy = ad;
        const auto n = static_cast<std::uint32_t>(i);
        copy["id"] = uuidFor(seed, n);
        copy["company_id"] = uuidFor(seed + 1, n % 37);
        copy["company_name"] = companies[i % 5];
        copy["title"] = ad["title"].get<std::string>() + " #" + std::to_string(i);
        copy["location_objects"][0]["city"] = cities[i % 6];
        copy["first_activated_at"]["seconds"] = 1709280000 + i * 3600;
        copy["start_date"]["seconds"] = 1717200000 + (i % 12) * 2592000;
        if (copy.contains("state_update_time")) copy["state_update_time"]["seconds"] = 1710000000 + i * 60;
        copy["status"] = i % 4;
        std::string description = ad["description"].get<std::string>();
        for (int extra = 0; extra < i % 3; ++extra) description += extraParagraph;
        copy["description"] = description;
        ads.push_back(std::move(copy));
    }
    return ads;
}

nlohmann::ordered_json makeFacets() {
    nlohmann::ordered_json facets;
    auto counts = [](int n, auto key) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (int i = 0; i < n; ++i) object[key(i)] = 500 - i * 3;
        return object;
    };
    facets["position_categories"] = counts(40, [](int i) { return uuidFor(0xfacefeed, static_cast<std::uint32_t>(i)); });
    facets["company_categories"] = counts(25, [](int i) { return "company-category-" + std::to_string(i); });
    facets["company_business_types"] = counts(6, [](int i) { return "business-" + std::to_string(i); });
    facets["contract_types"] = counts(8, [](int i) { return "CONTRACT_" + std::to_string(i); });
    facets["locations"] = counts(60, [](int i) { return "France::Auvergne-Rhône-Alpes::Rhône::Ville " + std::to_string(i); });
    facets["locales"] = counts(12, [](int i) { return std::string(1, static_cast<char>('a' + i)) + "x"; });
    facets["start_dates"] = counts(15, [](int i) { return "2024_" + std::to_string(10 + i); });
    facets["study_levels"] = counts(7, [](int i) { return "BAC_PLUS_" + std::to_string(i); });
    return facets;
}

// The members of every object either in the order of the template (which is the order in which
// the records read them, as a server writing its message fields in declaration order would send
// them) or sorted by name, which defeats any lookup that expects the reading order.
enum class MemberOrder { recordOrder, alphabetical };

std::string dump(const nlohmann::ordered_json& answer, MemberOrder order) {
    return order == MemberOrder::alphabetical ? nlohmann::json(answer).dump() : answer.dump();
}

std::string makeFeedAnswer(MemberOrder order) {
    nlohmann::ordered_json answer;
    answer["job_ads"] = makeAds(loadTemplate("bench_job_ad_template.json"), 10, 0x1000);
    answer["shortlists"] = makeAds(loadTemplate("bench_shortlist_template.json"), 2, 0x2000);
    answer["next_page_token"] = "eyJwYWdlIjoyLCJzZWVkIjoiZmVlZCJ9";
    return dump(answer, order);
}

std::string makeSearchAnswer(MemberOrder order) {
    nlohmann::ordered_json answer;
    answer["job_ads"] = makeAds(loadTemplate("bench_job_ad_template.json"), 500, 0x3000);
    answer["next_page_token"] = "eyJwYWdlIjoyLCJxdWVyeSI6Im1hcmtldGluZyJ9";
    answer["total_size"] = 4873;
    answer["facets"] = makeFacets();
    return dump(answer, order);
}

const std::string& feedAnswer(MemberOrder order) {
    static const std::string inRecordOrder = makeFeedAnswer(MemberOrder::recordOrder);
    static const std::string sorted = makeFeedAnswer(MemberOrder::alphabetical);
    return order == MemberOrder::recordOrder ? inRecordOrder : sorted;
}

const std::string& searchAnswer(MemberOrder order) {
    static const std::string inRecordOrder = makeSearchAnswer(MemberOrder::recordOrder);
    static const std::string sorted = makeSearchAnswer(MemberOrder::alphabetical);
    return order == MemberOrder::recordOrder ? inRecordOrder : sorted;
}

// simdjson's DOM parse of the same bytes in a loop of its own, with a parser whose buffers are
// already allocated: only for comparison with the interleaved measure below (x_simdjson_apart).
double simdjsonNanosPerParse(const std::string& text) {
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(text);
    (void)parser.parse(padded);  // warm-up and allocation
    int runs = 0;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::duration{};
    do {
        auto document = parser.parse(padded);
        benchmark::DoNotOptimize(document);
        ++runs;
        elapsed = std::chrono::steady_clock::now() - start;
    } while (elapsed < std::chrono::milliseconds(200));
    return std::chrono::duration<double, std::nano>(elapsed).count() / runs;
}

// Each iteration times one simdjson parse and then one decode of the same bytes, so that both see
// the same machine load and the same caches (the parse after the previous decode's records, the
// decode after the parse); a baseline taken in a loop of its own at another moment drifts with the
// load of the machine and runs with the input and its tape always hot. The previous answer is freed
// before either is timed.
template <class Answer>
void decodeAnswer(benchmark::State& state, const std::string& text, std::size_t expectedAds) {
    const auto first = wireDecoder().decode<Answer>(text);
    if (first.jobAds.size() != expectedAds) {
        state.SkipWithError("the generated answer lost job ads while decoding");
        return;
    }
    const double apart = simdjsonNanosPerParse(text);
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(text);
    (void)parser.parse(padded);
    auto parsing = std::chrono::steady_clock::duration{};
    auto decoding = std::chrono::steady_clock::duration{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto document = parser.parse(padded);
        benchmark::DoNotOptimize(document);
        const auto parsed = std::chrono::steady_clock::now();
        auto answer = wireDecoder().decode<Answer>(text);
        benchmark::DoNotOptimize(answer);
        const auto decoded = std::chrono::steady_clock::now();
        parsing += parsed - start;
        decoding += decoded - parsed;
    }
    const auto perRun = [&](std::chrono::steady_clock::duration total) {
        return std::chrono::duration<double, std::nano>(total).count() / static_cast<double>(state.iterations());
    };
    const double perAnswer = perRun(decoding);
    const double baseline = perRun(parsing);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["answer_bytes"] = static_cast<double>(text.size());
    state.counters["simdjson_parse_us"] = baseline / 1000.0;
    state.counters["decode_us"] = perAnswer / 1000.0;
    state.counters["x_simdjson"] = perAnswer / baseline;
    state.counters["x_simdjson_apart"] = perAnswer / apart;
    // 1: the text has no room for the parser's padding, so each decode copies it first (as it does
    // for a response body that happens to have none); the baseline parses a padded copy in place.
    state.counters["copied_for_padding"] = text.capacity() - text.size() < coding::detail::kParserPadding;
}

MemberOrder orderOf(const benchmark::State& state) { return static_cast<MemberOrder>(state.range(0)); }

void BM_DecodeFeedAnswer(benchmark::State& state) {
    decodeAnswer<FeedAnswer>(state, feedAnswer(orderOf(state)), 10);
}
void BM_DecodeSearchAnswer(benchmark::State& state) {
    decodeAnswer<SearchAnswer>(state, searchAnswer(orderOf(state)), 500);
}

void simdjsonParse(benchmark::State& state, const std::string& text) {
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(text);
    for (auto _ : state) {
        auto document = parser.parse(padded);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
void BM_SimdjsonParseFeedAnswer(benchmark::State& state) { simdjsonParse(state, feedAnswer(orderOf(state))); }
void BM_SimdjsonParseSearchAnswer(benchmark::State& state) { simdjsonParse(state, searchAnswer(orderOf(state))); }

// Argument 0: members in the records' reading order; 1: members sorted by name.
BENCHMARK(BM_DecodeFeedAnswer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimdjsonParseFeedAnswer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeSearchAnswer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimdjsonParseSearchAnswer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
