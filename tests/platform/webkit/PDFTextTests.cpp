// The text the web view reads out of a PDF: simple and composite fonts, pages, packed and
// encrypted files, files it must survive without text to show, and the bounds that keep a
// crafted file from holding the screen. The files under pdf/ are made by pdf/make-fixtures.py.
#include "platform/webkit/PDFText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using webkit::pdfTextLines;
using Lines = std::vector<std::string>;

// Three fixtures are expected to read as these same lines: the plain composite file, the one with
// packed objects and the encrypted one. Only the packaging differs, so a mismatch in one of them
// points at its unpacking. The Ł is not in the Windows encoding that simplePdf uses, which is why
// these lines come from a fixture.
const Lines kCompositeLines{"Hélène Dupré-Łukasiewicz", "Ingénieure d'études à Besançon, Ærø"};

std::string fixture(const std::string& name) {
    // Binary mode keeps the bytes as they are on disk; a PDF's cross-reference table counts bytes,
    // so a translated line ending would shift its offsets.
    std::ifstream in(std::string(KESTROVA_TEST_DATA_DIR) + "/pdf/" + name, std::ios::binary);
    // ASSERT cannot be used in a function that returns a value. With a missing file the test is
    // marked failed and goes on with an empty string.
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A page's content showing these literal strings (PDF string syntax) one under the other.
std::string textContent(const std::vector<std::string>& strings, int size = 12) {
    // The first baseline is at 810 on a page 842 high, and T* moves down by the leading, two more
    // than the font size. At size 4 the step is 6, so the last of 120 lines is at 810 - 119 * 6 =
    // 96, still on the page.
    std::string content = "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(size + 2) + " TL 36 810 Td";
    // The strings are put between parentheses unchanged, so a caller has to escape parentheses
    // itself and write accented letters as octal codes.
    for (const auto& s : strings) content += " (" + s + ") Tj T*";
    return content + " ET";
}

// A PDF with one page per content, drawn with the standard Helvetica in its Windows encoding,
// its cross-reference table at the offsets of this text.
std::string simplePdf(const std::vector<std::string>& contents) {
    // Objects are numbered by their place in the vector, from 1: the catalog, the page tree, the
    // font, then two for each page. The references written as text, such as 2 0 R and 3 0 R,
    // depend on that order.
    const int pages = static_cast<int>(contents.size());
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
    std::string kids;
    for (int i = 0; i < pages; ++i) {
        // The first page is object 4 with its content in 5, the second is 6 with 7, and so on. The
        // page has to be pushed before its content for these numbers to hold.
        const int page = 4 + 2 * i;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(page + 1) +
                          " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        const auto& content = contents[static_cast<std::size_t>(i)];
        // The length counts the content alone; the line break before endstream is not part of it.
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    // The page tree was left blank to keep its place as object 2, and can be written only now that
    // the references to its pages are known.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the object's number.
        // The header is 9 bytes long, which puts object 1 at offset 9.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t table = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the list
    // of free objects.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const auto offset : offsets) {
        const std::string number = std::to_string(offset);
        // An entry is exactly 20 bytes, the space before the line break included, since readers
        // find an entry by multiplying. Offset 9 is written as 0000000009.
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(table) +
           "\n%%EOF\n";
}

TEST(PDFTextTest, PagesReadAsTheUnicodeLinesTheyShow) {
    const std::string composite = fixture("composite.pdf");
    struct Case {
        const char* name;
        std::string file;
        Lines lines;
    };
    // The octal code \311 is 201, É in the Windows encoding, and an escaped parenthesis reads as a
    // plain one. Where there is no text to show, the expected result is an empty list, the same
    // for a locked or damaged file as for an empty one.
    const std::vector<Case> cases{
        {"plain Latin text in a standard font, its encoding's accents included",
         simplePdf({textContent({"Camille Roussel", "Master \\(2026\\) \\311conomie et gestion"})}),
         {"Camille Roussel", "Master (2026) Économie et gestion"}},
        {"accented text in an embedded composite font", composite, kCompositeLines},
        {"two pages, in order", simplePdf({textContent({"First page"}), textContent({"Second page"})}), {"First page", "Second page"}},
        {"objects packed in a compressed object stream", fixture("object-streams.pdf"), kCompositeLines},
        {"encrypted for anyone to open", fixture("encrypted.pdf"), kCompositeLines},
        {"locked by a password", fixture("locked.pdf"), {}},
        {"damaged: cut short", composite.substr(0, composite.size() / 2), {}},
        {"a page that shows no text", simplePdf({"36 36 m 500 800 l S"}), {}},
        {"not a PDF", "<html><body><p>Camille Roussel</p></body></html>", {}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pdfTextLines(c.file), c.lines) << c.name;
    }
}

TEST(PDFTextTest, OnlyTheFirstPagesAreRead) {
    std::vector<std::string> pages;
    Lines first;
    // Five pages more than the bound are written, but only those up to the bound are expected
    // back.
    for (int page = 1; page <= webkit::kMaximumPDFPages + 5; ++page) {
        pages.push_back(textContent({"Page " + std::to_string(page)}));
        if (page <= webkit::kMaximumPDFPages) first.push_back("Page " + std::to_string(page));
    }
    EXPECT_EQ(pdfTextLines(simplePdf(pages)), first);
}

TEST(PDFTextTest, TextPastItsBoundIsLeftOutAndTheLastLineIsCutBetweenCharacters) {
    // Lines of one byte and a hundred two-byte letters, more of them than the bound holds; the
    // bound falls inside a letter of the line it cuts.
    const std::string written = "x" + [] {
        std::string s;
        // \351 is one byte in the PDF, the letter é in its Windows encoding, and becomes two bytes
        // in the UTF-8 that is read out.
        for (int i = 0; i < 100; ++i) s += "\\351";
        return s;
    }();
    std::string shown = "x";
    for (int i = 0; i < 100; ++i) shown += "é";
    // A shown line is 1 + 100 * 2 = 201 bytes. With the x at offset 0, letters start at the odd
    // offsets 1, 3, 5, so a cut after an even number of bytes falls between the two halves of a
    // letter.
    ASSERT_EQ(webkit::kMaximumPDFTextBytes % shown.size() % 2, 0u) << "the bound no longer falls inside a letter";
    // Three pages of 120 lines give 360 * 201 = 72,360 bytes of text, which has to stay above the
    // bound for a cut to happen.
    std::vector<std::string> pages(3, textContent(std::vector<std::string>(120, written), 4));

    const Lines lines = pdfTextLines(simplePdf(pages));

    const std::size_t whole = webkit::kMaximumPDFTextBytes / shown.size();
    // The line that is cut still counts as a line, after the ones that fit whole.
    ASSERT_EQ(lines.size(), whole + 1);
    for (std::size_t i = 0; i < whole; ++i) ASSERT_EQ(lines[i], shown) << i;
    const std::size_t left = webkit::kMaximumPDFTextBytes % shown.size();
    // If 10 bytes were left, the x and four letters would fill 9 and the tenth would be half a
    // letter, so one byte less than what is left is expected.
    EXPECT_EQ(lines.back(), shown.substr(0, left - 1)) << "the letter the bound splits is left out";
}

TEST(PDFTextTest, APageThatNeverEndsIsLeftAtTheProcessorTimeLimitAndThePagesBeforeItAreKept) {
    // The steady clock is used because a change of the system's time would upset the comparison
    // below.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pdfTextLines(fixture("endless.pdf"), std::chrono::seconds(1)), Lines{"Read before the endless page"});
    // Ended by its own limit, a second of processor time, not by the app giving up waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - start, webkit::kMaximumPDFWaitingTime);
}

TEST(PDFTextTest, AReadingThatStopsBeforeTheEndOfTheFileSaysSo) {
    std::vector<std::string> manyPages;
    for (int page = 1; page <= webkit::kMaximumPDFPages + 1; ++page)
        manyPages.push_back(textContent({"Page " + std::to_string(page)}));
    // Exactly as many pages as the bound allows: reaching the bound is not yet a cut, only a page
    // beyond it is.
    std::vector<std::string> atTheBound(webkit::kMaximumPDFPages, textContent({"Page"}));
    // Seven pages of 120 lines of 100 bytes come to 84,000 bytes, more than the text bound. Its
    // case expects the whole lines that fit plus a partial one, which holds as long as the bound
    // is not a multiple of 100.
    const std::vector<std::string> tooMuchText(7, textContent(std::vector<std::string>(120, std::string(100, 'x')), 4));
    struct Case {
        const char* name;
        std::string file;
        bool cut;
        std::size_t lines;
    };
    const std::vector<Case> cases{
        {"every page read", fixture("composite.pdf"), false, kCompositeLines.size()},
        {"as many pages as are read", simplePdf(atTheBound), false, atTheBound.size()},
        {"a page past the bound", simplePdf(manyPages), true, static_cast<std::size_t>(webkit::kMaximumPDFPages)},
        {"text past its bound, the last line cut", simplePdf(tooMuchText), true,
         webkit::kMaximumPDFTextBytes / 100 + 1},
        {"ended at the processor time limit", fixture("endless.pdf"), true, 1},
        {"not a PDF: nothing to read, nothing left out", "<html><body><p>Camille Roussel</p></body></html>", false, 0},
    };
    for (const auto& c : cases) {
        // The limit of one second matters to the endless file, whose single line read before the
        // limit is kept while cut is set.
        const auto text = webkit::readPDFText(c.file, std::chrono::seconds(1));
        EXPECT_EQ(text.cut, c.cut) << c.name;
        EXPECT_EQ(text.lines.size(), c.lines) << c.name;
    }
}

}  // namespace
