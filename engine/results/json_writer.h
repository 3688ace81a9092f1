// The JSON the program writes: string literals, the shortest round-trip
// numbers, and a writer of nested objects and arrays, indented.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace bypass {

// A JSON string literal: quotes, backslashes and control characters escaped,
// bytes that are not UTF-8 replaced by U+FFFD, so the document stays valid.
std::string jsonString(std::string_view text);

// The shortest number that reads back as the same double, "." as the point;
// null for infinities and NaN, which JSON cannot hold.
std::string jsonNumber(double value);

// Writes nested objects and arrays with two blanks of indent per level.
class JsonWriter {
  public:
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    void key(std::string_view name) {
        startElement();
        text_ += jsonString(name);
        text_ += ": ";
        afterKey_ = true;
    }
    void number(double value) { put(jsonNumber(value)); }
    void integer(long long value) { put(std::to_string(value)); }
    void unsignedInteger(unsigned long long value) { put(std::to_string(value)); }
    void string(std::string_view value) { put(jsonString(value)); }
    void boolean(bool value) { put(value ? "true" : "false"); }
    void null() { put("null"); }

    template <class Value> void field(std::string_view name, const Value& value) {
        key(name);
        if constexpr (std::is_same_v<Value, bool>) {
            boolean(value);
        } else if constexpr (std::is_integral_v<Value>) {
            integer(value);
        } else if constexpr (std::is_floating_point_v<Value>) {
            number(value);
        } else {
            string(value);
        }
    }
    void nullField(std::string_view name) {
        key(name);
        null();
    }

    std::string finish() { return std::move(text_) + "\n"; }

  private:
    void startElement() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (!empty_.empty()) {
            if (!empty_.back()) {
                text_ += ',';
            }
            empty_.back() = false;
            text_ += '\n';
            text_.append(2 * empty_.size(), ' ');
        }
    }
    void put(std::string_view value) {
        startElement();
        text_ += value;
    }
    void open(char bracket) {
        startElement();
        text_ += bracket;
        empty_.push_back(true);
    }
    void close(char bracket) {
        const bool wasEmpty = empty_.back();
        empty_.pop_back();
        if (!wasEmpty) {
            text_ += '\n';
            text_.append(2 * empty_.size(), ' ');
        }
        text_ += bracket;
    }

    std::string text_;
    std::vector<bool> empty_; // per open object or array: nothing in it yet
    bool afterKey_ = false;
};

} // namespace bypass
