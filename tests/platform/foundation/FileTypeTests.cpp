// A file's type as every reader of a picked or shared file takes it: its extension in any case,
// and its first bytes where the name says nothing or another type than they do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/FileType.h"
#include "tests/support/TempHome.h"

namespace {

TEST(FileTypeTest, TheExtensionInAnyCaseOrTheBytesWhereTheNameIsSilentOrLies) {
    testsupport::TempHome home;
    const std::string pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(16, '\0');
    const std::string text = "Camille Martin\nNotes for the interview\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* type;
        const char* mime;
    };
    const std::vector<Case> cases{
        {"cv.pdf", pdf, "pdf", "application/pdf"},
        {"SCAN.PDF", pdf, "pdf", "application/pdf"},
        {"Resume.Pdf", pdf, "pdf", "application/pdf"},
        {"scan", pdf, "pdf", "application/pdf"},
        {"resume.txt", pdf, "pdf", "application/pdf"},
        {"photo.JPG", std::string("\xff\xd8\xff\xe0", 4) + std::string(16, 'j'), "jpeg", "image/jpeg"},
        {"picture", png, "png", "image/png"},
        {"Page.HTM", "<html><body>hi</body></html>", "html", "text/html"},
        {"NOTES.TXT", text, "txt", "text/plain"},
        // Bytes that show no known type leave the name's word: the readers that open it say it holds no PDF.
        {"notes.pdf", text, "pdf", "application/pdf"},
        {"empty.pdf", "", "pdf", "application/pdf"},
        {"notes", text, "", "application/octet-stream"},
        {"Archive.DOCX", "PK\x03\x04", "docx", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = home.path() / c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        const auto type = foundation::fileTypeExtension(foundation::URL::fileURLWithPath(path.string()));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(foundation::mimeTypeForFileTypeExtension(type), c.mime);
    }
    // A web address is read by its name alone; so is a file that is not there.
    EXPECT_EQ(foundation::fileTypeExtension(*foundation::URL::fromString("https://files.kestrova.test/CV.PDF")), "pdf");
    EXPECT_EQ(foundation::fileTypeExtension(foundation::URL::fileURLWithPath((home.path() / "gone.Pdf").string())), "pdf");
}

}  // namespace
