// The text the web view reads out of a PDF: plain and compressed page content, the text
// operators and their strings, and files it must survive without text to show.
#include "platform/webkit/PDFText.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using webkit::pdfTextLines;
using Lines = std::vector<std::string>;

std::string deflated(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()));
    out.resize(size);
    return out;
}

// A PDF holding the streams, each with its dictionary.
std::string pdf(const std::vector<std::pair<std::string, std::string>>& streams) {
    std::string file = "%PDF-1.4\n";
    int number = 1;
    for (const auto& [dictionary, data] : streams) {
        file += std::to_string(number++) + " 0 obj\n<< /Length " + std::to_string(data.size()) + dictionary + " >>\nstream\n" + data +
                "\nendstream\nendobj\n";
    }
    return file + "%%EOF\n";
}

TEST(PDFTextTest, PagesReadAsTheLinesTheirTextOperatorsShow) {
    struct Case {
        const char* name;
        std::string file;
        Lines lines;
    };
    const std::vector<Case> cases{
        {"plain content, one line per positioning",
         pdf({{"", "BT /F1 12 Tf 72 700 Td (Camille Roussel) Tj 0 -14 Td (Master \\(2026\\)) Tj ET"}}),
         {"Camille Roussel", "Master (2026)"}},
        {"compressed content with a kerned array and a word gap",
         pdf({{" /Filter /FlateDecode", deflated("BT [(Hel) 20 (lo) -300 (world)] TJ ET")}}),
         {"Hello world"}},
        {"next-line operators, escapes and Latin-1",
         pdf({{"", "BT (Caf\\351 cr\\350me) Tj T* (Lyon) Tj (Paris) ' <4F4B> Tj ET"}}),
         {"Café crème", "Lyon", "ParisOK"}},
        {"two pages in order", pdf({{"", "BT (One) Tj ET"}, {"", "BT (Two) Tj ET"}}), {"One", "Two"}},
        {"an image and a font program show nothing",
         pdf({{" /Subtype /Image /Filter /DCTDecode", "BT (not text) Tj ET"}, {" /Length1 40", "BT (glyphs) Tj ET"}}),
         {}},
        {"not a PDF", "BT (Hello) Tj ET", {}},
        {"compressed data that is damaged", pdf({{" /Filter /FlateDecode", "\x78\x9c garbage"}}), {}},
        {"a stream without its end", "%PDF-1.4\n1 0 obj\n<< >>\nstream\nBT (cut) Tj", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pdfTextLines(c.file), c.lines) << c.name;
    }
}

TEST(PDFTextTest, ACompressedStreamThatWouldInflateWithoutEndIsCutAtTheLimit) {
    std::string huge;
    huge.reserve(24u << 20);
    huge = "BT ";
    while (huge.size() < (24u << 20)) huge += "(a) Tj T* ";
    const auto lines = pdfTextLines(pdf({{" /Filter /FlateDecode", deflated(huge)}}));
    // Each line took ten bytes of content: what was read stops at the limit, far short of the whole.
    EXPECT_GT(lines.size(), 0u);
    EXPECT_LE(lines.size(), webkit::kMaximumInflatedBytes / 10 + 1);
}

}  // namespace
