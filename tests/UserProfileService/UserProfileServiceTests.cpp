/*
 * Drives the live profile service against the local server and checks the returned values, the
 * published model and the requests the server logged. Calls normally go through run, which waits
 * for completion; two tests subscribe to a call by hand because they must act while its answer is
 * held at the server. Faults injected per path produce refusals, undecodable answers and a cut
 * connection. A recurring rule is that a failed call leaves the published model as it was, while a
 * successful command updates it.
 */
#include <chrono>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/UserProfileService/ProfileServiceFixture.h"
#include "tests/support/HeldAnswer.h"

using namespace kestrova;
using nlohmann::json;
using profiletest::ProfileServiceTest;
using profiletest::rpcPath;

namespace {

const std::string kGetProfile = rpcPath(1, "GetProfile");
const std::string kGetStudyLevel = rpcPath(2, "GetUserStudyLevel");
const std::string kCriteriaPath = rpcPath(1, "GetAvailableSearchCriteria");
const char* kNantes = "8E2D4C6B-1A3F-4E5D-9B7C-2A4C6E8F0B02";
const char* kLyon = "3B9F6A1E-52C4-4D0B-8A7E-1F2C3D4E5A01";

foundation::UUID uuid(const std::string& text) { return *foundation::UUID::fromString(text); }

// Collects what a never-failing publisher delivers, from whichever thread it delivers on.
template <class T>
struct Recorder {
    // Guards values, because a delivery may come from another thread while the test reads. Code
    // that reads values directly has to take it too.
    std::mutex mutex;
    std::vector<T> values;
    std::size_t size() {
        std::lock_guard lock(mutex);
        return values.size();
    }
};

// The callback shares ownership of the recorder, so a delivery has somewhere to go even after the
// test has dropped its own pointer. Tests hold the returned cancellable for as long as they want
// values.
template <class T>
reactive::AnyCancellable record(const reactive::AnyPublisher<T, reactive::Never>& publisher,
                                const std::shared_ptr<Recorder<T>>& recorder) {
    return publisher.sink([](reactive::Completion<reactive::Never>) {}, [recorder](T value) {
        std::lock_guard lock(recorder->mutex);
        recorder->values.push_back(std::move(value));
    });
}

}  // namespace

TEST_F(ProfileServiceTest, GetProfileJoinsTheStudyLevelAndPublishesEachDistinctModelOnce) {
    EXPECT_FALSE(service.profile());
    auto published = std::make_shared<Recorder<UserProfileModel>>();
    // Subscribed before there is a model: the count of zero shows that a missing model is not
    // delivered as an empty value.
    auto subscription = record(service.profilePublisher(), published);
    EXPECT_EQ(published->size(), 0u);

    // One getProfile makes two requests, for the profile and for the study level, yet a single
    // model comes out. The level is therefore joined before publishing, and a subscriber does not
    // see a first model without it.
    const auto first = run(service.getProfile());
    ASSERT_FALSE(first.failed());
    const UserProfile& profile = first.value();
    EXPECT_EQ(profile.email, testsupport::kDemoEmail);
    EXPECT_EQ(profile.firstName, "Camille");
    EXPECT_EQ(profile.experiences.size(), 2u);  // the seeded formation, association and sport entries are dropped
    EXPECT_EQ(profile.languages.size(), 3u);
    EXPECT_TRUE(profile.school.schoolConf->innoSchoolConf.isOrlennaAccepted);
    ASSERT_TRUE(service.profile());
    ASSERT_TRUE(service.profile()->studyLevel());
    EXPECT_EQ(service.profile()->studyLevel()->name, "Master 1");
    EXPECT_EQ(service.profile()->toUserProfile(), profile);
    for (const auto& path : {kGetProfile, kGetStudyLevel}) {
        ASSERT_EQ(count(path), 1u) << path;
        EXPECT_EQ(server().requests(path)[0].body, "{}");
    }

    ASSERT_FALSE(run(service.getProfile()).failed());
    EXPECT_EQ(published->size(), 1u) << "an equal model is not published again";

    // A late subscriber gets the current model at once.
    auto late = std::make_shared<Recorder<UserProfileModel>>();
    auto lateSubscription = record(service.profilePublisher(), late);
    EXPECT_EQ(late->size(), 1u);
}

TEST_F(ProfileServiceTest, AStudyLevelThatCannotBeReadLeavesTheModelWithoutOne) {
    // The level has a name but no id, so it fails to decode. The profile call still succeeds and
    // publishes a model, because a level may be missing from it.
    answerWith(kGetStudyLevel, 200, R"({"study_level":{"name":"Master 1"}})");
    const auto answered = run(service.getProfile());
    ASSERT_FALSE(answered.failed());
    ASSERT_TRUE(service.profile());
    EXPECT_FALSE(service.profile()->studyLevel());
    EXPECT_EQ(notifiedCount(), 1u);
    const auto entries = logs->entries(logging::Level::error);
    // The failure is expected in two places, once in monitoring and once in the log. The label,
    // file and function checked below are literal text, so changing them in the service breaks
    // this test.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "decoding failed");
    EXPECT_EQ(entries[0].metadata.count("error"), 1u);
    EXPECT_EQ(entries[0].label, "UserProfileService");
    EXPECT_EQ(entries[0].file, "UserProfileService/Live");
    EXPECT_EQ(entries[0].function, "live(network:monitoring:fileClient:keychain:)");

    // This time the level fails by status, not by bad JSON. The count includes the earlier report,
    // so staying at 1 means that nothing was added.
    answerWith(kGetStudyLevel, 500, R"({"code":13})");
    ASSERT_FALSE(run(service.getProfile()).failed());
    EXPECT_EQ(notifiedCount(), 1u) << "status failures are not reported";
}

TEST_F(ProfileServiceTest, AnUndecodableProfileFailsAndLeavesTheSubjectAlone) {
    ASSERT_FALSE(run(service.getProfile()).failed());
    const auto before = service.profile();
    // Just user_id is present, so decoding fails for the missing required keys. Unlike an
    // unreadable study level, this fails the whole call, and the model from the first read stays
    // published.
    answerWith(kGetProfile, 200, R"({"user_id":"6F1C2B9E-3D4A-4E8B-9C7D-1A2B3C4D5E60"})");
    const auto failed = run(service.getProfile());
    ASSERT_TRUE(failed.failed());
    EXPECT_EQ(failed.error(), UserProfileServiceError::unknown());
    EXPECT_EQ(service.profile(), before);
    EXPECT_EQ(notifiedCount(), 1u);

    answerWith(kGetProfile, 503, "{}");
    EXPECT_TRUE(run(service.getProfile()).failed());
    EXPECT_EQ(notifiedCount(), 1u);
}

TEST_F(ProfileServiceTest, CommandsKeepTheCurrentStudyLevel) {
    const std::vector<SpeakLanguage> languages{{"de", SpeakLanguage::Level::professionalWorking}};
    // Runs before any profile read, so the command itself publishes the first model, and it does
    // so without a study level.
    const auto early = run(service.setLanguages(languages));
    ASSERT_FALSE(early.failed());
    EXPECT_EQ(early.value().languages, languages);
    // The level travels as a string digit: professionalWorking is sent as "2".
    EXPECT_EQ(server().requests(rpcPath(1, "SetLanguages")).back().body, R"({"languages":[{"code":"de","level":"2"}]})");
    ASSERT_TRUE(service.profile());
    EXPECT_FALSE(service.profile()->studyLevel()) << "no model was current to take a level from";

    // The read puts Master 1 into the model. The newsletter commands that follow change the model
    // again, and each has to carry the current level over.
    ASSERT_FALSE(run(service.getProfile()).failed());
    ASSERT_FALSE(run(service.subscribeJobsNewsletter()).failed());
    EXPECT_TRUE(service.profile()->isSubscribedJobNewsletter());
    EXPECT_EQ(service.profile()->studyLevel()->name, "Master 1");
    const auto unsubscribed = run(service.unsubscribeJobsNewsletter());
    ASSERT_FALSE(unsubscribed.failed());
    EXPECT_FALSE(unsubscribed.value().isSubscribedJobNewsletter);
    EXPECT_FALSE(service.profile()->isSubscribedJobNewsletter());
    EXPECT_EQ(service.profile()->studyLevel()->name, "Master 1");
}

TEST_F(ProfileServiceTest, UpdateProfileSendsBothCallsAndPublishesTheGivenLevel) {
    ASSERT_FALSE(run(service.getProfile()).failed());
    const StudyLevel engineer{uuid("6B2C3D4E-5F6A-4B7C-9D8E-0F1A2B3C4D02"), "Cycle ingénieur 2e année", "BAC_PLUS_4"};
    // The wrapper holds the complete level, while the request carries just its id. The published
    // model is expected to hold the complete level again.
    const UpdateProfileFormWrapper wrapper("Camille", "Roussel-Bernard", uuid(kNantes), 2027,
                                           {uuid("D2B1F7E3-8C56-4A2B-9E4F-6B7C8D9E0F21")}, engineer);
    const auto updated = run(service.updateProfile(wrapper));
    ASSERT_FALSE(updated.failed());
    EXPECT_EQ(updated.value().studyLevel(), engineer);
    EXPECT_EQ(updated.value().school().name, "École Centrale de Nantes");
    EXPECT_EQ(updated.value().fullName(), "Camille Roussel-Bernard");
    EXPECT_EQ(service.profile(), updated.value());
    EXPECT_EQ(server().requests(rpcPath(2, "UpdateUserStudyLevel")).back().body,
              R"({"study_level_id":"6B2C3D4E-5F6A-4B7C-9D8E-0F1A2B3C4D02"})");
    // The study level is not part of this body: it goes out in the separate UpdateUserStudyLevel
    // call, which is why an update can succeed by half.
    EXPECT_EQ(server().requests(rpcPath(1, "UpdateProfile")).back().body,
              R"({"first_name":"Camille","last_name":"Roussel-Bernard","school_id":")" + std::string(kNantes) +
                  R"(","year_of_graduation":2027,"course_ids":["D2B1F7E3-8C56-4A2B-9E4F-6B7C8D9E0F21"]})");

    // Either call failing fails the whole update and publishes nothing.
    answerWith(rpcPath(2, "UpdateUserStudyLevel"), 500, "{}");
    EXPECT_TRUE(run(service.updateProfile(wrapper)).failed());
    EXPECT_EQ(service.profile(), updated.value());
}

TEST_F(ProfileServiceTest, AHalfFailedUpdateFailsOnlyOnceTheOtherHalfIsAnswered) {
    // The level is refused at once while the names are held at the server: the update must not
    // fail (and cancel the names) before their answer, or a read-back after the failure could
    // miss the half the server kept.
    ASSERT_FALSE(run(service.getProfile()).failed());
    answerWith(rpcPath(2, "UpdateUserStudyLevel"), 500, "{}");
    // Holds the UpdateProfile answer at the server while the level request meets its own fault,
    // which puts the two halves in a fixed order.
    testsupport::HeldAnswer names(server(), {.path = rpcPath(1, "UpdateProfile")});
    const StudyLevel level{uuid("6B2C3D4E-5F6A-4B7C-9D8E-0F1A2B3C4D02"), "Cycle ingénieur 2e année", "BAC_PLUS_4"};

    // Declared before the cancellable, so that the cancellable is destroyed before the variables
    // its callbacks write to.
    testsupport::Outcome<kestrova::UserProfileModel, kestrova::UserProfileServiceError> outcome;
    bool endedWhileTheNamesWereHeld = false;
    // Subscribed by hand, since run would block until completion, and completion must not come
    // before the answer is released further down.
    auto cancellable = service.updateProfile(UpdateProfileFormWrapper("Maëlle", "Roussel", uuid(kNantes), 2027, {}, level))
                           .receiveOn(dispatch::mainScheduler())
                           .sink(
                               [&](reactive::Completion<kestrova::UserProfileServiceError> c) {
                                   // Sampled at the moment of completion, because after the
                                   // release the answer is no longer held, whether the update
                                   // waited or not.
                                   endedWhileTheNamesWereHeld = names.isHeld();
                                   outcome.completion = c;
                               },
                               [&](kestrova::UserProfileModel v) { outcome.values.push_back(std::move(v)); });
    // Both requests must have reached the server before the short wait begins; otherwise silence
    // could just mean that the refusal had not happened yet.
    ASSERT_TRUE(names.waitUntilHeld());
    ASSERT_TRUE(mainQueue.runUntil([&] { return count(rpcPath(2, "UpdateUserStudyLevel")) == 1; }, 30));
    // Long enough for a refusal that does not wait to come through; the right answer is to wait.
    mainQueue.runUntil([&] { return outcome.done(); }, 1);
    ASSERT_TRUE(names.release());
    ASSERT_TRUE(mainQueue.runUntil([&] { return outcome.done(); }, 30));
    EXPECT_TRUE(outcome.failed());
    EXPECT_FALSE(endedWhileTheNamesWereHeld) << "the update failed while the names were still on their way";

    // The update failed as a whole, yet the new first name is on the server. After such a failure,
    // reading the profile again is how a caller learns what was kept.
    const auto readBack = run(service.getProfile());
    ASSERT_FALSE(readBack.failed());
    EXPECT_EQ(readBack.value().firstName, "Maëlle") << "the half the server kept";
}

TEST_F(ProfileServiceTest, TalentStatusTellsALockedShortlistApart) {
    const auto profile = run(service.getProfile()).value();
    const auto opted = run(service.setTalentStatus({true, profile.studentProfileId}));
    ASSERT_FALSE(opted.failed());
    EXPECT_TRUE(opted.value().isShortlistOptin);
    EXPECT_TRUE(service.profile()->isShortlistOptin());
    EXPECT_EQ(server().requests(rpcPath(1, "SetTalentStatus")).back().body,
              R"({"is_shortlist_optin":true,"student_profile_id":")" + profile.studentProfileId.uuidString() + "\"}");

    // Nantes has locked the shortlist for its students.
    const StudyLevel level{uuid("6B2C3D4E-5F6A-4B7C-9D8E-0F1A2B3C4D01"), "Cycle ingénieur 1re année", "BAC_PLUS_3"};
    // Moves the student to Nantes so that the server refuses the next change. The opt-in is still
    // true at this point, which lets the later check tell an untouched model from one set to
    // false.
    ASSERT_FALSE(run(service.updateProfile(UpdateProfileFormWrapper("Camille", "Roussel", uuid(kNantes), 2026, {}, level))).failed());
    const auto locked = run(service.setTalentStatus({false, profile.studentProfileId}));
    ASSERT_TRUE(locked.failed());
    EXPECT_EQ(locked.error(), SetTalentStatusError::shortlistDisabled());
    EXPECT_TRUE(service.profile()->isShortlistOptin()) << "a refusal leaves the model as it was";

    // An empty object maps to unknown even with status 400, so a bare 400 is not taken for a
    // locked shortlist. Each round injects its own fault, since the previous one is used up.
    for (int status : {400, 500}) {
        answerWith(rpcPath(1, "SetTalentStatus"), status, "{}");
        const auto other = run(service.setTalentStatus({true, profile.studentProfileId}));
        ASSERT_TRUE(other.failed());
        EXPECT_EQ(other.error(), SetTalentStatusError::unknown()) << status;
    }
}

TEST_F(ProfileServiceTest, JourneyStatusIsNotFilledUntilSet) {
    // The demo student has no status yet. That has an error of its own, so a caller can tell an
    // unanswered question from a failed call.
    const auto empty = run(service.getUniversalJourneyStatus());
    ASSERT_TRUE(empty.failed());
    EXPECT_EQ(empty.error(), GetUniversalJourneyStatusError::notFilled());

    ASSERT_FALSE(run(service.setUniversalJourneyStatus(UniversalJourneyStatus::exploreMarket)).failed());
    const auto sent = server().requests(rpcPath(2, "SetUniversalJourneyStatus")).back();
    EXPECT_EQ(sent.body, R"({"status":"UNIVERSAL_JOURNEY_STATUS_EXPLORE_MARKET"})");
    EXPECT_EQ(sent.header("Content-Type"), "application/vnd.kestrova.v1+jsonpb");

    const auto read = run(service.getUniversalJourneyStatus());
    ASSERT_FALSE(read.failed());
    EXPECT_EQ(read.value(), UniversalJourneyStatus::exploreMarket);
    EXPECT_EQ(server().requests(rpcPath(2, "GetUniversalJourneyStatus")).back().header("Accept"),
              "application/vnd.kestrova.v1+jsonpb");

    // An unknown status is a decoding failure: notified, not logged, and not "not filled".
    answerWith(rpcPath(2, "GetUniversalJourneyStatus"), 200, R"({"status":"UNIVERSAL_JOURNEY_STATUS_TRAVEL"})",
               "application/vnd.kestrova.v1+jsonpb");
    const auto odd = run(service.getUniversalJourneyStatus());
    ASSERT_TRUE(odd.failed());
    EXPECT_EQ(odd.error(), GetUniversalJourneyStatusError::unknown());
    // The count covers the whole test, so it also shows that the earlier notFilled answer was not
    // reported.
    EXPECT_EQ(notifiedCount(), 1u);
    EXPECT_EQ(logs->count(), 0u);
}

TEST_F(ProfileServiceTest, ExperiencesAreAddedReplacedAndDeleted) {
    ASSERT_FALSE(run(service.getProfile()).failed());
    const GooglePlaceLocation paris{"ChIJD7fiBh9u5kcRYJSMaMOCCwQ", "Île-de-France", "France", "Paris", std::nullopt};
    const ProtobufTimestamp start(foundation::Date::fromTimeIntervalSince1970(1754006400.0));
    // No id in the form means create. The last two arguments, the key and the keys it replaces,
    // are left empty here. The start 1754006400 is 2025-08-01T00:00:00Z.
    const auto added = run(service.upsertExperience(UpsertExperienceForm(
        std::nullopt, Experience::ExperienceType::professionalExperience, "Analyste data", Organization{"Banque Rive", std::nullopt},
        paris, start, std::nullopt, ContractType{"internship", "Internship"}), std::nullopt, {}));
    ASSERT_FALSE(added.failed());
    // Two entries were visible after the profile read, and the new one comes last, so back() is
    // the created entry. It is copied because its id is needed further down.
    ASSERT_EQ(added.value().experiences.size(), 3u);
    const Experience created = added.value().experiences.back();
    EXPECT_EQ(created.title, "Analyste data");
    EXPECT_FALSE(created.endTime);
    EXPECT_EQ(created.contractTypeObject, (ContractType{"internship", "Internship"}));
    EXPECT_EQ(service.profile()->experiences().size(), 3u);
    EXPECT_EQ(service.profile()->studyLevel()->name, "Master 1");
    const std::string addBody = server().requests(rpcPath(2, "UpsertExperience")).back().body;
    EXPECT_EQ(json::parse(addBody)["experience"].count("id"), 0u);

    // A create carries its key; a send that got no answer says its outcome is unknown, a refusal does not.
    const UpsertExperienceForm another(std::nullopt, Experience::ExperienceType::professionalExperience, "Analyste",
                                       Organization{"Banque Rive", std::nullopt}, paris, start, std::nullopt, std::nullopt);
    const auto key = foundation::UUID::random();
    // With the connection cut, the client cannot tell whether the server saved the entry, and the
    // error has to say so. The request still reached the server with its key.
    server().injectFault({.path = rpcPath(2, "UpsertExperience"), .cutConnection = true});
    const auto lost = run(service.upsertExperience(another, key, {}));
    ASSERT_TRUE(lost.failed());
    EXPECT_TRUE(lost.error().isUnknownOutcome());
    EXPECT_EQ(server().requests(rpcPath(2, "UpsertExperience")).back().header("Idempotency-Key"), key.uuidString());
    // A 500 is an answer, so the outcome does not count as unknown, although the error is still a
    // connection failure. The same form is sent with the same key.
    server().injectFault({.path = rpcPath(2, "UpsertExperience"), .status = 500, .body = "{}"});
    const auto refused = run(service.upsertExperience(another, key, {}));
    ASSERT_TRUE(refused.failed());
    EXPECT_FALSE(refused.error().isUnknownOutcome());
    EXPECT_TRUE(refused.error().isConnectionFailure());
    // Corrected after the lost send: a key of its own, naming the one it replaces.
    const auto correctionKey = foundation::UUID::random();
    const auto corrected = run(service.upsertExperience(another, correctionKey, {key}));
    ASSERT_FALSE(corrected.failed());
    const auto correction = server().requests(rpcPath(2, "UpsertExperience")).back();
    EXPECT_EQ(correction.header("Idempotency-Key"), correctionKey.uuidString());
    EXPECT_EQ(correction.header("Replaces-Idempotency-Key"), key.uuidString());
    // Removes the corrected entry again, bringing the list back to three so that the replacement
    // below can be checked by count.
    ASSERT_FALSE(run(service.deleteExperience(corrected.value().experiences.back().id)).failed());

    // With an id the same call replaces: the count stays at three, and the entry keeps its id and
    // its place at the end. The end time 1769904000 is 2026-02-01T00:00:00Z.
    const auto replaced = run(service.upsertExperience(UpsertExperienceForm(
        created.id, Experience::ExperienceType::professionalExperience, "Analyste data senior", created.organization,
        paris, start, ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1769904000.0)), std::nullopt),
        std::nullopt, {}));
    ASSERT_FALSE(replaced.failed());
    ASSERT_EQ(replaced.value().experiences.size(), 3u);
    EXPECT_EQ(replaced.value().experiences.back().id, created.id);
    EXPECT_EQ(replaced.value().experiences.back().title, "Analyste data senior");
    EXPECT_TRUE(replaced.value().experiences.back().endTime);

    const auto deleted = run(service.deleteExperience(created.id));
    ASSERT_FALSE(deleted.failed());
    EXPECT_EQ(deleted.value().experiences.size(), 2u);
    EXPECT_EQ(server().requests(rpcPath(2, "DeleteExperience")).back().body,
              R"({"id":")" + created.id.uuidString() + "\"}");
    EXPECT_EQ(service.profile()->experiences().size(), 2u);

    EXPECT_TRUE(run(service.deleteExperience(created.id)).failed()) << "the server no longer knows it";
}

TEST_F(ProfileServiceTest, AResumeUploadStoresTheFileAndDeleteRemovesIt) {
    const std::string pdf = "%PDF-1.7\n1 0 obj <<>> endobj\n%%EOF";
    // The file goes out as base64 text. Downloading it from the returned URL must give the
    // original characters, which shows that the server hands back the decoded file.
    const auto uploaded = run(service.cvdrop({"CV Camille.pdf", foundation::Data::fromString(pdf).base64EncodedString()}));
    ASSERT_FALSE(uploaded.failed());
    ASSERT_TRUE(uploaded.value().resume);
    EXPECT_EQ(uploaded.value().resume->fileName, "CV Camille.pdf");
    EXPECT_EQ(service.profile()->resume(), uploaded.value().resume);

    const Route download(Route::Base::full(uploaded.value().resume->url), "", HTTPMethod::get, std::nullopt,
                         HttpTask::requestPlain(), RedirectHandler::follow);
    const auto file = run(network.requestRoute(download));
    ASSERT_FALSE(file.failed());
    EXPECT_EQ(file.value().data.toString(), pdf);

    const auto removed = run(service.deleteResume());
    ASSERT_FALSE(removed.failed());
    EXPECT_FALSE(removed.value().resume);
    EXPECT_FALSE(service.profile()->resume());
}

TEST_F(ProfileServiceTest, SearchCriteriaGoBackAsIdsAndComeBackNamed) {
    const auto profile = run(service.getProfile()).value();
    // Starts from the saved criteria, so fields that are not touched, such as the start date and
    // the duration, are sent along and come back the same.
    SetSearchCriteriaForm form(profile.searchCriteria);
    // The form takes keys and ids, while the answer has full entries: apprenticeship comes back
    // with the search key WORK_STUDY, and the category id added next comes back as Audit in second
    // place.
    form.contractTypes = {"apprenticeship"};
    form.positionCategories.push_back(uuid("A0000000-0000-4000-8000-000000000021"));
    const auto saved = run(service.setSearchCriteria(form));
    ASSERT_FALSE(saved.failed());
    const auto& criteria = saved.value().searchCriteria;
    ASSERT_EQ(criteria.contractTypes.size(), 1u);
    EXPECT_EQ(criteria.contractTypes[0].searchKey, "WORK_STUDY");
    ASSERT_EQ(criteria.positionCategories.size(), 2u);
    EXPECT_EQ(criteria.positionCategories[1].name, "Audit");
    EXPECT_EQ(criteria.startAt, profile.searchCriteria.startAt);
    EXPECT_EQ(criteria.contractDuration, profile.searchCriteria.contractDuration);
    EXPECT_EQ(service.profile()->searchCriteria(), criteria);
    const auto sent = server().requests(rpcPath(1, "SetSearchCriteria")).back();
    EXPECT_EQ(sent.header("Content-Type"), "application/vnd.kestrova.v1+jsonpb");
    EXPECT_EQ(json::parse(sent.body)["start_at"], "2026-09-01T00:00:00Z");
}

TEST_F(ProfileServiceTest, ConfirmUserReturnsTheModelsProfileAfterReadingTheLevel) {
    const ConfirmUserForm form{"Roussel", "Camille", 2026, {}, true, uuid("5A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C05")};
    // No profile was read first, so the published model comes from this call alone. The level id
    // in the form is read back as Master 2.
    const auto confirmed = run(service.confirmUser(form));
    ASSERT_FALSE(confirmed.failed());
    EXPECT_TRUE(confirmed.value().isFullySignedUp);
    EXPECT_EQ(service.profile()->toUserProfile(), confirmed.value());
    EXPECT_EQ(service.profile()->studyLevel()->name, "Master 2");
    const auto log = server().requests();
    // Exactly two requests, in this order: the level is read after the confirmation that sets it.
    // Sign-in is not in the log because SetUp clears it.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].path, rpcPath(1, "ConfirmUser"));
    EXPECT_EQ(log[1].path, kGetStudyLevel);

    // Without this reset, the level read by the successful confirmation would still be counted
    // below.
    server().clearRequestLog();
    ConfirmUserForm refused = form;
    refused.termsOfService = false;
    EXPECT_TRUE(run(service.confirmUser(refused)).failed());
    EXPECT_EQ(count(kGetStudyLevel), 0u) << "no level is read after a refusal";
}

TEST_F(ProfileServiceTest, StudyLevelsComeInTheServersOrderForTheCountryAndSchool) {
    // The list depends on both arguments: fr gives five levels at Lyon and three at Nantes, while
    // de gives two at Lyon, the second without a key.
    const auto levels = run(service.listAvailableStudyLevels("fr", uuid(kLyon)));
    ASSERT_FALSE(levels.failed());
    ASSERT_EQ(levels.value().size(), 5u);
    EXPECT_EQ(levels.value().front().name, "Licence 1");
    EXPECT_EQ(levels.value().back().name, "Master 2");
    EXPECT_EQ(server().requests(rpcPath(2, "ListAvailableStudyLevels")).back().body,
              R"({"country":"fr","school_id":")" + std::string(kLyon) + "\"}");
    const auto abroad = run(service.listAvailableStudyLevels("de", uuid(kLyon)));
    ASSERT_EQ(abroad.value().size(), 2u);
    EXPECT_FALSE(abroad.value()[1].key);
    EXPECT_TRUE(run(service.listAvailableStudyLevels("fr", uuid(kNantes))).value().size() == 3u);
}

// Logout, then another student signs in on the same service: nothing of the first remains in
// the subjects, not even from the first student's call answered after the logout.
TEST_F(ProfileServiceTest, ClearingUserDataLeavesNothingOfThePreviousStudent) {
    auto innoTests = std::make_shared<Recorder<std::optional<InnoTestsResult>>>();
    const auto subscription = record(service.innoTestsResult, innoTests);
    ASSERT_FALSE(run(service.getProfile()).failed());
    ASSERT_FALSE(run(service.syncInnoTests()).failed());
    // Differs from the Master 1 that the second student will have, so a leftover level can be
    // recognised.
    const StudyLevel engineer{uuid("6B2C3D4E-5F6A-4B7C-9D8E-0F1A2B3C4D02"), "Cycle ingénieur 2e année", "BAC_PLUS_4"};
    const auto first = run(service.updateProfile(UpdateProfileFormWrapper(
        "Camille", "Roussel", uuid(kNantes), 2027, {uuid("D2B1F7E3-8C56-4A2B-9E4F-6B7C8D9E0F21")}, engineer)));
    ASSERT_FALSE(first.failed());
    ASSERT_EQ(service.profile()->studyLevel(), engineer);

    // A profile read of the first student is on its way when the logout clears.
    testsupport::HeldAnswer slow(server(), {.path = kGetProfile});
    // Filled when the held call ends. Whether it ends in success or failure is left open; what
    // counts is that it has ended before the model is checked again.
    auto late = std::make_shared<std::optional<reactive::Completion<UserProfileServiceError>>>();
    auto lateCall = service.getProfile()
                        .receiveOn(dispatch::mainScheduler())
                        .sink([late](reactive::Completion<UserProfileServiceError> c) { *late = c; },
                              [](const UserProfile&) {});
    ASSERT_TRUE(slow.waitUntilHeld());
    // Clears while the answer is still held, so the first student's data arrives after the logout.
    // The model has to be gone at once, before the queue runs.
    service.clearUserData();
    EXPECT_FALSE(service.profile());
    ASSERT_TRUE(slow.release());
    {
        // The braces release the lock before the queue runs below, because a delivery to the
        // recorder takes the same mutex and could otherwise block.
        std::lock_guard lock(innoTests->mutex);
        ASSERT_FALSE(innoTests->values.empty());
        EXPECT_FALSE(innoTests->values.back()) << "the online-test results went with the student";
    }
    ASSERT_TRUE(mainQueue.runUntil([&] { return late->has_value(); }, 30));
    EXPECT_FALSE(service.profile()) << "an answer for the previous student is not published";

    const auto second = server().issueTokens("second@kestrova.test");
    ASSERT_FALSE(run(network.requestRoute(Route::tokenToSession(TokenToSessionForm{second.accessToken}))).failed());
    // Comes before any profile read of the second student, because a command keeps the level of
    // the current model: had the logout left one behind, it would show up here.
    const auto languages = run(service.setLanguages({{"en", SpeakLanguage::Level::fullProfessional}}));
    ASSERT_FALSE(languages.failed());
    ASSERT_TRUE(service.profile());
    EXPECT_NE(service.profile()->userId(), first.value().userId());
    EXPECT_FALSE(service.profile()->studyLevel()) << "the previous student's level is not carried over";
    ASSERT_FALSE(run(service.getProfile()).failed());
    EXPECT_EQ(service.profile()->studyLevel()->name, "Master 1");
}
