/*
 * Converts between the runtime's variants and the QVariant values Qt D-Bus marshals. variantToBus
 * goes by the member's declared signature: single-letter signatures pick a number or a text out of
 * the variant through numberOf or textOf, integer() checks the whole-number types and natural()
 * keeps the variant's own type for "v". Among longer signatures only "as" and "a{sv}" convert.
 * busToVariant goes the other way by the QVariant's meta type and unwraps a QDBusVariant to what
 * it holds.
 */
#include "platform/automation/dbus/bus_values.h"

#include <cmath>
#include <limits>
#include <optional>

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

namespace vantic {
namespace {

// A number held by the variant, as a double (texts and others: none).
std::optional<double> numberOf(const VnVariant& v) {
  // Each numeric tag is read from the union member it uses. Currency holds the amount scaled by
  // 10000, so a stored 12345 yields 1.2345, and a date is read as its double.
  switch (v.vt) {
    case VN_VT_I2:
    case VN_VT_BOOL: return v.value.iVal;
    case VN_VT_I4:
    case VN_VT_INT:
    case VN_VT_ERROR: return v.value.lVal;
    case VN_VT_UI4:
    case VN_VT_UINT: return v.value.ulVal;
    case VN_VT_UI1: return v.value.bVal;
    case VN_VT_UI2: return v.value.uiVal;
    case VN_VT_I1: return v.value.cVal;
    case VN_VT_I8: return double(v.value.llVal);
    case VN_VT_UI8: return double(v.value.ullVal);
    case VN_VT_R4: return v.value.fltVal;
    case VN_VT_R8:
    case VN_VT_DATE: return v.value.dblVal;
    case VN_VT_CY: return double(v.value.llVal) / 10000.0;
    default: return std::nullopt;
  }
}

// Only strings count as text and a number is never formatted, so passing 5 where a string is
// declared is a type mismatch.
std::optional<QString> textOf(const VnVariant& v) {
  if (v.vt != VN_VT_BSTR) return std::nullopt;
  return QString::fromUtf16(v.value.bstrVal, qsizetype(vn_string_length(v.value.bstrVal)));
}

// An integer of the range [low, high] (whole numbers only).
template <class T>
BusConversion integer(const VnVariant& v, QVariant& out) {
  auto number = numberOf(v);
  // Fractions, NaN and non-numbers are a type mismatch, and values outside T's range are an
  // overflow: for "y" (uchar) 3.5 mismatches and 300 overflows, while 255.0 becomes 255.
  if (!number || std::isnan(*number) || std::trunc(*number) != *number) return BusConversion::TypeMismatch;
  if (*number < double(std::numeric_limits<T>::min()) || *number > double(std::numeric_limits<T>::max()))
    return BusConversion::Overflow;
  out = QVariant::fromValue(T(*number));
  return BusConversion::Done;
}

bool validObjectPath(const QString& path) {
  // Accepts "/" alone or one or more "/segment" parts of letters, digits and underscores, so
  // "/a/b_1" passes while "/a/", "//a" and "/a-b" do not; the pattern is compiled once.
  static const QRegularExpression pattern(QStringLiteral("^/$|^(/[A-Za-z0-9_]+)+$"));
  return pattern.match(path).hasMatch();
}

// The variant's own type, for a "v" parameter.
BusConversion natural(const VnVariant& v, QVariant& out) {
  QVariant inner;
  switch (v.vt) {
    case VN_VT_BSTR: inner = *textOf(v); break;
    case VN_VT_BOOL: inner = QVariant::fromValue(v.value.iVal != 0); break;
    case VN_VT_UI1: inner = QVariant::fromValue(uchar(v.value.bVal)); break;
    case VN_VT_I2: inner = QVariant::fromValue(short(v.value.iVal)); break;
    case VN_VT_UI2: inner = QVariant::fromValue(ushort(v.value.uiVal)); break;
    // The bus has no signed byte type, so a one-byte signed value widens to int16.
    case VN_VT_I1: inner = QVariant::fromValue(short(v.value.cVal)); break;
    case VN_VT_I4:
    case VN_VT_INT:
    case VN_VT_ERROR: inner = QVariant::fromValue(int(v.value.lVal)); break;
    case VN_VT_UI4:
    case VN_VT_UINT: inner = QVariant::fromValue(uint(v.value.ulVal)); break;
    case VN_VT_I8: inner = QVariant::fromValue(qlonglong(v.value.llVal)); break;
    case VN_VT_UI8: inner = QVariant::fromValue(qulonglong(v.value.ullVal)); break;
    // Float, double, date and currency go as a double; anything else, such as an empty variant, is
    // a type mismatch.
    default: {
      auto number = numberOf(v);
      if (!number) return BusConversion::TypeMismatch;
      inner = QVariant::fromValue(*number);
    }
  }
  // Wrapping in QDBusVariant makes Qt marshal a "v" whose contents carry the inner value's own
  // signature.
  out = QVariant::fromValue(QDBusVariant(inner));
  return BusConversion::Done;
}

}  // namespace

BusConversion variantToBus(const VnVariant& v, const QString& signature, QVariant& out) {
  if (signature.size() == 1) {
    switch (signature[0].unicode()) {
      case 'y': return integer<uchar>(v, out);
      case 'n': return integer<short>(v, out);
      case 'q': return integer<ushort>(v, out);
      case 'i': return integer<int>(v, out);
      case 'u': return integer<uint>(v, out);
      case 'x': return integer<qlonglong>(v, out);
      case 't': return integer<qulonglong>(v, out);
      case 'b': {
        auto number = numberOf(v);
        if (!number) return BusConversion::TypeMismatch;
        // Any number converts, with non-zero meaning true; a text is refused rather than parsed.
        out = QVariant::fromValue(*number != 0);
        return BusConversion::Done;
      }
      case 'd': {
        auto number = numberOf(v);
        if (!number) return BusConversion::TypeMismatch;
        out = QVariant::fromValue(*number);
        return BusConversion::Done;
      }
      case 's':
      case 'o':
      case 'g': {
        auto text = textOf(v);
        if (!text) return BusConversion::TypeMismatch;
        // The three letters share the text check and are told apart here. Only object paths are
        // validated; a signature text is passed on as it is.
        if (signature == QStringLiteral("s")) {
          out = *text;
        } else if (signature == QStringLiteral("o")) {
          if (!validObjectPath(*text)) return BusConversion::TypeMismatch;
          out = QVariant::fromValue(QDBusObjectPath(*text));
        } else {
          out = QVariant::fromValue(QDBusSignature(*text));
        }
        return BusConversion::Done;
      }
      case 'v': return natural(v, out);
      default: return BusConversion::TypeMismatch;
    }
  }
  // Longer signatures accept only a text: "as" turns "x" into ["x"] and "" into an empty list, and
  // "a{sv}" accepts only "" as an empty dictionary.
  auto text = textOf(v);
  if (!text) return BusConversion::TypeMismatch;
  if (signature == QStringLiteral("as")) {
    out = text->isEmpty() ? QStringList() : QStringList{*text};
    return BusConversion::Done;
  }
  if (signature == QStringLiteral("a{sv}") && text->isEmpty()) {
    out = QVariantMap();
    return BusConversion::Done;
  }
  return BusConversion::TypeMismatch;
}

void busToVariant(const QVariant& value, VnVariant& out) {
  // Initialising first means any type not handled below leaves out as VT_EMPTY.
  vn_variant_init(&out);
  const int type = value.metaType().id();
  auto setText = [&](const QString& text) {
    out.vt = VN_VT_BSTR;
    out.value.bstrVal = vn_string_alloc(reinterpret_cast<const VnChar*>(text.utf16()), uint32_t(text.size()));
    // If the allocation fails, out falls back to an empty variant rather than a string tag with a
    // null pointer.
    if (!out.value.bstrVal) out.vt = VN_VT_EMPTY;
  };
  auto setWide = [&](double wide, bool fits, int32_t narrow) {
    if (fits) {
      out.vt = VN_VT_I4;
      out.value.lVal = narrow;
    } else {
      out.vt = VN_VT_R8;
      out.value.dblVal = wide;
    }
  };
  switch (type) {
    case QMetaType::UChar: out.vt = VN_VT_UI1; out.value.bVal = value.value<uchar>(); return;
    case QMetaType::Bool:
      out.vt = VN_VT_BOOL;
      out.value.iVal = value.toBool() ? VN_VARIANT_TRUE : VN_VARIANT_FALSE;
      return;
    case QMetaType::Short: out.vt = VN_VT_I2; out.value.iVal = value.value<short>(); return;
    case QMetaType::UShort: out.vt = VN_VT_UI2; out.value.uiVal = value.value<ushort>(); return;
    case QMetaType::Int: out.vt = VN_VT_I4; out.value.lVal = value.toInt(); return;
    case QMetaType::UInt: out.vt = VN_VT_UI4; out.value.ulVal = value.toUInt(); return;
    case QMetaType::LongLong: {
      qlonglong v = value.toLongLong();
      // A signed 64-bit value becomes VT_I4 only within int32's range, so 5 stays VT_I4 5 while
      // 2^40 becomes the double 1099511627776.0.
      setWide(double(v), v >= INT32_MIN && v <= INT32_MAX, int32_t(v));
      return;
    }
    case QMetaType::ULongLong: {
      qulonglong v = value.toULongLong();
      // Unsigned values are compared with INT32_MAX, so 3000000000 becomes VT_R8 even though it
      // would fit in 32 unsigned bits.
      setWide(double(v), v <= uint64_t(INT32_MAX), int32_t(v));
      return;
    }
    case QMetaType::Double: out.vt = VN_VT_R8; out.value.dblVal = value.toDouble(); return;
    case QMetaType::QString: setText(value.toString()); return;
    default: break;
  }
  if (type == qMetaTypeId<QDBusObjectPath>()) return setText(value.value<QDBusObjectPath>().path());
  if (type == qMetaTypeId<QDBusSignature>()) return setText(value.value<QDBusSignature>().signature());
  // The variant is unwrapped recursively, so a "v" holding an int32 comes back as VT_I4.
  if (type == qMetaTypeId<QDBusVariant>()) return busToVariant(value.value<QDBusVariant>().variant(), out);
  // Containers and file descriptors: nothing an applet can hold.
}

}  // namespace vantic
