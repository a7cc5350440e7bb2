/*
 * Makes the online test cards, draws them and reports what is done with them.
 * InnoTestsSectionViewModel turns a result into a list of invitation and result cards, and the
 * section view chooses the matching view for each. Card models localize and format their texts
 * when they are built, so the views only read them, and each view needs a non-null model.
 * Appearing and tapping go back to the card model, which tells analytics and, for a tap, the
 * router. The feed's card follows the same pattern but stands outside the section.
 */
#include "app/resume/InnoTestCards.h"

#include <limits>

#include "Analytics/Analytics.h"
#include "Analytics/TrackingEvent.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "models/DateHelpers/DateFormatters.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {

// How long a test takes: ten minutes, in the user's language.
constexpr double kTestDuration = 600;

// Whatever is not Orlenna is reported as Tavin, so a third kind of test would need its own branch
// here or be counted under the wrong name.
TrackingEvent::InnoTestsName trackedName(const InnoTest& test) {
    return test.kind() == InnoTest::Kind::orlenna ? TrackingEvent::InnoTestsName::orlenna : TrackingEvent::InnoTestsName::tavin;
}

void track(const TrackingEvent& event) {
    AppEnvironment::current().analytics->track(event);
}

// Both profile cards open their test through here with true; the feed's card calls the router
// itself with false. The test carries its destination, so the same call leads to the test or to
// its result.
void openFromProfile(const InnoTest& test) {
    AppEnvironment::current().router->navigate(NavigationAction::innoTests(test, true));
}

// Shared by both invitations. `name`, `title` and `description` are localization keys and are
// looked up here, while `illustration` is an image name and is kept as it is.
std::shared_ptr<InnoTestProfileTestCardViewModel> invitation(const char* illustration, const char* name, const char* title,
                                                             const char* description, int color, InnoTest test) {
    auto card = std::make_shared<InnoTestProfileTestCardViewModel>();
    card->illustration = illustration;
    card->name = localized(name);
    // The formatter may return nothing; the duration is then empty and the card is still made. The
    // constant is in seconds: 600 / 60 gives the ten minutes shown.
    card->duration = minutesComponentsFormatter().string(kTestDuration).value_or("");
    card->title = localized(title);
    card->description = localized(description);
    card->testColor = lumaform::LumaformColor(color);
    card->innoTest = std::move(test);
    return card;
}

// `text` must already be in the user's language, since it is shown verbatim. `color` is a design
// colour number, not a LumaformColor.
Node cardText(const std::string& text, lumaform::Typography style, int weight, int color) {
    return TextVerbatim(text).font(lumaform::font(style, lumaform::FontWeight(weight))).foregroundColor(lumaform::designColor(color));
}

}  // namespace

// Destination::test travels with the card, and tap() hands it to the router unchanged; the result
// cards carry Destination::result instead.
std::shared_ptr<InnoTestProfileTestCardViewModel> InnoTestProfileTestCardViewModel::orlenna() {
    return invitation("profile_orlenna_test", "inno_test_orlenna_test_name", "inno_test_orlenna_test_title",
                      "inno_test_orlenna_test_description", 20, InnoTest::orlenna(InnoTest::Destination::test));
}

std::shared_ptr<InnoTestProfileTestCardViewModel> InnoTestProfileTestCardViewModel::tavin() {
    return invitation("profile_tavin_test", "inno_test_tavin_test_name", "inno_test_tavin_test_title", "inno_test_tavin_test_description",
                      21, InnoTest::tavin(InnoTest::Destination::test));
}

void InnoTestProfileTestCardViewModel::tap() const {
    track(TrackingEvent::innoTestClicked(TrackingEvent::InnoTestsContext::profile, trackedName(innoTest), TrackingEvent::InnoTestsStatus::test));
    openFromProfile(innoTest);
}

// A card can appear many times, for instance when it is scrolled away and back. The flag sits in
// the model and not in the view, which is rebuilt, so three appearances of one model send one
// event.
void InnoTestProfileTestCardViewModel::appear() {
    if (isDisplayed) return;
    isDisplayed = true;
    track(TrackingEvent::profileTestCardDisplay(trackedName(innoTest), TrackingEvent::InnoTestsStatus::test));
}

// The date is formatted once, here, and put in place of "date" in the localized sentence. The
// strings, the result and the test are taken by value and moved in, so the card keeps nothing that
// points into the caller's record.
InnoTestProfileResultCardViewModel::InnoTestProfileResultCardViewModel(std::string testName, const ProtobufTimestamp& createTime,
                                                                       std::string cardTitle, Result testResult, InnoTest test)
    : name(std::move(testName)),
      completionDate(localized("inno_test_result_completion_date",
                               {{"date", dayMonthYearSlashSeparationFormatter().string(createTime.date())}})),
      title(std::move(cardTitle)),
      seeResultButtonTitle(localized("inno_test_result_orlenna_test_cta_title")),
      result(std::move(testResult)),
      innoTest(std::move(test)) {}

// Rows keep the record's order, and a whole value of 72 becomes the text "72%". A record without
// values still gives a card, with no rows in its box.
std::shared_ptr<InnoTestProfileResultCardViewModel> InnoTestProfileResultCardViewModel::orlenna(const OrlennaResult& record) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& value : record.professionalValuesResults) rows.emplace_back(value.name, std::to_string(value.value) + "%");
    return std::make_shared<InnoTestProfileResultCardViewModel>(localized("inno_test_result_orlenna_test_name"), record.createTime,
                                                                localized("inno_test_result_orlenna_test_title"), Result(std::move(rows)),
                                                                InnoTest::orlenna(InnoTest::Destination::result));
}

// A pair selects the second alternative of Result, where Orlenna's vector selects the first. The
// view tells the two apart by that index, so the order of the alternatives must not change alone.
std::shared_ptr<InnoTestProfileResultCardViewModel> InnoTestProfileResultCardViewModel::tavin(const TavinResult& record) {
    return std::make_shared<InnoTestProfileResultCardViewModel>(
        localized("inno_test_result_tavin_test_name"), record.createTime, localized("inno_test_result_tavin_test_title"),
        Result(std::make_pair(record.name, record.description)), InnoTest::tavin(InnoTest::Destination::result));
}

// The status here is `results`, where the invitation sends `test`; this keeps the clicks of the
// two card kinds apart in analytics.
void InnoTestProfileResultCardViewModel::tap() const {
    track(TrackingEvent::innoTestClicked(TrackingEvent::InnoTestsContext::profile, trackedName(innoTest),
                                         TrackingEvent::InnoTestsStatus::results));
    openFromProfile(innoTest);
}

void InnoTestProfileResultCardViewModel::appear() {
    if (isDisplayed) return;
    isDisplayed = true;
    track(TrackingEvent::profileTestCardDisplay(trackedName(innoTest), TrackingEvent::InnoTestsStatus::results));
}

Node InnoTestProfileTestCardView::body() const {
    // The closures capture this local copy of the shared_ptr. Naming the member in them would
    // capture `this`, and the section builds the view as a temporary that is gone before any tap.
    auto model = viewModel;
    const double pad = lumaform::LumaformConstant::defaultPadding;
    // The duration is styled by hand because cardText() takes a colour number, while the model
    // holds a ready LumaformColor.
    auto header = VStack(Alignment::leading, 8,
                         {HStack(Alignment::center, 8,
                                 {cardText(model->name, lumaform::Typography::bodySmall, 4, 9), cardText("|", lumaform::Typography::bodySmall, 4, 9),
                                  TextVerbatim(model->duration)
                                      .font(lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(4)))
                                      .foregroundColor(lumaform::designColor(model->testColor))}),
                          cardText(model->title, lumaform::Typography::subhead, 5, 7)})
                      .padding(Edge::horizontal, pad);
    // Padding goes on the texts and not on the stack, so the picture can fill the card's whole
    // width of 280. The closing spacer takes up the height left of the 390 and keeps the content
    // at the top.
    auto label = VStack(Alignment::leading, pad,
                        {Image(model->illustration).frame(280, 152), std::move(header),
                         cardText(model->description, lumaform::Typography::body, 2, 7).padding(Edge::horizontal, pad), Spacer()})
                     .frame(280, 390, Alignment::leading)
                     .multilineTextAlignment(Alignment::leading)
                     .apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(13)));
    // The whole card is the button, unlike the result card, where only the button at the bottom
    // reacts.
    return Button(std::move(label), [model] { model->tap(); }).onAppear([model] { model->appear(); });
}

Node InnoTestProfileResultCardView::body() const {
    auto model = viewModel;
    const double pad = lumaform::LumaformConstant::defaultPadding;
    std::vector<Node> box;
    if (const auto* rows = std::get_if<0>(&model->result)) {
        for (const auto& [item, value] : *rows) {
            // The value's name serves as the row's identity, so names must differ within one
            // result.
            box.push_back(HStack(Alignment::center, std::nullopt,
                                 {cardText(item, lumaform::Typography::bodySmall, 2, 7), Spacer(), cardText(value, lumaform::Typography::bodySmall, 4, 7)})
                              .id(item));
        }
    } else {
        // With only two alternatives, a result that is not the rows must be the pair, so this get
        // finds it.
        const auto& [resultName, description] = std::get<1>(model->result);
        box.push_back(VStack(Alignment::leading, 12,
                             {cardText(resultName, lumaform::Typography::body, 4, 7), cardText(description, lumaform::Typography::bodySmall, 2, 7)}));
    }
    // The outer stack has no spacing of its own; the gaps come from the paddings and the spacer.
    // The frame is applied after the padding, so the padding counts within 280 by 390 and the card
    // is as large as an invitation. The button's loading binding is constantly false because
    // opening the result is not waited for.
    return VStack(Alignment::leading, 0,
                  {VStack(Alignment::leading, 8,
                          {HStack(Alignment::center, 8,
                                  {cardText(model->name, lumaform::Typography::bodySmall, 4, 9), cardText("|", lumaform::Typography::bodySmall, 4, 9),
                                   cardText(model->completionDate, lumaform::Typography::bodySmall, 4, 9)}),
                           cardText(model->title, lumaform::Typography::subhead, 5, 7)})
                       .padding(Edge::bottom, pad),
                   VStack(Alignment::leading, 12, std::move(box)).padding(pad).background(lumaform::designColor(12)), Spacer(8),
                   lumaform::MainButton(model->seeResultButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                        Binding<bool>::constant(false), lumaform::LumaformColor(12), [model] { model->tap(); })
                       .apply(lumaform::BordredGhostButtonStyle())
                       .padding(Edge::bottom, 16)})
        .multilineTextAlignment(Alignment::leading)
        .padding(Edge::top | Edge::horizontal, pad)
        .frame(280, 390, Alignment::leading)
        .apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(13)))
        .onAppear([model] { model->appear(); });
}

// The title is also the card's identity, as id() hashes it. Two cards built in the same language
// are therefore equal, even when one has been displayed and the other has not.
OrlennaCardViewModel::OrlennaCardViewModel()
    : title(localized("inno_test_orlenna_test_title")), buttonTitle(localized("inno_test_start_test_cta")), illustrationName("home_orlenna_test") {}

void OrlennaCardViewModel::tap() const {
    const auto& router = AppEnvironment::current().router;
    // Goes to the router directly, as openFromProfile() would pass true. The event names the feed
    // as its context for the same reason.
    router->navigate(NavigationAction::innoTests(InnoTest::orlenna(InnoTest::Destination::test), false));
    track(TrackingEvent::innoTestClicked(TrackingEvent::InnoTestsContext::feed, TrackingEvent::InnoTestsName::orlenna,
                                         TrackingEvent::InnoTestsStatus::test));
}

void OrlennaCardViewModel::appear() {
    if (isDisplayed) return;
    isDisplayed = true;
    track(TrackingEvent::feedCardDisplayed(TrackingEvent::FeedCardType::orlenna));
}

Node OrlennaCardView::body() const {
    auto model = viewModel;
    const double pad = lumaform::LumaformConstant::defaultPadding;
    // A minimum and not a fixed height, so a larger font can make the label grow past 36.
    Node::FrameLimits callToAction;
    callToAction.minHeight = 36;
    // The start label only looks like a button: it is styled text inside the label of the one real
    // Button, so a tap anywhere on the card does the same. The width is left open and only the
    // height, 148, is fixed.
    auto label = HStack(Alignment::top, std::nullopt,
                        {VStack(Alignment::leading, pad,
                                {TextVerbatim(model->title)
                                     .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)))
                                     .foregroundColor(Color::white())
                                     .multilineTextAlignment(Alignment::leading),
                                 TextVerbatim(model->buttonTitle)
                                     .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)))
                                     .padding(Edge::horizontal, pad)
                                     .padding(Edge::vertical, 8)
                                     .frame(callToAction)
                                     .foregroundColor(lumaform::designColor(13))})
                             .padding(24),
                         Spacer(12), Image(model->illustrationName)})
                     .frame(std::nullopt, 148)
                     .background(lumaform::designColor(7));
    return Button(std::move(label), [model] { model->tap(); }).onAppear([model] { model->appear(); });
}

// Each test has three outcomes: a result gives a result card, an empty state gives an invitation,
// and any other state gives no card. Orlenna comes before Tavin whatever their states. With
// Orlenna taken and Tavin empty, the list is a result card and then an invitation; with neither a
// result nor an empty state for both, it stays empty.
InnoTestsSectionViewModel::InnoTestsSectionViewModel(const InnoTestsResult& result)
    : cards(*this, {}), title(localized("inno_test_profile_section")) {
    std::vector<InnoTestsCards> made;
    if (const auto* record = result.orlennaState.resultValue()) {
        made.emplace_back(InnoTestProfileResultCardViewModel::orlenna(*record));
    } else if (result.orlennaState.isEmpty()) {
        made.emplace_back(InnoTestProfileTestCardViewModel::orlenna());
    }
    if (const auto* record = result.tavinState.resultValue()) {
        made.emplace_back(InnoTestProfileResultCardViewModel::tavin(*record));
    } else if (result.tavinState.isEmpty()) {
        made.emplace_back(InnoTestProfileTestCardViewModel::tavin());
    }
    // The list is filled aside and published in one step, so no observer sees it half made.
    cards.set(std::move(made));
}

Node InnoTestsSectionView::body() const {
    auto model = viewModel;
    std::vector<Node> row;
    for (const auto& card : model->cards.get()) {
        // `card` holds a shared_ptr, so get_if gives a pointer to that pointer: one dereference
        // yields the model for the view, a second reaches its name. The local `invitation` hides
        // the function of that name above.
        if (const auto* invitation = std::get_if<0>(&card)) {
            row.push_back(Node(InnoTestProfileTestCardView{*invitation}).id((*invitation)->name));
        } else {
            const auto& resultCard = std::get<1>(card);
            // The localized test name is the card's identity in the row, which works because the
            // section makes at most one card per test and needs their names to differ.
            row.push_back(Node(InnoTestProfileResultCardView{resultCard}).id(resultCard->name));
        }
    }
    // An unlimited maximum width lets the title and the row take all the room offered, and the
    // leading alignment keeps a short title or a single card at the start instead of in the
    // middle.
    Node::FrameLimits fullWidth;
    fullWidth.maxWidth = std::numeric_limits<double>::infinity();
    fullWidth.alignment = Alignment::leading;
    return VStack(Alignment::leading, 24,
                  {cardText(model->title, lumaform::Typography::body, 4, 7).multilineTextAlignment(Alignment::leading).frame(fullWidth),
                   ScrollView(HStack(Alignment::top, lumaform::LumaformConstant::defaultPadding, std::move(row)), false, false).frame(fullWidth)});
}

}  // namespace kestrova
