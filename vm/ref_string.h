// RefString: a reference-counted, copy-on-write UTF-16 string.
//
// Handles share one StringRep until one of them changes its text; the
// changing handle first takes a private copy. A null representation stands
// for the empty text, so empty strings cost no allocation.
//
// StringRep starts with the three fields an extension library sees (text
// pointer, length, reference count), in that order, so a representation can
// be handed across the library boundary as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantic {

struct StringRep {
  char16_t* text;     // zero-terminated; points at `inlineText` unless adopted
  int32_t length;     // code units before the terminator
  int32_t refs;       // handles sharing this representation
  int32_t capacity;   // code units that fit in `inlineText` (0 when adopted)
  char16_t inlineText[1];

  // A new representation with room for `length` units plus the terminator,
  // holding a copy of `units`. Returns null when memory runs out.
  static StringRep* create(const char16_t* units, size_t length);
  // Takes over a malloc'ed zero-terminated buffer (from an extension library).
  static StringRep* adopt(char16_t* mallocText, size_t length);
  // Drops one handle; the last one frees the representation. Inline: every
  // string Value that goes away passes here.
  static void release(StringRep* rep) {
    if (rep && --rep->refs <= 0) destroy(rep);
  }
  static void destroy(StringRep* rep);
  static void retain(StringRep* rep) { if (rep) ++rep->refs; }
};

class RefString {
 public:
  RefString() = default;
  explicit RefString(std::u16string_view text) { assign(text); }
  explicit RefString(const char16_t* zeroTerminated);
  RefString(const RefString& other) : rep_(other.rep_) { StringRep::retain(rep_); }
  RefString(RefString&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
  ~RefString() { StringRep::release(rep_); }

  RefString& operator=(const RefString& other) { assign(other); return *this; }
  RefString& operator=(RefString&& other) noexcept;

  // Share another handle's representation.
  void assign(const RefString& other);
  // Copy a text in; reuses the representation when it is not shared.
  // Returns false when memory ran out (the handle is then empty).
  bool assign(std::u16string_view text);
  // The one-character text; the character 0 gives the empty text.
  void assign(char16_t ch);
  void clear();
  // Appends another text; false when memory ran out (the handle keeps its text).
  bool append(const RefString& other);
  bool append(std::u16string_view text);

  // Makes the representation private so it can be changed in place.
  // Returns the writable units (null for the empty text).
  char16_t* makePrivate();

  const char16_t* text() const { return rep_ ? rep_->text : u""; }
  int32_t length() const { return rep_ ? rep_->length : 0; }
  bool empty() const { return length() == 0; }
  char16_t at(int32_t index) const { return rep_ ? rep_->text[index] : u'\0'; }
  std::u16string_view view() const { return {text(), static_cast<size_t>(length())}; }
  std::u16string str() const { return std::u16string(view()); }
  std::string utf8() const;

  // The shared representation (null for the empty text) and its adoption:
  // used by Value and by the extension-library boundary.
  StringRep* rep() const { return rep_; }
  static RefString fromRep(StringRep* rep) { StringRep::retain(rep); RefString s; s.rep_ = rep; return s; }
  bool sharesWith(const RefString& other) const { return rep_ == other.rep_; }

 private:
  StringRep* rep_ = nullptr;
};

// UTF-8 <-> UTF-16 helpers for program edges (command line, console, tests).
std::u16string utf16FromUtf8(std::string_view utf8);
std::string utf8FromUtf16(std::u16string_view utf16);

}  // namespace vantic
