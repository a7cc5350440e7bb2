#include "platform/webkit/PDFText.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace webkit {

namespace {

// Inflates a zlib stream, at most `budget` bytes; nothing when the data is not one.
std::optional<std::string> inflated(std::string_view data, std::size_t& budget) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK && budget > 0) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = static_cast<uInt>(std::min(sizeof buffer, budget));
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = std::min(sizeof buffer, budget) - stream.avail_out;
        out.append(buffer, produced);
        budget -= produced;
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // a stream cut short: keep what came
    }
    inflateEnd(&stream);
    // Damaged data: what came before the damage, if anything.
    const bool damaged = status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR;
    if (damaged && out.empty()) return std::nullopt;
    return out;
}

void appendLatin1(std::string& out, unsigned char c) {
    if (c < 0x80) {
        if (c >= 0x20 || c == '\t') out += static_cast<char>(c);
        return;
    }
    if (c < 0xA0) return;  // control codes of the upper half
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

// Reads a content stream's operators and collects the lines of text it shows.
class ContentReader {
public:
    ContentReader(std::string_view content, std::vector<std::string>& lines) : s_(content), lines_(lines) {}

    void read() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '%') {
                while (pos_ < s_.size() && s_[pos_] != '\n' && s_[pos_] != '\r') ++pos_;
            } else if (c == '(') {
                operands_.push_back(literal());
            } else if (c == '<' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '<') {
                skipDictionary();
            } else if (c == '<') {
                operands_.push_back(hex());
            } else if (c == '[') {
                ++pos_;
                inArray_ = true;
                array_.clear();
            } else if (c == ']') {
                ++pos_;
                inArray_ = false;
                operands_.push_back(array_);
            } else {
                word();
            }
        }
        endLine();
    }

private:
    std::string literal() {
        ++pos_;  // (
        std::string text;
        int depth = 1;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '\\' && pos_ < s_.size()) {
                const char e = s_[pos_++];
                switch (e) {
                    case 'n': case 'r': text += ' '; break;
                    case 't': text += '\t'; break;
                    case 'b': case 'f': break;
                    case '\n': case '\r': break;  // a line continued
                    default:
                        if (e >= '0' && e <= '7') {
                            int value = e - '0';
                            for (int i = 0; i < 2 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++i) value = value * 8 + (s_[pos_++] - '0');
                            appendLatin1(text, static_cast<unsigned char>(value & 0xFF));
                        } else {
                            appendLatin1(text, static_cast<unsigned char>(e));
                        }
                }
                continue;
            }
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) break;
            appendLatin1(text, static_cast<unsigned char>(c));
        }
        if (inArray_) {
            array_ += text;
            return {};
        }
        return text;
    }

    std::string hex() {
        ++pos_;  // <
        std::string digits;
        while (pos_ < s_.size() && s_[pos_] != '>') {
            if (std::isxdigit(static_cast<unsigned char>(s_[pos_]))) digits += s_[pos_];
            ++pos_;
        }
        ++pos_;  // >
        if (digits.size() % 2) digits += '0';
        std::string text;
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
            appendLatin1(text, static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
        }
        if (inArray_) {
            array_ += text;
            return {};
        }
        return text;
    }

    void skipDictionary() {
        int depth = 0;
        while (pos_ + 1 < s_.size()) {
            if (s_[pos_] == '<' && s_[pos_ + 1] == '<') {
                ++depth;
                pos_ += 2;
            } else if (s_[pos_] == '>' && s_[pos_ + 1] == '>') {
                pos_ += 2;
                if (--depth == 0) return;
            } else {
                ++pos_;
            }
        }
        pos_ = s_.size();
    }

    void word() {
        const std::size_t start = pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' ||
                c == ']' || c == '/' || c == '%' || c == '{' || c == '}') {
                break;
            }
            ++pos_;
        }
        if (pos_ == start) {
            ++pos_;  // a name's slash or a stray delimiter
            return;
        }
        const std::string_view token = s_.substr(start, pos_ - start);
        const bool number = std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-' || token[0] == '+' || token[0] == '.';
        if (number) {
            // In a TJ array a large negative move stands for the gap between words.
            if (inArray_ && token[0] == '-' && std::atof(std::string(token).c_str()) < -200 && !array_.empty() && array_.back() != ' ') array_ += ' ';
            return;
        }
        if (inArray_) return;
        operate(token);
    }

    void operate(std::string_view op) {
        if (op == "Tj" || op == "TJ") {
            if (!operands_.empty()) line_ += operands_.back();
        } else if (op == "'" || op == "\"") {
            endLine();
            if (!operands_.empty()) line_ += operands_.back();
        } else if (op == "Td" || op == "TD" || op == "T*" || op == "Tm" || op == "BT" || op == "ET") {
            endLine();
        }
        operands_.clear();
    }

    void endLine() {
        const auto first = line_.find_first_not_of(" \t");
        if (first != std::string::npos) {
            const auto last = line_.find_last_not_of(" \t");
            lines_.push_back(line_.substr(first, last - first + 1));
        }
        line_.clear();
    }

    std::string_view s_;
    std::vector<std::string>& lines_;
    std::size_t pos_ = 0;
    std::vector<std::string> operands_;
    std::string array_;
    bool inArray_ = false;
    std::string line_;
};

}  // namespace

std::vector<std::string> pdfTextLines(std::string_view bytes) {
    std::vector<std::string> lines;
    if (bytes.substr(0, 5) != "%PDF-") return lines;
    std::size_t budget = kMaximumInflatedBytes;
    std::size_t at = 0;
    while ((at = bytes.find("stream", at)) != std::string_view::npos) {
        // "endstream" is the end of one, not the start of another.
        if (at >= 3 && bytes.substr(at - 3, 3) == "end") {
            at += 6;
            continue;
        }
        std::size_t start = at + 6;
        if (start < bytes.size() && bytes[start] == '\r') ++start;
        if (start >= bytes.size() || bytes[start] != '\n') {
            at = start;
            continue;
        }
        ++start;
        const std::size_t end = bytes.find("endstream", start);
        if (end == std::string_view::npos) break;
        const std::size_t dictionaryStart = bytes.rfind("<<", at);
        const std::string_view dictionary =
            dictionaryStart == std::string_view::npos ? std::string_view() : bytes.substr(dictionaryStart, at - dictionaryStart);
        std::string_view data = bytes.substr(start, end - start);
        std::optional<std::string> decoded;
        const bool flate = dictionary.find("/FlateDecode") != std::string_view::npos;
        const bool otherFilter = !flate && dictionary.find("/Filter") != std::string_view::npos;
        const bool notPageContent = dictionary.find("/Subtype") != std::string_view::npos || dictionary.find("/Length1") != std::string_view::npos;
        if (!otherFilter && !notPageContent) {
            if (flate) decoded = inflated(data, budget);
            else decoded = std::string(data);
        }
        // Only content that shows text: a block opened by BT.
        if (decoded && decoded->find("BT") != std::string::npos) ContentReader(*decoded, lines).read();
        at = end + 9;
    }
    return lines;
}

}  // namespace webkit
