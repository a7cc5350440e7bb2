#pragma once
// What the student did that had no answer when the program ended, carried to the next launch. The
// program's end keeps it in the app group, for her session only: her user id and the identity of
// her sign-in (a random number kept beside the token while she stays signed in, never the token),
// and each write as the record its owner keeps of it (WritesOnTheirWay), in one encoding written
// and read here only. The next launch, when she is still signed in with that sign-in, hands each
// write back to its owner as a write of this run: a job ad action to the save manager (one whose
// answer was lost is read back first), a list to its saves as her change (her list, made on the
// list the server holds then). The file keeps each carried thing until it is settled (the writes
// until their answer, her things a lost try may land on until they are checked, one whose change
// is being made again while that write is out, with the rounds it was made again in, her creates
// whose outcome is unknown until it is known, an application or a change that is not sent again
// until it is read back) and is written again as they move, so that a launch that ends without its
// quit (killed) loses nothing; a refusal among them is told once. Otherwise (a logout, another
// student) it is told and dropped, never sent. A write that is not sent again (an application, a
// change of her profile) is told at that launch only when a read does not show it, or when it has
// none (a file of a build that kept nothing to read it by); a refusal a logout's wait gathered is
// told at that launch. Each kind of kept record is named once, with all of this, in one table
// (CarriedWrites.cpp). What other sessions left without an
// answer (a logout whose wait ran out before the quit, a sign-up and the writes made signed out)
// is only told, over the sign-in or to the student it belongs to. Main queue only.
#include <memory>

namespace kestrova {

class JobAdSaveManager;

// The program is ending: from now on a refusal of her writes is shown on no screen she will see,
// so it is counted for the next launch (`keepUnansweredForNextLaunch`) instead.
void countRefusalsUntilTheEnd();
// At the program's end, whoever is signed in then, before a logout still waiting ends.
void keepUnansweredForNextLaunch();
// When the signed-in app starts: hands what the last run kept back to its owners when it is this
// session's, or tells and drops it.
void resumeCarriedWrites(const std::shared_ptr<JobAdSaveManager>& saveManager);
// When the app starts signed out: what the last run kept is told and dropped.
void tellAndDropCarriedWrites();

}  // namespace kestrova
