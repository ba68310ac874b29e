// A small strict JSON reader for checking what tarvex-sim writes: objects,
// arrays, strings (with \" \\ \/ \b \f \n \r \t \uXXXX), numbers, true,
// false, null. Any deviation is a failure, so a test also proves the
// output is valid JSON.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace jsontest {

struct Value {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Value> items;
  std::vector<std::string> keys;  // in the order written
  std::map<std::string, Value> members;

  const Value& operator[](const std::string& key) const {
    static const Value none;
    const auto it = members.find(key);
    return it == members.end() ? none : it->second;
  }
  int integer() const { return static_cast<int>(number); }
};

class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}

  // The whole text must be one value (blanks around it allowed).
  bool parse(Value& out) {
    skip();
    if (!value(out)) return false;
    skip();
    return pos_ == s_.size();
  }

 private:
  const std::string& s_;
  std::size_t pos_ = 0;

  void skip() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
  }
  bool literal(const char* word) {
    const std::string w = word;
    if (s_.compare(pos_, w.size(), w) != 0) return false;
    pos_ += w.size();
    return true;
  }
  bool value(Value& out) {
    if (pos_ >= s_.size()) return false;
    const char ch = s_[pos_];
    if (ch == '{') return object(out);
    if (ch == '[') return array(out);
    if (ch == '"') {
      out.kind = Value::String;
      return string(out.text);
    }
    if (literal("true")) {
      out.kind = Value::Bool;
      out.boolean = true;
      return true;
    }
    if (literal("false")) {
      out.kind = Value::Bool;
      return true;
    }
    if (literal("null")) return true;
    return number(out);
  }
  bool number(Value& out) {
    const std::size_t begin = pos_;
    if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
    if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) return false;
    if (s_[pos_] == '0' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1]))) return false;
    while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.' ||
                                s_[pos_] == 'e' || s_[pos_] == 'E' || s_[pos_] == '+' || s_[pos_] == '-')) {
      ++pos_;
    }
    const std::string digits = s_.substr(begin, pos_ - begin);
    char* end = nullptr;
    out.kind = Value::Number;
    out.number = std::strtod(digits.c_str(), &end);
    return end == digits.c_str() + digits.size();
  }
  bool string(std::string& out) {
    ++pos_;  // the opening quote
    while (pos_ < s_.size()) {
      const auto ch = static_cast<unsigned char>(s_[pos_++]);
      if (ch == '"') return true;
      if (ch < 0x20) return false;
      if (ch != '\\') {
        out += static_cast<char>(ch);
        continue;
      }
      if (pos_ >= s_.size()) return false;
      const char e = s_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (pos_ + 4 > s_.size()) return false;
          const unsigned long cp = std::strtoul(s_.substr(pos_, 4).c_str(), nullptr, 16);
          pos_ += 4;
          if (cp >= 0x80) return false;  // enough for these tests
          out += static_cast<char>(cp);
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  bool array(Value& out) {
    out.kind = Value::Array;
    ++pos_;
    skip();
    if (pos_ < s_.size() && s_[pos_] == ']') return ++pos_, true;
    for (;;) {
      Value item;
      skip();
      if (!value(item)) return false;
      out.items.push_back(std::move(item));
      skip();
      if (pos_ >= s_.size()) return false;
      if (s_[pos_] == ']') return ++pos_, true;
      if (s_[pos_++] != ',') return false;
    }
  }
  bool object(Value& out) {
    out.kind = Value::Object;
    ++pos_;
    skip();
    if (pos_ < s_.size() && s_[pos_] == '}') return ++pos_, true;
    for (;;) {
      skip();
      std::string key;
      if (pos_ >= s_.size() || s_[pos_] != '"' || !string(key)) return false;
      if (out.members.count(key) != 0) return false;  // a key twice
      skip();
      if (pos_ >= s_.size() || s_[pos_++] != ':') return false;
      skip();
      Value item;
      if (!value(item)) return false;
      out.keys.push_back(key);
      out.members.emplace(key, std::move(item));
      skip();
      if (pos_ >= s_.size()) return false;
      if (s_[pos_] == '}') return ++pos_, true;
      if (s_[pos_++] != ',') return false;
    }
  }
};

inline bool parseJson(const std::string& text, Value& out) { return Reader(text).parse(out); }

}  // namespace jsontest
