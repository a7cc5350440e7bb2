#pragma once
// A shared document as the upload takes it: the file's name, its bytes as Base64 text and where
// it was read from. The extension's own copy of the app's record: the two programs share no code
// for it, only the server operation it feeds.
#include <string>

#include "platform/foundation/URL.h"

namespace kestrova::cvdrop {

struct DocumentData {
    std::string filename;
    std::string data;  // Base64, one line
    foundation::URL fileURL;
};

}  // namespace kestrova::cvdrop
