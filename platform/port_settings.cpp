/*
 * Parses a settings text of up to five characters, one per position: data bits, parity, stop bits,
 * flow control and abort-on-error. Each reader changes its field and sets the matching sets flag
 * only for a character it knows, so an unknown character leaves that setting at its default and
 * unmarked.
 */
#include "platform/port_settings.h"

namespace vantic {
namespace {

constexpr size_t kSettingsLength = 5;

void readDataBits(PortSettings& s, char16_t c) {
  // Only '6' to '8' count; '5' or '9' leave the data bits unset.
  if (c < u'6' || c > u'8') return;
  s.dataBits = uint8_t(c - u'0');
  s.setsDataBits = true;
}

void readParity(PortSettings& s, char16_t c) {
  switch (c) {
    case u'N': case u'n': s.parity = PortParity::None; break;
    // Even and odd parity also turn on parity checking; 'N' does not.
    case u'E': case u'e': s.parity = PortParity::Even; s.flags |= port_flags::kParityCheck; break;
    case u'O': case u'o': s.parity = PortParity::Odd; s.flags |= port_flags::kParityCheck; break;
    default: return;
  }
  s.setsParity = true;
}

void readStopBits(PortSettings& s, char16_t c) {
  if (c == u'1') s.stopBits = PortStopBits::One;
  else if (c == u'2') s.stopBits = PortStopBits::Two;
  else return;
  s.setsStopBits = true;
}

void readFlowControl(PortSettings& s, char16_t c) {
  switch (c) {
    // Adds no flags but still marks flow control as set.
    case u'N': case u'n': break;
    case u'X': case u'x': s.flags |= port_flags::kXonXoffOutput | port_flags::kXonXoffInput; break;
    case u'C': case u'c': s.flags |= port_flags::kCtsOutputFlow; break;
    case u'R': case u'r': s.flags |= port_flags::kRtsEnable; break;
    default: return;
  }
  s.setsFlowControl = true;
}

void readAbortOnError(PortSettings& s, char16_t c) {
  // Unlike the other positions, only uppercase 'T' and 'F' are accepted.
  if (c == u'T') s.flags |= port_flags::kAbortOnError;
  else if (c != u'F') return;
  s.setsAbortOnError = true;
}

}  // namespace

PortSettings portSettings(uint32_t baudRate, std::u16string_view text) {
  using Reader = void (*)(PortSettings&, char16_t);
  static constexpr Reader kPositions[kSettingsLength] = {readDataBits, readParity, readStopBits, readFlowControl,
                                                         readAbortOnError};
  PortSettings s;
  s.baudRate = baudRate;
  // "8N1" sets three settings and leaves flow control and abort-on-error unset; any character
  // after the fifth is ignored.
  for (size_t i = 0; i < kSettingsLength && i < text.size(); ++i) {
    // A character 0 ends the text, as the padding of a short one does.
    if (text[i] == u'\0') break;
    kPositions[i](s, text[i]);
  }
  return s;
}

}  // namespace vantic
