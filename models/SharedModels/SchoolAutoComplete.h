/*
 * Declares a school as a nested set of plain value types, each able to decode, encode and compare
 * itself. The defaulted comparisons build on one another, so equality of two schools reaches down
 * to the flags of the innermost configuration. Optional members keep absence distinct, whereas
 * flags and the domain list fold it into false and empty.
 */
#pragma once
// One school as the platform describes it. Decoded from answers and encoded again when the
// profile is handed between the two programs.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/coding/Codable.h"

namespace kestrova {

struct SchoolAutoComplete {
    struct MainCareerCenter {
        foundation::UUID uuid;
        std::string id;

        static MainCareerCenter decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;

        bool operator==(const MainCareerCenter&) const = default;
    };

    // Default-constructed, it has all three flags false, the same result as decoding a record
    // without any of the keys.
    struct InnoSchoolConf {
        bool isTavinAccepted = false;
        bool isOrlennaAccepted = false;
        bool isQuelmAccepted = false;

        static InnoSchoolConf decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;

        bool operator==(const InnoSchoolConf&) const = default;
    };

    // Keeps the flags one level down because the wire nests them under a key of their own.
    struct SchoolConf {
        InnoSchoolConf innoSchoolConf;

        static SchoolConf decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;

        bool operator==(const SchoolConf&) const = default;
    };

    // Starts the positional order that SchoolAutoComplete::decode relies on; moving a field means
    // changing that list too.
    std::string id;
    std::string name;
    foundation::UUID uuid;
    std::optional<std::string> shortName;
    std::optional<foundation::URL> logoUrl;
    bool allowMultipleCurriculums = false;
    bool intranet = false;
    bool hasSso = false;
    bool hasCourses = false;
    std::vector<std::string> validEmailDomains;
    std::optional<std::string> termsAndConditions;
    std::string organizationDomain;
    std::optional<std::string> entityColor;
    std::optional<MainCareerCenter> mainCareerCenter;
    // A configuration that fails to decode is dropped, not an error of the school.
    std::optional<SchoolConf> schoolConf;
    bool qzConnectHasSso = false;
    std::optional<std::string> country;

    // Throws when id, name, uuid or organizationDomain is missing.
    static SchoolAutoComplete decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;

    bool operator==(const SchoolAutoComplete&) const = default;
};

}  // namespace kestrova
