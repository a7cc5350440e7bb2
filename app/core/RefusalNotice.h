#pragma once
// Something the student did was refused once the screen she did it on was gone (she went back, the
// flow ended): the screen's banner has nobody to show it, so she is told where she is, in an alert
// of the app's own over the top-most screen. The alert belongs to no screen: a link or going back
// to the root shows it again over what comes up, until she answers it.
//
//     [weak](bool failed) {
//         auto self = weak.lock();
//         if (!self) {
//             if (failed) tellRefusalWhereSheIs("refused_languages_message", "AddLanguageViewModel", "languages");
//             return;
//         }
//         ...
//     }
//
// The answer reaches the caller only while the session is still the sender's (keepUntilDone), so
// what is told here is always the signed-in student's own. Main queue only.
#include <string>

#include "platform/logging/MetadataValue.h"

namespace kestrova {

// Logs the refusal under `source` ("<what> refused after its screen was left", with `metadata`)
// and presents `messageKey`'s text with an OK button over the key window's top-most screen. With
// no window, or while an alert that ends the session is up, it is only logged.
void tellRefusalWhereSheIs(const std::string& messageKey, const std::string& source, const std::string& what,
                           logging::Metadata metadata = {});

}  // namespace kestrova
