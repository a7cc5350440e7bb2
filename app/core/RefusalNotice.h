#pragma once
// Something the student did was refused once the screen she did it on was gone (she went back, the
// flow ended): the screen's banner has nobody to show it, so she is told where she is, in an alert
// of the app's own over the top-most screen. The alert belongs to no screen: a link or going back
// to the root shows it again over what comes up, until she answers it.
//
// A write kept to its end says once, when it leaves, how its refusal is told, and the registry of
// her writes tells it here when its screen is gone:
//
//     keepUntilDone(request, onValue, onEnd,
//                   KeptAs::write(WriteKind::change, WritesOnTheirWay::Telling::byScreen(
//                       "refused_goal_message", "SegmentationChoiceViewModel", "Goal", weak)));
//
// A write whose owner hands its answer to the screens itself (the list saves' queue) gives its
// entry the telling when it makes it; one whose words depend on the refusal (an opt-in refused in
// its value, an application) has the registry tell it once known (`WritesOnTheirWay::tellRefused`).
// No screen tells a refusal here by itself: while a logout waits, the registry gathers it for the
// logout's notice, and once her session is over it is told to her alone.
//
// What is told here is always the signed-in student's own. Main queue only.
#include <string>

namespace kestrova {

// The app's own notice of `key`'s text with an OK button, over the key window's top-most screen,
// wherever she is, belonging to no screen as above; logged under `owner` when no screen is there
// to show it on. The refusals above, those of an ended session, and what the next launch tells.
// A notice of the same text already up or waiting tells this one too (three refusals of her
// languages: one notice), and a notice that tells of one change says so of several once a second
// folds into it ("your changes to saved jobs"). While a question nothing may cover is up (the expired session's), the
// notice waits and is shown right after its answer.
void showNoticeWhereSheIs(const std::string& key, const std::string& owner);
// Whether such a question is up now: a screen under it cannot tell her anything she will see.
bool aQuestionNothingCoversIsUp();
// Shows the notices that wait for such a question, now that it went (answered, or taken down with
// the session's screens).
void showWaitingNotices();
// While a logout is under way nothing is shown over its progress: notices wait, and are shown
// once it is released (over the sign-in, the logout that ended her session on screen).
void holdNotices(bool held);

}  // namespace kestrova
