// A strict JSON reader for tests (RFC 8259): the documents the program writes
// are read back by it, so a malformed one fails the test that made it.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bypass::testing_support {

// One node of the parsed tree. kind says which of the other fields carries the value, and the rest
// keep their defaults. A fresh node is already a JSON null. Text, items and members are owned
// copies, so the tree may outlive the text it was read from.
struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text; // a string's value, or a number as written
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    bool isNull() const { return kind == Kind::Null; }
    // Searches the members in document order. A node that is not an object has no members, so a
    // lookup by name throws there too. The out_of_range thrown here is a logic_error, not the
    // runtime_error that read() turns into an empty result.
    const JsonValue& operator[](std::string_view key) const {
        for (const auto& [name, value] : members) {
            if (name == key) {
                return value;
            }
        }
        throw std::out_of_range("no member " + std::string(key));
    }
    // at() checks the bounds, and items is empty unless the node is an array, so indexing another
    // kind throws.
    const JsonValue& operator[](size_t index) const { return items.at(index); }
    // Counts elements or members only. A string or a number gives 0, whatever the length of its
    // text.
    size_t size() const { return kind == Kind::Array ? items.size() : members.size(); }
};

class JsonReader {
  public:
    // The document, or nothing when it is not exactly one JSON value.
    static std::optional<JsonValue> read(std::string_view text) {
        JsonReader reader(text);
        try {
            JsonValue value = reader.value();
            reader.blanks();
            // value() stops right behind the value it read, so leftover text shows as a position
            // short of the end. For "1 2" the position is 2 after the blanks and the size is 3, so
            // nothing is returned.
            if (reader.at_ != text.size()) {
                return std::nullopt;
            }
            return value;
        } catch (const std::runtime_error&) {
            return std::nullopt;
        }
    }

  private:
    explicit JsonReader(std::string_view text) : text_(text) {}

    [[noreturn]] void fail() { throw std::runtime_error("bad JSON at " + std::to_string(at_)); }
    // Gives NUL at the end of the text, so callers can test for a character without a bounds
    // check. NUL matches none of the tokens, and at_ moves past a peeked character only after a
    // match, which keeps it within text_.size().
    char peek() { return at_ < text_.size() ? text_[at_] : '\0'; }
    char take() {
        if (at_ >= text_.size()) {
            fail();
        }
        return text_[at_++];
    }
    // substr clips at the end of the text, so a word cut short, such as "tru", compares unequal
    // and fails without reading past the end.
    void expect(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            fail();
        }
        at_ += word.size();
    }
    void blanks() {
        while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') {
            ++at_;
        }
    }

    // Recursive descent: the first character after the blanks picks the kind, and containers call
    // back here for what they hold. On return at_ stands just behind the value, and the caller
    // deals with the blanks that follow.
    JsonValue value() {
        blanks();
        JsonValue v;
        const char c = peek();
        if (c == '{') {
            v.kind = JsonValue::Kind::Object;
            ++at_;
            blanks();
            // The empty object is settled before the loop, because the loop demands a name each
            // time round. A trailing comma, as in {"a":1,}, therefore fails at the check for the
            // opening quote.
            if (peek() == '}') {
                ++at_;
                return v;
            }
            while (true) {
                blanks();
                if (peek() != '"') {
                    fail();
                }
                std::string name = string();
                for (const auto& member : v.members) {
                    if (member.first == name) {
                        fail(); // the program never writes a name twice
                    }
                }
                blanks();
                expect(":");
                // std::move is only a cast here. The name is moved from inside emplace_back, after
                // value() has returned, so the order of the two arguments does not matter.
                v.members.emplace_back(std::move(name), value());
                blanks();
                if (take() == '}') {
                    return v;
                }
                // take() has already stepped over the separator, so it is looked up one place
                // back.
                if (text_[at_ - 1] != ',') {
                    fail();
                }
            }
        }
        if (c == '[') {
            v.kind = JsonValue::Kind::Array;
            ++at_;
            blanks();
            // As with objects, only "[]" may be empty. After a comma value() must find something,
            // and for "[1,]" it passes the bracket to number(), which fails.
            if (peek() == ']') {
                ++at_;
                return v;
            }
            while (true) {
                v.items.push_back(value());
                blanks();
                const char next = take();
                if (next == ']') {
                    return v;
                }
                if (next != ',') {
                    fail();
                }
            }
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            v.text = string();
            return v;
        }
        if (c == 't' || c == 'f') {
            v.kind = JsonValue::Kind::Boolean;
            // Set from the first letter, before the whole word is checked. If the word turns out
            // wrong, expect() throws and v is dropped.
            v.boolean = c == 't';
            expect(c == 't' ? "true" : "false");
            return v;
        }
        if (c == 'n') {
            expect("null");
            return v;
        }
        // Whatever is left, the end of the text included, is tried as a number, and number()
        // refuses what does not start with a minus or a digit.
        return number();
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Walks the JSON grammar first and converts the same span afterwards, because from_chars alone
    // would also take forms JSON forbids, such as "inf" or "01".
    JsonValue number() {
        const size_t begin = at_;
        if (peek() == '-') {
            ++at_;
        }
        // A leading zero is the whole integer part. For "012" the number ends after the 0, and the
        // caller then meets a 1 where it needs a separator or the end.
        if (peek() == '0') {
            ++at_;
        } else if (digit(peek())) {
            while (digit(peek())) {
                ++at_;
            }
        } else {
            fail();
        }
        if (peek() == '.') {
            ++at_;
            if (!digit(peek())) {
                fail();
            }
            while (digit(peek())) {
                ++at_;
            }
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') {
                ++at_;
            }
            if (!digit(peek())) {
                fail();
            }
            while (digit(peek())) {
                ++at_;
            }
        }
        JsonValue v;
        v.kind = JsonValue::Kind::Number;
        v.text = std::string(text_.substr(begin, at_ - begin));
        const auto [ptr, ec] =
            std::from_chars(v.text.data(), v.text.data() + v.text.size(), v.number);
        // A number outside the range of double, such as 1e400, reports an error here and is
        // refused instead of becoming infinity.
        if (ec != std::errc() || ptr != v.text.data() + v.text.size()) {
            fail();
        }
        return v;
    }

    // Takes exactly four hex digits, the highest first, each shifting the earlier ones up by four
    // bits: "00e9" goes 0, 0, 0xE, 0xE9.
    unsigned hex4() {
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = take();
            code <<= 4;
            if (digit(c)) {
                code |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                code |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                code |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                fail();
            }
        }
        return code;
    }

    // Writes one code point as one to four bytes, six bits to each continuation byte. 0xE9 gives
    // 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9. Surrogates must be sorted out before the call.
    static void appendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::string string() {
        expect("\"");
        std::string out;
        while (true) {
            const char c = take();
            if (c == '"') {
                return out;
            }
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would be refused as control characters. They are copied through unchanged.
            if (static_cast<unsigned char>(c) < 0x20) {
                fail(); // control characters must be escaped
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = take();
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::uint32_t code = hex4();
                if (code >= 0xD800 && code <= 0xDBFF) {
                    expect("\\u");
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) {
                        fail();
                    }
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    fail();
                }
                appendUtf8(out, code);
                break;
            }
            default:
                fail();
            }
        }
    }

    // Only a view: the caller's text must stay alive while the reader runs, which is no longer
    // than one call of read().
    std::string_view text_;
    size_t at_ = 0;
};

} // namespace bypass::testing_support
