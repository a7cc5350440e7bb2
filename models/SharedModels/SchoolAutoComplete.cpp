/*
 * Maps a school and its nested records to and from keyed wire data. Decoding descends from the
 * school into the career centre and into SchoolConf, which in turn reads InnoSchoolConf; encoding
 * follows the same path with the same keys. Missing flags and a missing domain list become false
 * and empty, so a decoded school written out again can be more explicit than its source. Decoding
 * errors rise to the caller, except from the configuration branch, where the school catches them.
 */
#include "models/SharedModels/SchoolAutoComplete.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

SchoolAutoComplete SchoolAutoComplete::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto id = c.decode<std::string>("id");
    auto name = c.decode<std::string>("name");
    auto uuid = c.decode<foundation::UUID>("uuid");
    auto shortName = c.decodeIfPresent<std::string>("shortName");
    auto logoUrl = c.decodeIfPresent<foundation::URL>("logoUrl");
    auto allowMultipleCurriculums = c.decodeIfPresent<bool>("allowMultipleCurriculums").value_or(false);
    auto intranet = c.decodeIfPresent<bool>("intranet").value_or(false);
    auto hasSso = c.decodeIfPresent<bool>("hasSso").value_or(false);
    auto hasCourses = c.decodeIfPresent<bool>("hasCourses").value_or(false);
    auto validEmailDomains = c.decodeIfPresent<std::vector<std::string>>("validEmailDomains");
    auto termsAndConditions = c.decodeIfPresent<std::string>("termsAndConditions");
    auto organizationDomain = c.decode<std::string>("organizationDomain");
    auto entityColor = c.decodeIfPresent<std::string>("entityColor");
    // Optional as a whole, but once present it must decode: a centre without an id fails the
    // school.
    auto mainCareerCenter = c.decodeIfPresent<MainCareerCenter>("mainCareerCenter");
    // The one member whose failure the school absorbs: a configuration it cannot read is dropped.
    std::optional<SchoolConf> schoolConf;
    // Only DecodingError is caught, so an exception of another kind, a failed allocation for
    // example, still leaves decode.
    try {
        schoolConf = c.decodeIfPresent<SchoolConf>("schoolConf");
    } catch (const coding::DecodingError&) {
        schoolConf.reset();
    }
    auto qzConnectHasSso = c.decodeIfPresent<bool>("qzConnectHasSso").value_or(false);
    auto country = c.decodeIfPresent<std::string>("country");

    // Filled by position. Four flags stand in a row here, and exchanging two of them, say intranet
    // and hasSso, would still compile.
    return SchoolAutoComplete{
        std::move(id), std::move(name), uuid, std::move(shortName), std::move(logoUrl), allowMultipleCurriculums,
        intranet, hasSso, hasCourses, std::move(validEmailDomains).value_or(std::vector<std::string>{}),
        std::move(termsAndConditions), std::move(organizationDomain), std::move(entityColor),
        std::move(mainCareerCenter), schoolConf, qzConnectHasSso, std::move(country),
    };
}

void SchoolAutoComplete::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("name", name);
    c.encode("uuid", uuid);
    c.encodeIfPresent("shortName", shortName);
    c.encodeIfPresent("logoUrl", logoUrl);
    c.encode("allowMultipleCurriculums", allowMultipleCurriculums);
    c.encode("intranet", intranet);
    c.encode("hasSso", hasSso);
    c.encode("hasCourses", hasCourses);
    // Written even when empty, just as the flags are written when false.
    c.encode("validEmailDomains", validEmailDomains);
    c.encodeIfPresent("termsAndConditions", termsAndConditions);
    c.encode("organizationDomain", organizationDomain);
    c.encodeIfPresent("entityColor", entityColor);
    c.encodeIfPresent("mainCareerCenter", mainCareerCenter);
    // A configuration dropped on decoding is left out here, so the unreadable data is not passed
    // on.
    c.encodeIfPresent("schoolConf", schoolConf);
    c.encode("qzConnectHasSso", qzConnectHasSso);
    c.encodeIfPresent("country", country);
}

SchoolAutoComplete::MainCareerCenter SchoolAutoComplete::MainCareerCenter::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto uuid = c.decode<foundation::UUID>("uuid");
    auto id = c.decode<std::string>("id");
    return MainCareerCenter{uuid, std::move(id)};
}

void SchoolAutoComplete::MainCareerCenter::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("uuid", uuid);
    c.encode("id", id);
}

SchoolAutoComplete::SchoolConf SchoolAutoComplete::SchoolConf::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // The inner key is required: a SchoolConf record without it throws here, and the school then
    // ends up with no configuration.
    return SchoolConf{c.decode<InnoSchoolConf>("innoSchoolConf")};
}

void SchoolAutoComplete::SchoolConf::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("innoSchoolConf", innoSchoolConf);
}

SchoolAutoComplete::InnoSchoolConf SchoolAutoComplete::InnoSchoolConf::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // Each flag falls back on its own: a record holding only isTavinAccepted as true gives true,
    // false, false.
    const auto tavin = c.decodeIfPresent<bool>("isTavinAccepted").value_or(false);
    const auto orlenna = c.decodeIfPresent<bool>("isOrlennaAccepted").value_or(false);
    const auto quelm = c.decodeIfPresent<bool>("isQuelmAccepted").value_or(false);
    // The order must follow the fields, since all three are plain bools.
    return InnoSchoolConf{tavin, orlenna, quelm};
}

void SchoolAutoComplete::InnoSchoolConf::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("isTavinAccepted", isTavinAccepted);
    c.encode("isOrlennaAccepted", isOrlennaAccepted);
    c.encode("isQuelmAccepted", isQuelmAccepted);
}

}  // namespace kestrova
