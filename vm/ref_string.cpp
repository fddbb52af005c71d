/*
 * Implements the copy-on-write string handle. A StringRep is malloc'ed with its text stored inline
 * after the header, or it wraps an adopted external buffer, and each RefString holds one counted
 * reference to it. Every change goes through assign or append. These edit the block in place only
 * while the handle holds the sole reference to an inline block with enough capacity. Otherwise
 * they build a fresh block, copy into it and only then release the old one. makePrivate gives
 * outside callers the same in-place access, and two free functions convert between UTF-8 and
 * UTF-16, replacing malformed input with U+FFFD.
 */
#include "vm/ref_string.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vantic {

// The block is the header up to inlineText plus length + 1 units, so length 3 takes the header
// plus 8 bytes. Lengths above the limit give null, as does a failed malloc. A null units pointer
// leaves the text unset and writes only the terminator, which append uses to get room it fills
// itself.
StringRep* StringRep::create(const char16_t* units, size_t length) {
  if (length > 0x3FFFFFF0u) return nullptr;
  size_t bytes = offsetof(StringRep, inlineText) + (length + 1) * sizeof(char16_t);
  auto* rep = static_cast<StringRep*>(std::malloc(bytes));
  if (!rep) return nullptr;
  rep->text = rep->inlineText;
  rep->length = static_cast<int32_t>(length);
  rep->refs = 1;
  // Capacity equals the length here; append asks for more room by passing a larger length and then
  // lowering length afterwards.
  rep->capacity = static_cast<int32_t>(length);
  if (length && units) std::memcpy(rep->inlineText, units, length * sizeof(char16_t));
  rep->inlineText[length] = u'\0';
  return rep;
}

StringRep* StringRep::adopt(char16_t* mallocText, size_t length) {
  auto* rep = static_cast<StringRep*>(std::malloc(sizeof(StringRep)));
  if (!rep) return nullptr;
  rep->text = mallocText;
  rep->length = static_cast<int32_t>(length);
  rep->refs = 1;
  // Capacity 0 and a text pointer outside inlineText keep assign and append from writing into an
  // adopted buffer; destroy frees that buffer separately.
  rep->capacity = 0;
  rep->inlineText[0] = u'\0';
  return rep;
}

void StringRep::destroy(StringRep* rep) {
  if (rep->text != rep->inlineText) std::free(rep->text);
  std::free(rep);
}

RefString::RefString(const char16_t* zeroTerminated) {
  if (zeroTerminated) assign(std::u16string_view(zeroTerminated));
}

RefString& RefString::operator=(RefString&& other) noexcept {
  if (this != &other) {
    StringRep::release(rep_);
    rep_ = other.rep_;
    other.rep_ = nullptr;
  }
  return *this;
}

void RefString::assign(const RefString& other) {
  // Equal reps, including both null, need no change; otherwise the other's count rises before this
  // handle's old count falls.
  if (rep_ == other.rep_) return;
  StringRep::retain(other.rep_);
  StringRep::release(rep_);
  rep_ = other.rep_;
}

bool RefString::assign(std::u16string_view text) {
  if (text.empty()) {
    StringRep::release(rep_);
    rep_ = nullptr;
    return true;
  }
  // A private representation with room is reused in place.
  if (rep_ && rep_->refs == 1 && rep_->text == rep_->inlineText &&
      static_cast<size_t>(rep_->capacity) >= text.size() &&
      (text.data() < rep_->text || text.data() > rep_->text + rep_->capacity)) {
    // Reached only when the source lies outside the block's own buffer, so memcpy never overlaps;
    // assigning a view of this handle's own text takes the fresh-block path instead.
    std::memcpy(rep_->text, text.data(), text.size() * sizeof(char16_t));
    rep_->length = static_cast<int32_t>(text.size());
    rep_->text[text.size()] = u'\0';
    return true;
  }
  StringRep* fresh = StringRep::create(text.data(), text.size());
  // The old block is released only after the copy, because text may point into it; if create
  // failed, rep_ becomes null and the handle is left empty.
  StringRep::release(rep_);
  rep_ = fresh;
  return fresh != nullptr;
}

void RefString::assign(char16_t ch) {
  if (ch == 0) {
    assign(std::u16string_view());
  } else {
    assign(std::u16string_view(&ch, 1));
  }
}

void RefString::clear() { assign(std::u16string_view()); }

char16_t* RefString::makePrivate() {
  if (!rep_) return nullptr;
  // A shared block is copied with capacity equal to its length; on allocation failure null is
  // returned and the handle keeps sharing. An unshared adopted block hands back the adopted buffer
  // itself.
  if (rep_->refs > 1) {
    StringRep* copy = StringRep::create(rep_->text, static_cast<size_t>(rep_->length));
    if (!copy) return nullptr;
    StringRep::release(rep_);
    rep_ = copy;
  }
  return rep_->text;
}

bool RefString::append(const RefString& other) {
  if (other.empty()) return true;
  // An empty handle just shares other's block, with no copy.
  if (empty()) {
    assign(other);
    return true;
  }
  return append(other.view());
}

bool RefString::append(std::u16string_view text) {
  if (text.empty()) return true;
  size_t oldLength = static_cast<size_t>(length());
  size_t total = oldLength + text.size();
  if (rep_ && rep_->refs == 1 && rep_->text == rep_->inlineText &&
      static_cast<size_t>(rep_->capacity) >= total) {
    // memmove is used because the appended text may lie inside this same buffer.
    std::memmove(rep_->text + oldLength, text.data(), text.size() * sizeof(char16_t));
    rep_->length = static_cast<int32_t>(total);
    rep_->text[total] = u'\0';
    return true;
  }
  // Grow geometrically so that repeated appends stay linear overall.
  size_t capacity = total < 16 ? 16 : total + total / 2;
  // For 20 units plus 5, total is 25 and capacity 37; a total of 3 gets 16. If that allocation
  // fails, an exact fit is tried before giving up with the handle unchanged.
  StringRep* fresh = StringRep::create(nullptr, capacity);
  if (!fresh) {
    fresh = StringRep::create(nullptr, total);
    if (!fresh) return false;
  }
  if (oldLength) std::memcpy(fresh->text, rep_->text, oldLength * sizeof(char16_t));
  std::memcpy(fresh->text + oldLength, text.data(), text.size() * sizeof(char16_t));
  // create set length to the capacity; it is lowered here to the units actually written.
  fresh->length = static_cast<int32_t>(total);
  fresh->text[total] = u'\0';
  StringRep::release(rep_);
  rep_ = fresh;
  return true;
}

std::string RefString::utf8() const { return utf8FromUtf16(view()); }

std::u16string utf16FromUtf8(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    uint32_t cp;
    size_t extra;
    // The lead byte fixes how many continuation bytes follow and keeps its payload bits; a byte
    // matching no pattern becomes U+FFFD on its own.
    if (b < 0x80) { cp = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; }
    else { out.push_back(0xFFFD); ++i; continue; }
    bool ok = true;
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= in.size() || (static_cast<unsigned char>(in[i + k]) & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
    }
    // A short or broken sequence costs one U+FFFD and advances one byte only, so the bytes after
    // it are read again as lead bytes.
    if (!ok) { out.push_back(0xFFFD); ++i; continue; }
    i += extra + 1;
    // Code points from 0x10000 up become a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D
    // and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string utf8FromUtf16(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t cp = in[i];
    // Only a high surrogate followed by a low one combines: 0xD83D 0xDE00 gives U+1F600 and four
    // bytes. A lone surrogate of either kind is written as U+FFFD, three bytes.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace vantic
