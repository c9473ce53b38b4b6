/*
 * Turns a textual or programmatic description of table fields into a checked structure.
 * parse_field_spec looks only at the shape of the text and leaves names, types and widths
 * unjudged; normalize_fields then applies the rules of the chosen layout, fills in fixed widths
 * and stops at the first error. A spec that has only been parsed may thus still be impossible.
 */
#include "xbase/Field.h"

#include <cctype>

namespace xbase {
namespace {

std::string upper_ascii(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Empty parts are kept: "A::B" gives three, and an empty text gives one. The parts are views into
// `s`, whose characters must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t p = s.find(sep, start);
    parts.push_back(s.substr(start, p == std::string_view::npos ? p : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return parts;
}

// Six digits at most, so the int cannot overflow. On failure `out` may already have been changed.
bool parse_int(std::string_view s, int& out) {
  if (s.empty() || s.size() > 6) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

}  // namespace

bool FieldDescriptor::is_memo() const {
  return type == FieldType::Memo || type == FieldType::General || type == FieldType::Picture ||
         type == FieldType::Blob;
}

FieldSpec FieldDescriptor::to_spec() const {
  return FieldSpec{name, type, width, decimals, nullable(), binary()};
}

// Works on its own copy of the list and returns it, so the caller's specs stay as they were.
Result<std::vector<FieldSpec>> normalize_fields(std::vector<FieldSpec> fields, bool vfp) {
  if (fields.empty()) return make_error(ErrorKind::Invalid, "a table needs at least one field");
  for (size_t i = 0; i < fields.size(); ++i) {
    auto& f = fields[i];
    if (f.name.empty() || f.name.size() > 10)
      return make_error(ErrorKind::Invalid,
                        "field name \"" + f.name + "\" must have 1 to 10 characters");
    for (char c : f.name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
        return make_error(
            ErrorKind::Invalid,
            "field name \"" + f.name + "\" has a character other than letters, digits and _");
    if (std::isdigit(static_cast<unsigned char>(f.name[0])))
      return make_error(ErrorKind::Invalid, "field name \"" + f.name + "\" begins with a digit");
    // Names are compared without regard to case, so "Kod" and "KOD" clash, though the spelling
    // given is kept.
    for (size_t j = 0; j < i; ++j)
      if (upper_ascii(fields[j].name) == upper_ascii(f.name))
        return make_error(ErrorKind::Invalid, "field name \"" + f.name + "\" repeats");
    // Captures by reference, so the message shows the width and decimals as they stand at the
    // call.
    auto bad_width = [&] {
      return make_error(ErrorKind::Invalid, "field " + f.name + " has an impossible width " +
                                                std::to_string(f.width) + "." +
                                                std::to_string(f.decimals));
    };
    switch (f.type) {
      case FieldType::Character:
        if (f.width < 1 || f.width > 254) return bad_width();
        f.decimals = 0;
        break;
      case FieldType::Numeric:
      case FieldType::Float:
        // Decimals need two more columns, one for the point and one for a digit before it: width 5
        // allows 3 decimals, as in "1.234", but not 4.
        if (f.width < 1 || f.width > 20 || f.decimals < 0 ||
            (f.decimals > 0 && f.decimals > f.width - 2))
          return bad_width();
        break;
      case FieldType::Date:
        f.width = 8;
        f.decimals = 0;
        break;
      case FieldType::Logical:
        f.width = 1;
        f.decimals = 0;
        break;
      case FieldType::Memo:
      case FieldType::General:
        // The block number is four binary bytes in one layout and ten characters of text in the
        // other.
        f.width = vfp ? 4 : 10;
        f.decimals = 0;
        break;
      case FieldType::DateTime:
      case FieldType::Integer:
      case FieldType::Double:
      case FieldType::Currency:
      case FieldType::Blob:
      case FieldType::Varchar:
      case FieldType::Varbinary:
      case FieldType::Picture:
        if (!vfp)
          return make_error(ErrorKind::Invalid, "field " + f.name + ": type " +
                                                    std::string(1, static_cast<char>(f.type)) +
                                                    " needs the Visual FoxPro layout");
        if (f.type == FieldType::Varchar || f.type == FieldType::Varbinary) {
          if (f.width < 1 || f.width > 254) return bad_width();
        } else {
          // DateTime, Double and Currency are the ones left with 8 bytes. Double alone keeps the
          // decimals it was given.
          f.width = (f.type == FieldType::Integer || f.type == FieldType::Blob ||
                     f.type == FieldType::Picture)
                        ? 4
                        : 8;
          if (f.type != FieldType::Double) f.decimals = 0;
          if (f.type == FieldType::Currency) f.decimals = 4;
        }
        break;
      default:
        return make_error(ErrorKind::Invalid, "field " + f.name + " has an unknown type " +
                                                  std::string(1, static_cast<char>(f.type)));
    }
    if (!vfp && (f.nullable || f.binary))
      return make_error(
          ErrorKind::Invalid,
          "field " + f.name + ": nullable and binary fields need the Visual FoxPro layout");
  }
  return fields;
}

Result<FieldSpec> parse_field_spec(std::string_view text) {
  auto parts = split(text, ':');
  auto bad = [&] {
    return make_error(ErrorKind::Invalid, "bad field \"" + std::string(text) +
                                              "\" (NAME:TYPE[:WIDTH[:DEC]][:null][:binary])");
  };
  if (parts.size() < 2 || parts[1].size() != 1) return bad();
  FieldSpec f;
  f.name = std::string(parts[0]);
  f.type = static_cast<FieldType>(std::toupper(static_cast<unsigned char>(parts[1][0])));
  size_t i = 2;
  // Both numbers are optional. A part that is not a number leaves `i` in place and is tried next
  // as decimals, then as a flag: in "NOTE:M:binary" both attempts fail and the loop reads
  // "binary". A partly numeric part such as "5x" is refused there as well.
  if (i < parts.size() && parse_int(parts[i], f.width)) ++i;
  if (i < parts.size() && parse_int(parts[i], f.decimals)) ++i;
  for (; i < parts.size(); ++i) {
    const std::string flag = upper_ascii(std::string(parts[i]));
    if (flag == "NULL")
      f.nullable = true;
    else if (flag == "BINARY")
      f.binary = true;
    else
      return bad();
  }
  return f;
}

}  // namespace xbase
