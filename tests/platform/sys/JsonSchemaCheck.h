/*
 * Compares a parsed JSON value with a schema and gathers the mismatches as texts rather than
 * stopping at the first. The two-argument Check starts with an empty path and an empty list; the
 * four-argument one calls itself for object members and array elements, lengthening the path and
 * adding to the same list. TypeOf and CodePoints supply the type names and string lengths it
 * compares. Nothing is kept between calls but the fixed set of known keywords.
 */
#pragma once
// A small JSON Schema checker for the keywords quillonctl's schemas use: type, const, enum,
// required, properties, additionalProperties (false), items, minItems, maxItems, minimum,
// maximum, minLength, maxLength, pattern. A schema keyword it does not know fails the check,
// so a schema cannot outgrow the checker unnoticed.

#include <nlohmann/json.hpp>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace testing_json {

using Json = nlohmann::json;

inline std::string TypeOf(const Json& v) {
  if (v.is_null()) return "null";
  if (v.is_boolean()) return "boolean";
  // is_number() is true of integers as well, so this test has to come first: 3 gives "integer",
  // 3.5 gives "number".
  if (v.is_number_integer()) return "integer";
  if (v.is_number()) return "number";
  if (v.is_string()) return "string";
  if (v.is_array()) return "array";
  return "object";
}

inline std::size_t CodePoints(const std::string& s) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte letter such
  // as C3 A9 adds 1, not 2.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Every place where `value` breaks `schema`, as "PATH: why"; empty when it conforms.
inline void Check(const Json& schema, const Json& value, const std::string& path, std::vector<std::string>& errors) {
  static const std::set<std::string> kKnown = {
      "$schema", "$id", "title", "type", "const", "enum", "required", "properties", "additionalProperties", "items",
      "minItems", "maxItems", "minimum", "maximum", "minLength", "maxLength", "pattern"};
  auto fail = [&](const std::string& why) { errors.push_back((path.empty() ? "/" : path) + ": " + why); };
  for (const auto& [key, _] : schema.items()) {
    if (!kKnown.count(key)) fail("schema keyword '" + key + "' unknown to the checker");
  }
  if (schema.contains("type")) {
    // A single type name is wrapped in an array, so that the loop below handles "string" and
    // ["string", "null"] alike.
    const Json types = schema["type"].is_array() ? schema["type"] : Json::array({schema["type"]});
    const std::string t = TypeOf(value);
    bool ok = false;
    // An integer satisfies "number", but a fractional value does not satisfy "integer".
    for (const Json& want : types) ok = ok || want == t || (want == "number" && t == "integer");
    // A wrong type ends the check of this value, since the keywords below would only add follow-on
    // errors.
    if (!ok) return fail("is " + t + ", not " + types.dump());
  }
  if (schema.contains("const") && value != schema["const"]) fail("is not " + schema["const"].dump());
  if (schema.contains("enum")) {
    bool found = false;
    for (const Json& e : schema["enum"]) found = found || e == value;
    if (!found) fail(value.dump() + " is none of " + schema["enum"].dump());
  }
  if (value.is_object()) {
    for (const Json& name : schema.value("required", Json::array())) {
      if (!value.contains(name.get<std::string>())) fail("lacks " + name.dump());
    }
    // The default is an empty object, so without "properties" each member falls to the
    // additionalProperties test, which lets it pass unless the schema says false.
    const Json properties = schema.value("properties", Json::object());
    for (const auto& [key, member] : value.items()) {
      if (properties.contains(key)) {
        Check(properties[key], member, path + "/" + key, errors);
      } else if (schema.value("additionalProperties", true) == false) {
        fail("has '" + key + "', which the schema does not allow");
      }
    }
  }
  if (value.is_array()) {
    if (value.size() < schema.value("minItems", 0u)) fail("has too few items");
    // The default is the largest unsigned value, which stands for no limit.
    if (value.size() > schema.value("maxItems", ~0u)) fail("has too many items");
    if (schema.contains("items")) {
      for (std::size_t i = 0; i < value.size(); ++i) Check(schema["items"], value[i], path + "/" + std::to_string(i), errors);
    }
  }
  if (value.is_number()) {
    if (schema.contains("minimum") && value < schema["minimum"]) fail("is below the minimum");
    if (schema.contains("maximum") && value > schema["maximum"]) fail("is above the maximum");
  }
  if (value.is_string()) {
    const std::string s = value.get<std::string>();
    if (CodePoints(s) < schema.value("minLength", 0u)) fail("is too short");
    if (CodePoints(s) > schema.value("maxLength", ~0u)) fail("is too long");
    // regex_search accepts a match anywhere in the text; a pattern that must cover the whole
    // string needs its own ^ and $.
    if (schema.contains("pattern") && !std::regex_search(s, std::regex(schema["pattern"].get<std::string>()))) {
      fail("does not match " + schema["pattern"].dump());
    }
  }
}

inline std::vector<std::string> Check(const Json& schema, const Json& value) {
  std::vector<std::string> errors;
  Check(schema, value, "", errors);
  return errors;
}

}  // namespace testing_json
