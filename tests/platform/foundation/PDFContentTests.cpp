// What counts as a PDF's content: the "%PDF-" header within the first 1024 bytes, read from the
// bytes, from a file's start or from the start of their Base64 form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/PDFContent.h"
#include "tests/support/TempHome.h"

namespace {

using foundation::PDFContent;

TEST(PDFContentTest, TheHeaderWithinTheFirstKibibyteMakesAPdf) {
    // Long enough to carry the content well past the 1024 bytes that are searched.
    const std::string tail = std::string(3000, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        PDFContent expected;
    };
    // The two padded rows sit on either side of the limit. With 1019 bytes in front, the five of
    // "%PDF-" end at exactly 1024 and count; with 1020 they end at 1025, one too far. Four of the
    // five characters are not enough.
    const std::vector<Case> cases{
        {"a PDF", "%PDF-1.7\n" + tail, PDFContent::pdf},
        {"bytes before the header", std::string(1019, '\n') + "%PDF-1.4" + tail, PDFContent::pdf},
        {"the header past the first 1024 bytes", std::string(1020, '\n') + "%PDF-1.4" + tail, PDFContent::notPDF},
        {"text", "Camille Martin\nNotes for the interview\n", PDFContent::notPDF},
        {"the header cut short", "%PDF", PDFContent::notPDF},
        {"nothing", "", PDFContent::empty},
    };
    testsupport::TempHome home;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = foundation::Data::fromString(c.bytes);
        EXPECT_EQ(foundation::pdfContent(data), c.expected);
        EXPECT_EQ(foundation::pdfContentOfBase64(data.base64EncodedString()), c.expected);
        const auto file = home.path() / "file.pdf";
        // One file serves every row, so it is cut to nothing before each write.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(foundation::pdfContentOfFile(file), c.expected);
    }
    // A file that cannot be read is reported as no PDF, not as empty.
    EXPECT_EQ(foundation::pdfContentOfFile(home.path() / "missing.pdf"), PDFContent::notPDF);
    // The percent sign is outside the Base64 alphabet, so a raw header passed here is refused.
    EXPECT_EQ(foundation::pdfContentOfBase64("%PDF-1.4"), PDFContent::notPDF) << "not Base64";
}

}  // namespace
