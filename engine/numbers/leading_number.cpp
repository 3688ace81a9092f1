#include "engine/numbers/leading_number.h"

#include <charconv>
#include <string>
#include <system_error>

namespace bypass {

namespace {

bool isIgnored(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Collects the leading number with the ignored characters taken out, in the
// form std::from_chars accepts: [-]digits[.digits][e[-]digits].
class NumberScanner {
  public:
    explicit NumberScanner(std::string_view text) : text_(text) {}

    // Next character that is not ignored, or '\0' at the end.
    char peek() {
        while (pos_ < text_.size() && isIgnored(text_[pos_])) {
            ++pos_;
        }
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    void take() { ++pos_; }
    size_t position() const { return pos_; }
    void rewind(size_t pos) { pos_ = pos; }

  private:
    std::string_view text_;
    size_t pos_ = 0;
};

} // namespace

LeadingNumber readLeadingNumber(std::string_view text) {
    NumberScanner scan(text);
    std::string number;
    bool negative = false;
    if (scan.peek() == '+' || scan.peek() == '-') {
        negative = scan.peek() == '-';
        scan.take();
    }
    // Decimal place of the first non-zero digit (0 for units, -1 for tenths);
    // it tells an overflow from an underflow when from_chars reports a value out
    // of range.
    long significantPlace = 0;
    bool seenSignificant = false;
    bool anyDigit = false;
    long integerDigits = 0;
    while (isDigit(scan.peek())) {
        char c = scan.peek();
        number += c;
        anyDigit = true;
        if (c != '0' && !seenSignificant) {
            seenSignificant = true;
            significantPlace = integerDigits; // counted from the left for now
        }
        ++integerDigits;
        scan.take();
    }
    if (seenSignificant) {
        significantPlace = integerDigits - 1 - significantPlace;
    }
    if (scan.peek() == '.') {
        scan.take();
        number += '.';
        long fractionDigits = 0;
        while (isDigit(scan.peek())) {
            char c = scan.peek();
            number += c;
            anyDigit = true;
            ++fractionDigits;
            if (c != '0' && !seenSignificant) {
                seenSignificant = true;
                significantPlace = -fractionDigits;
            }
            scan.take();
        }
    }
    if (!anyDigit) {
        return {};
    }
    long exponent = 0;
    if (scan.peek() == 'E' || scan.peek() == 'e') {
        // The exponent counts only when digits follow it; otherwise reading
        // stops before the E.
        size_t beforeExponent = scan.position();
        scan.take();
        std::string exponentText = "e";
        if (scan.peek() == '+' || scan.peek() == '-') {
            if (scan.peek() == '-') {
                exponentText += '-';
            }
            scan.take();
        }
        bool exponentDigits = false;
        while (isDigit(scan.peek())) {
            exponentText += scan.peek();
            exponentDigits = true;
            if (exponent < 100000000) {
                exponent = exponent * 10 + (scan.peek() - '0');
            }
            scan.take();
        }
        if (exponentDigits) {
            number += exponentText;
            if (exponentText[1] == '-') {
                exponent = -exponent;
            }
        } else {
            scan.rewind(beforeExponent);
        }
    }
    if (!seenSignificant) {
        return {negative ? -0.0 : 0.0, false};
    }
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        if (significantPlace + exponent > 0) {
            return {0.0, true};
        }
        return {negative ? -0.0 : 0.0, false};
    }
    return {negative ? -value : value, false};
}

} // namespace bypass
